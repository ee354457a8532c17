// The main window driven with real events on a link that is not started: language and
// re-labelling, input selector, status button, menus, file commands, layout and exit.
#include "link/link_engine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "gui/app/console_app.h"
#include "gui/app/main_window.h"
#include "gui/controls/image_button.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "gui/windows/link_copy_prompt.h"
#include "text/language.h"
#include "text/shared_rows.h"

namespace qrt::gui {
namespace {

// Delivers the link's messages to the window and answers message boxes from a script.
class ScriptedHost : public platform::Host {
public:
    // Posts and sends from the link go to this object, so it must be set before the window is
    // attached.
    QObject* window = nullptr;
    // Answers are used front first, one per message box.
    std::deque<platform::Answer> answers;
    struct Box { std::string text, caption; };
    // Every box shown is recorded in order, whether a scripted answer was left for it or not.
    std::vector<Box> boxes;

    // Both calls forward to gui::post and gui::send with the window as target, keeping the queued
    // and immediate delivery of each.
    void post(unsigned m, std::intptr_t w, std::intptr_t l) override { gui::post(window, m, w, l); }
    void send(unsigned m, std::intptr_t w, std::intptr_t l) override { gui::send(window, m, w, l); }
    platform::Answer message_box(const std::string& text, const std::string& caption, platform::Buttons) override
    {
        boxes.push_back({text, caption});
        // An empty script answers No, so an unexpected question declines rather than goes ahead.
        if (answers.empty()) return platform::Answer::No;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    // Progress calls are ignored, and the progress window always reports itself hidden.
    void progress_show(const std::string&, double) override {}
    void progress_set(double) override {}
    void progress_title(const std::string&) override {}
    void progress_hide() override {}
    bool progress_visible() const override { return false; }
};

// Runs act on the widget find returns as soon as it exists (inside a modal loop).
void when_shown(std::function<QWidget*()> find, std::function<void(QWidget*)> act, int tries = 200)
{
    // Each try waits 10 ms on a single-shot timer, which still fires while a modal loop runs. It
    // re-arms until the widget exists and is visible, or until 200 tries (at least about 2 s) are
    // used up, after which act never runs. find and act are captured by value so later tries
    // outlive the caller.
    QTimer::singleShot(10, [=] {
        if (QWidget* w = find(); w && w->isVisible())
            act(w);
        else if (tries > 0)
            when_shown(find, act, tries - 1);
    });
}

void click(QWidget* w)
{
    // The click lands at the widget's centre. Two rounds of event processing let events posted by
    // its handlers, and events those post, run before returning.
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is forced to English so expected texts compare in English, and TearDown
        // puts the saved one back.
        saved_language_ = text::language_index();
        text::set_language_index(text::kEnglish);
        // Marks are cleared after initialising so pending counts start at zero in every test.
        state_.initialise();
        state_.table.clear_all_marks();
        // The host must know the window before attach and OnInitDialog can make the window receive
        // link messages.
        host_.window = &dlg_;
        dlg_.attach(engine_, host_);
        dlg_.OnInitDialog();  // no transport: the link does not start, the window does
        dlg_.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { text::set_language_index(saved_language_); }

    // Picks the menu command with text from the menu that button i opens.
    void choose_from_menu(int button, const QString& text)
    {
        // The act callback sets chosen inside the menu's modal loop, and the test reads it only
        // after the click has returned.
        bool chosen = false;
        // The lookup is armed before the click, because the click opens the menu and returns only
        // once the menu is gone.
        when_shown([this] { return static_cast<QWidget*>(dlg_.open_menu()); },
                   [&](QWidget* w) {
                       auto* menu = static_cast<QMenu*>(w);
                       for (QAction* a : menu->actions())
                           if (a->text() == text) {
                               QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                               chosen = true;
                               return;
                           }
                       // With no matching item, closing the menu ends its loop, so the test fails
                       // at the assertion instead of hanging.
                       menu->close();
                   });
        click(dlg_.button(button));
        ASSERT_TRUE(chosen) << "no menu item " << text.toStdString();
        QCoreApplication::processEvents();
    }
    QString button_text(int i) const { return dlg_.button(i)->text(); }

    int saved_language_ = 0;
    link::DeviceState state_;
    ScriptedHost host_;
    // engine_ is declared after state_ and host_, which its initialiser uses, and dlg_ comes last
    // so it is destroyed first.
    link::LinkEngine engine_{state_, host_};
    MainWindow dlg_;
};

TEST_F(MainWindowTest, StartsInTheStoredLanguageAndSwitchesFromTheOptionMenu)
{
    // The stored language is what choose_language picks at start-up. kRelabel applies it to the
    // window, and the connection message sets the status text.
    ASSERT_TRUE(text::store_language(text::kTraditionalChinese));
    EXPECT_EQ(ConsoleApp::choose_language(), text::kTraditionalChinese);
    gui::send(&dlg_, msg::kRelabel, 0, 0);
    gui::send(&dlg_, msg::kLink, link::linkmsg::kConnection, link::linkmsg::kConnected);
    EXPECT_EQ(button_text(4), QStringLiteral("混音"));
    EXPECT_EQ(button_text(3), QStringLiteral("已連接"));
    // An entry is selected before the switch to check that it survives the combo box being
    // refilled.
    dlg_.combo(0)->set_selected(2);

    // Picking English from the option menu of button 6 sets the language, stores it and relabels
    // the window.
    choose_from_menu(6, QStringLiteral("English"));
    EXPECT_EQ(text::language_index(), text::kEnglish);
    EXPECT_EQ(text::read_stored_language(), text::kEnglish);
    EXPECT_EQ(button_text(4), QStringLiteral("Mixer"));
    EXPECT_EQ(button_text(5), QStringLiteral("Memory"));
    EXPECT_EQ(button_text(6), QStringLiteral("Option"));
    EXPECT_EQ(button_text(3), QStringLiteral("connected"));
    EXPECT_EQ(dlg_.combo(0)->itemText(2), QStringLiteral("Hi Level"));
    EXPECT_EQ(dlg_.combo(0)->selected(), 2) << "the selection survives the refill";
}

TEST_F(MainWindowTest, InputSelectorWritesSlot1554AndFollowsTheDevice)
{
    auto* selector = dlg_.combo(0);
    selector->setFocus();
    QTest::keyClick(selector, Qt::Key_End);  // "USB"
    QCoreApplication::processEvents();
    // The write also marks the slot pending, so it is queued for the link.
    EXPECT_EQ(state_.table.value(link::slot::kInputSource), 7);
    EXPECT_GT(state_.table[link::slot::kInputSource].pending.load(), 0);

    // Each case is a device value and the entry the selector must show after kSlotChanged. Values
    // 3 and 5 both show entry 2, so several device values can share one entry.
    struct Case { int device_value, entry; } cases[] = {{3, 2}, {5, 2}, {1, 0}, {7, 3}};
    for (const auto& c : cases) {
        state_.table.store_device_value(link::slot::kInputSource, static_cast<std::uint16_t>(c.device_value));
        gui::send(&dlg_, msg::kLink, link::linkmsg::kSlotChanged, link::slot::kInputSource);
        EXPECT_EQ(selector->currentIndex(), c.entry) << "device value " << c.device_value;
    }
}

TEST_F(MainWindowTest, StatusButtonPausesAndResumesTheLink)
{
    // A connection is reported first, so the button starts by reading connected.
    gui::send(&dlg_, msg::kLink, link::linkmsg::kConnection, link::linkmsg::kConnected);
    click(dlg_.button(3));
    EXPECT_TRUE(engine_.paused());
    EXPECT_EQ(button_text(3), QStringLiteral("disconnected"));
    click(dlg_.button(3));
    EXPECT_FALSE(engine_.paused());
    // Resuming unpauses the engine, but with no transport nothing reports a new connection, so the
    // text stays as it was.
    EXPECT_EQ(button_text(3), QStringLiteral("disconnected"));  // this link is not connected
}

TEST_F(MainWindowTest, FactoryResetAsksAndQueuesJob16OnlyOnYes)
{
    // The first try is answered No: the warning is shown once and no job is queued. The second
    // try, answered Yes, queues the reset.
    host_.answers = {platform::Answer::No};
    choose_from_menu(6, QStringLiteral("RESET"));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, "This operation will restore factory Settings");
    EXPECT_EQ(host_.boxes[0].caption, "Warning");
    EXPECT_FALSE(engine_.job_queued(link::job::kFactoryReset));

