// The console's host: the link's calls, marshalled onto the GUI thread.
#include "gui/app/gui_host.h"

#include "gui/app/message_layer.h"
#include "gui/windows/progress_window.h"
#include "text/text_row.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QTranslator>

namespace qrt::gui {

namespace {

constexpr const char* kMainTitle = "QRT812-XE";

// Maps the host's button set to Qt buttons; YesNoWarning gets the same Yes and No as YesNo and
// differs only by the icon show_box sets, while Ok, or any value not listed, yields a lone Ok.
QMessageBox::StandardButtons standard_buttons(platform::Buttons buttons)
{
    switch (buttons) {
    case platform::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case platform::Buttons::YesNo:
    case platform::Buttons::YesNoWarning:
        return QMessageBox::Yes | QMessageBox::No;
    case platform::Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Turns the clicked Qt button back into the host's answer; buttons matters only in the fallback,
// so a rejected YesNo box yields platform::unanswered(YesNo).
platform::Answer answer_for(QMessageBox::StandardButton b, platform::Buttons buttons)
{
    switch (b) {
    case QMessageBox::Ok:
        return platform::Answer::Ok;
    case QMessageBox::Yes:
        return platform::Answer::Yes;
    case QMessageBox::No:
        return platform::Answer::No;
    case QMessageBox::Cancel:
        return platform::Answer::Cancel;
    default:
        // Closed without a button: Escape or the window's close.
        return platform::unanswered(buttons);
    }
}

}  // namespace

// The progress window is a child of main_window, so Qt deletes it with that window; anchor_ takes
// the constructing thread as its own, which is why the host must be made on the GUI thread.
GuiHost::GuiHost(QWidget* main_window)
    : main_window_(main_window), progress_(new ProgressWindow(main_window)), anchor_(std::make_unique<CallTarget>())
{
}

GuiHost::~GuiHost()
{
    // Without an owner the progress window is ours to delete.
    if (!main_window_)
        delete progress_.data();
}

template <class Fn>
void GuiHost::on_gui(Fn&& fn)
{
    // On the anchor's thread the call runs at once; from any other thread it goes through
    // post_call to the anchor, so every GUI-side touch of progress_ and open_box_ happens on one
    // thread.
    if (QThread::currentThread() == anchor_->thread())
        fn();
    else
        post_call(anchor_.get(), std::forward<Fn>(fn));
}

void GuiHost::post(unsigned message, std::intptr_t wparam, std::intptr_t lparam)
{
    gui::post(main_window_, message, wparam, lparam);
}

void GuiHost::send(unsigned message, std::intptr_t wparam, std::intptr_t lparam)
{
    gui::send(main_window_, message, wparam, lparam);
}

QString GuiHost::default_caption() const
{
    const QString title = main_window_ ? main_window_->windowTitle() : QString();
    return title.isEmpty() ? QString::fromLatin1(kMainTitle) : title;
}

platform::Answer GuiHost::message_box(const std::string& text, const std::string& caption, platform::Buttons buttons)
{
    // Starts as the fallback, so the shutting-down return below gives the set's unanswered value.
    platform::Answer answer = platform::unanswered(buttons);
    if (shutting_down_.load(std::memory_order_acquire))
        return answer;
    // Strings are converted on the calling thread; the lambda captures them and answer by
    // reference, which relies on call_blocking not returning until show_box has run.
    const QString qtext = QString::fromStdString(text);
    const QString qcaption = QString::fromStdString(caption);
    call_blocking(anchor_.get(), [&] { answer = show_box(qtext, qcaption, buttons); });
    return answer;
}

void GuiHost::begin_shutdown()
{
    // Released before the GUI-side reject, so a message_box that loads the flag afterwards returns
    // the fallback instead of opening a new box.
    shutting_down_.store(true, std::memory_order_release);
    on_gui([this] {
        // reject() ends exec() in show_box with no clicked button, so answer_for returns the
        // fallback to the blocked caller.
        if (open_box_)
            open_box_->reject();
    });
}

platform::Answer GuiHost::show_box(const QString& text, const QString& caption, platform::Buttons buttons)
{
    // Checked again on the GUI thread, since shut-down may have begun while this call waited to
    // run.
    if (shutting_down_.load(std::memory_order_acquire))
        return platform::unanswered(buttons);
    // Applied before every box so the Qt button texts follow a language chosen since start-up; an
    // unchanged index returns at once.
    install_base_translator(text::language_index());
    // Over the always-on-top progress window when it shows: as its child the box stays
    // above it, and it takes the focus, so it is never answered blind.
    QWidget* owner = progress_ && progress_->isVisible() ? static_cast<QWidget*>(progress_.data())
                     : main_window_                      ? main_window_
                                                         : QApplication::activeWindow();
    QMessageBox box(owner);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, progress_ && progress_->isVisible());
    box.setWindowTitle(caption.isEmpty() ? default_caption() : caption);
    box.setText(text);
    box.setStandardButtons(standard_buttons(buttons));
    if (platform::asks_yes_or_no(buttons)) {
        box.setDefaultButton(QMessageBox::No);  // Enter alone never answers Yes
        box.setIcon(buttons == platform::Buttons::YesNoWarning ? QMessageBox::Warning : QMessageBox::Question);
    }
    // Published for begin_shutdown and open_box(); cleared right after exec() because box lives on
    // this stack frame.
    open_box_ = &box;
    // A zero-delay timer fires once exec() has entered its event loop, so raise and activate act
    // on the box after it is shown.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    box.exec();
    open_box_ = nullptr;
    return answer_for(box.standardButton(box.clickedButton()), buttons);
}

void GuiHost::progress_show(const std::string& title, double total)
{
    // Set before queueing, so progress_visible reports the request at once even while the GUI call
    // is still pending.
    visible_.store(true, std::memory_order_release);
    on_gui([this, t = QString::fromStdString(title), total] {
        if (progress_)
            progress_->show_progress(t, total);
    });
}

void GuiHost::progress_set(double value)
{
    on_gui([this, value] {
        if (progress_)
            progress_->set_progress(value);
    });
}

void GuiHost::progress_title(const std::string& title)
{
    on_gui([this, t = QString::fromStdString(title)] {
        if (progress_)
            progress_->set_title(t);
    });
}

void GuiHost::progress_hide()
{
    visible_.store(false, std::memory_order_release);
    on_gui([this] {
        if (progress_)
            progress_->hide_progress();
    });
}

bool GuiHost::progress_visible() const { return visible_.load(std::memory_order_acquire); }

bool GuiHost::install_base_translator(int language)
{
    // The installed translator and its language persist across calls, starting at -1 so the first
    // call with any other index proceeds.
    static QTranslator* installed = nullptr;
    static int installed_language = -1;
    if (language == installed_language)
        return true;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // Recorded even when no translator is needed or loading fails, so a repeated call with the
    // same index returns true without retrying.
    installed_language = language;
    const char* name = language == text::kSimplifiedChinese    ? "qtbase_zh_CN"
                       : language == text::kTraditionalChinese ? "qtbase_zh_TW"
                                                               : nullptr;
    if (!name)
        return true;
    auto* t = new QTranslator;
    // The file is looked up in Qt's own translations directory; on failure the old translator is
    // already removed, so Qt's texts stay untranslated.
    if (!t->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}

}  // namespace qrt::gui