    host_.answers = {platform::Answer::Yes};
    choose_from_menu(6, QStringLiteral("RESET"));
    EXPECT_TRUE(engine_.job_queued(link::job::kFactoryReset));
}

TEST_F(MainWindowTest, FileCommandsSetThePathAndQueueTheirJob)
{
    // Each case gives the menu text, what the chooser returns, the path expected in the job
    // parameters, and the job. Loading a mode file adds ".jib" to a bare name, while saving one
    // keeps "scene" as given. The scene commands pass the chosen path through unchanged.
    struct Case { const char* item; QString chosen; std::string path; int job; } cases[] = {
        {"Load the scene file on your computer", "scene", "scene.jib", link::job::kLoadModeFile},
        {"Save it as scene file on your computer", "scene", "scene", link::job::kSaveModeFile},
        {"Loading machine scene", "/tmp/all.jis", "/tmp/all.jis", link::job::kLoadScene},
        {"Save machine scene", "/tmp/all", "/tmp/all", link::job::kSaveScene},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        state_.table.clear_all_marks();
        QString filter;
        dlg_.set_file_chooser([&](bool, const QString& f, const QString&) { filter = f; return c.chosen; });
        choose_from_menu(5, QString::fromUtf8(c.item));
        EXPECT_TRUE(engine_.job_queued(c.job));
        EXPECT_EQ(engine_.job_parameters().file_name, c.path);
        // Every file command also sets both bits of 0x0600 in slot 1563 and marks that slot
        // pending.
        EXPECT_EQ(state_.table.value(1563) & 0x0600, 0x0600);
        EXPECT_GT(state_.table[1563].pending.load(), 0);
        // The filter handed to the chooser is already in Qt's form.
        EXPECT_TRUE(filter.startsWith(QStringLiteral("The default file(*.ji"))) << filter.toStdString();
    }
}

TEST_F(MainWindowTest, CancelledOrEmptyFileChoiceQueuesNothing)
{
    // An empty result is a cancel: no message and no job.
    dlg_.set_file_chooser([](bool, const QString&, const QString&) { return QString(); });
    choose_from_menu(5, QStringLiteral("Loading machine scene"));
    EXPECT_TRUE(host_.boxes.empty());
    // A path of only spaces counts as no file; it is reported in one message box and no job is
    // queued.
    dlg_.set_file_chooser([](bool, const QString&, const QString&) { return QStringLiteral("  "); });
    choose_from_menu(5, QStringLiteral("Loading machine scene"));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, "No files。");
    EXPECT_EQ(host_.boxes[0].caption, "QRT812-XE");
    EXPECT_FALSE(engine_.job_queued(link::job::kLoadScene));
    // The "|"-separated pairs of description and pattern, ended by "||", become Qt's
    // ";;"-separated list of descriptions, with the pattern halves dropped.
    EXPECT_EQ(MainWindow::qt_file_filter("A(*.jib)|*.jib|B (*.*)|*.*||"), QStringLiteral("A(*.jib);;B (*.*)"));
}

TEST_F(MainWindowTest, TwiceTheDesignWidthDoublesHorizontalPlacesButNotHeights)
{
    const QRect before = dlg_.button(4)->geometry();
    // This is button 4's place at the design size.
    EXPECT_EQ(before, QRect(138, 32, 83, 25));
    // At 2400 by 680, scale_x becomes 2.0 while scale_min stays 1.0. Horizontal places and widths
    // double but heights do not, so button 4 moves from x 138 to 276 and widens from 83 to 166,
    // keeping y 32 and height 25.
    dlg_.resize(2400, 680);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(dlg_.layout().scale_x(), 2.0);
    EXPECT_DOUBLE_EQ(dlg_.layout().scale_min(), 1.0);
    EXPECT_EQ(dlg_.button(4)->geometry(), QRect(276, 32, 166, 25));
    // Buttons 3 and 2 both end at x 2384 (2218 + 166 and 2290 + 94), 16 pixels from the right
    // edge.
    EXPECT_EQ(dlg_.button(3)->geometry(), QRect(2218, 32, 166, 25));
    EXPECT_EQ(dlg_.button(2)->geometry(), QRect(2290, 0, 94, 20));
    // Not every control scales: combo 0 keeps x 40. At this size, combo 1 is moved far above the
    // window and button 8 is hidden.
    EXPECT_EQ(dlg_.combo(0)->geometry().left(), 40);
    EXPECT_LT(dlg_.combo(1)->geometry().top(), -900);
    EXPECT_FALSE(dlg_.button(8)->isVisible());
    // The EQ area runs from x 528 to the last pixel column, 2399.
    EXPECT_EQ(dlg_.eq_rect(), QRect(QPoint(528, 63), QPoint(2399, 573)));
    // The background image is re-rendered at the window's new size.
    EXPECT_EQ(dlg_.background().image().size(), QSize(2400, 680));
}

// Texts that do not fit their box at the window's size, in every language: "label: text".
std::vector<std::string> clipped_texts(QWidget& window)
{
    std::vector<std::string> clipped;
    // Hidden widgets and blank texts are skipped. The width of a text in the widget's own font is
    // compared with its room: the label's width, the button's scaled hit rectangle or the edit's
    // width.
    auto check = [&](QWidget* w, const QFont& font, const QString& text, int room) {
        if (!w->isVisible() || text.trimmed().isEmpty())
            return;
        if (QFontMetricsF(font).horizontalAdvance(text) > room)
            clipped.push_back(w->objectName().toStdString() + ": " + text.toStdString());
    };
    for (auto* l : window.findChildren<SkinnedLabel*>())
        check(l, l->text_font(), l->text(), l->width());
    for (auto* b : window.findChildren<ImageButton*>())
        check(b, b->caption_font(), b->text(), b->scaled_hit_rect().width());
    for (auto* e : window.findChildren<ValueEdit*>())
        check(e, e->font(), e->display_text(), e->width());
    return clipped;
}

TEST_F(MainWindowTest, NoTextIsClippedAtScreenShapesOtherThanTheDesign)
{
    // Four window sizes times three languages. Each language switch is followed by a relabel, so
    // the texts are measured in that language.
    for (const QSize size : {QSize(1920, 1200), QSize(1200, 880), QSize(1400, 900), QSize(1200, 680)}) {
        dlg_.resize(size);
        for (int language : {text::kSimplifiedChinese, text::kTraditionalChinese, text::kEnglish}) {
            text::set_language_index(language);
            gui::send(&dlg_, msg::kRelabel, 0, 0);
            QCoreApplication::processEvents();
            for (const std::string& t : clipped_texts(dlg_))
                ADD_FAILURE() << size.width() << "x" << size.height() << " language " << language << " clips " << t;
        }
    }
}

TEST_F(MainWindowTest, TitleStripDragsTheWindowButTheRestDoesNot)
{
    // Events are built with local and global positions and sent straight to the window, bypassing
    // the window system; held gives the button state separately from the left button that causes
    // the event.
    auto mouse = [this](QEvent::Type type, QPoint local, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(local), QPointF(dlg_.mapToGlobal(local)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&dlg_, &e);
    };
    dlg_.move(100, 100);
    const QPoint start = dlg_.pos();
    // The press at y 10 is inside the title strip, and the move adds (50, 30).
    mouse(QEvent::MouseButtonPress, {600, 10}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {650, 40}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {650, 40}, Qt::NoButton);
    const QPoint moved = dlg_.pos();
    // Where the window system takes over the move itself, the position does not change, so the
    // test skips instead of failing.
    if (moved == start)
        GTEST_SKIP() << "the window system moved nothing (it handles the move itself)";
    EXPECT_EQ(moved - start, QPoint(50, 30));
    // A drag starting at y 300, below the strip, must leave the window where it was.
    mouse(QEvent::MouseButtonPress, {600, 300}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {700, 400}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {700, 400}, Qt::NoButton);
    EXPECT_EQ(dlg_.pos(), moved);
}

TEST_F(MainWindowTest, ExitQuestionGuardsCloseAndEscape)
{
    // The close button and Escape each ask the exit question, both answered No. Two boxes must
    // appear and the window stays visible.
    host_.answers = {platform::Answer::No, platform::Answer::No};
    click(dlg_.button(2));
    QTest::keyClick(&dlg_, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(host_.boxes[1].text, "Whether to exit the program!");
    EXPECT_EQ(host_.boxes[1].caption, "Tip!");
    EXPECT_TRUE(dlg_.isVisible());
    // A Yes to the question asked by Escape hides the window.
    host_.answers = {platform::Answer::Yes};
    QTest::keyClick(&dlg_, Qt::Key_Escape);
    EXPECT_FALSE(dlg_.isVisible());
}

// An editing window that hands out fixed values and records refreshes.
struct FakeEditor : EmbeddedWindow {
    int value = 0;
    std::vector<int> refreshed;
    // The same value is returned for any item, and every refresh request is recorded in order.
    int item_value(int) override { return value; }
    void refresh_control(int control) override { refreshed.push_back(control); }
    void relabel() override {}
};

TEST_F(MainWindowTest, ControlChangesWriteMirrorAndRefreshLinkedChannels)
{
    FakeEditor eq;
    eq.value = 32768 + 555;
    dlg_.set_eq_window(&eq);
    // The front link pairs channels 0 and 1. A change to control 0 writes slot 147 and mirrors it
    // to slot 147 + 136, which is marked pending, and the EQ window is asked to refresh control 0.
    dlg_.set_channel_links({true, false, false, false});
    gui::send(&dlg_, msg::kSelectChannel, 1, 0);
    gui::send(&dlg_, msg::kControlChanged, 0, 0);  // output 0, band 0 frequency
    QCoreApplication::processEvents();
    EXPECT_EQ(state_.table.value(147), 32768 + 555);
    EXPECT_EQ(state_.table.value(147 + 136), 32768 + 555);
    EXPECT_GT(state_.table[147 + 136].pending.load(), 0);
    EXPECT_EQ(eq.refreshed, std::vector<int>{0}) << "the window showing output 1 follows the copy";
    // An out-of-range channel is ignored, so the current channel stays 1.
    gui::send(&dlg_, msg::kSelectChannel, 9, 0);
    EXPECT_EQ(dlg_.current_channel(), 1);
}

TEST_F(MainWindowTest, LinkCopyPromptCopiesTheChosenSideOrResetsTheMaster)
{
    state_.table[26].value.store(4321);
    // The answer is armed before the send, because the prompt opens modally and the send returns
    // only after it closes. Radio 0 and OK switch the master link on and copy the chosen side.
    when_shown([] { return QApplication::activeModalWidget(); },
               [](QWidget* w) {
                   auto* p = static_cast<LinkCopyPrompt*>(w);
                   QTest::mouseClick(p->radio(0), Qt::LeftButton);
                   QTest::mouseClick(p->ok_button(), Qt::LeftButton);
               });
    gui::send(&dlg_, msg::kLinkCopyPrompt, 0, 0);
    // The master link turns on front, rear and bass. The copy carries 4321 to slot 27, and the
    // remainder modulo 5000 allows for the partner's own 5000 part.
    EXPECT_TRUE(dlg_.link_master_on());
    EXPECT_TRUE(dlg_.channel_links().front && dlg_.channel_links().rear && dlg_.channel_links().bass);
    EXPECT_EQ(state_.table.value(27) % 5000, 4321);

    // Cancelling the prompt leaves the master link off.
    when_shown([] { return QApplication::activeModalWidget(); },
               [](QWidget* w) { QTest::mouseClick(static_cast<LinkCopyPrompt*>(w)->cancel_button(), Qt::LeftButton); });
    gui::send(&dlg_, msg::kLinkCopyPrompt, 0, 0);
    EXPECT_FALSE(dlg_.link_master_on());
}

}  // namespace
}  // namespace qrt::gui
