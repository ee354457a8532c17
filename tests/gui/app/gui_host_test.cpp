// The GUI host: message boxes asked from the worker or the GUI thread, messages and progress calls.
#include "gui/app/gui_host.h"
#include "gui/app/message_layer.h"
#include "gui/recording_window.h"
#include "gui/windows/progress_window.h"
#include "text/text_row.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace qrt::gui {
namespace {

using platform::Answer;
using platform::Buttons;
using testing::process_until;

using MainWindow = testing::RecordingWindow;

// What the box showed when the timer found it.
struct Seen {
    // button_text is the label of the button about to be clicked, or empty if the box lacks that
    // button.
    QString text, title, button_text;
};

// Finds the active message box, records it and clicks the given button.
void click_when_shown(QMessageBox::StandardButton button, Seen& seen)
{
    // message_box blocks its caller, so the click has to come from a timer. Every 10 ms it checks
    // for a visible modal message box. The timer has no parent and deletes itself once it has
    // handled a box. seen is captured by reference, so it must outlive the click.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, button, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // The box is read before the click, because the click closes it.
        seen = {box->text(), box->windowTitle(), box->button(button) ? box->button(button)->text() : QString()};
        if (button == QMessageBox::Ok)
            QTest::keyClick(box, Qt::Key_Enter);  // the default button of a lone OK
        else
            QTest::mouseClick(box->button(button), Qt::LeftButton);
    });
    timer->start(10);
}

// The buttons to pass, the button to click, the answer expected, the caption passed, and the title
// the box must show. In these cases an empty caption shows the main window's title.
struct BoxCase {
    Buttons buttons;
    QMessageBox::StandardButton click;
    Answer expected;
    const char* caption;
    const char* shown_caption;
};

class GuiHostBox : public ::testing::TestWithParam<BoxCase> {};

// A worker thread asks while the main thread processes events for up to 5000 ms. The box must
// appear on the GUI thread and its answer must return to the worker. done is atomic because the
// worker writes it and the main thread polls it; answer is read only after join.
TEST_P(GuiHostBox, WorkerAskedBoxIsAnsweredWhileGuiRuns)
{
    const BoxCase c = GetParam();
    text::set_language_index(text::kEnglish);
    MainWindow main;
    GuiHost host(&main);
    Seen seen;
    click_when_shown(c.click, seen);
    std::atomic<bool> done{false};
    Answer answer{};
    std::thread worker([&] {
        answer = host.message_box("设备已断开 / link lost", c.caption, c.buttons);
        done = true;
    });
    ASSERT_TRUE(process_until([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(seen.text, QString::fromUtf8("设备已断开 / link lost"));
    EXPECT_EQ(seen.title, QString::fromUtf8(c.shown_caption));
}

// The cases cover a lone OK answered by Enter, Yes and No clicks, and Cancel, with both empty and
// explicit captions.
INSTANTIATE_TEST_SUITE_P(
    Answers, GuiHostBox,
    ::testing::Values(BoxCase{Buttons::Ok, QMessageBox::Ok, Answer::Ok, "", "QRT812-XE"},
                      BoxCase{Buttons::YesNo, QMessageBox::Yes, Answer::Yes, "提示!", "提示!"},
                      BoxCase{Buttons::YesNo, QMessageBox::No, Answer::No, "", "QRT812-XE"},
                      BoxCase{Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel, "Tip!", "Tip!"}));

// On the GUI thread message_box runs the box directly. The timer still fires because the modal box
// runs its own event loop.
TEST(GuiHost, BoxAskedOnGuiThreadIsDirectWithoutDeadlock)
{
    MainWindow main;
    main.setWindowTitle("QRT812-XE main");
    GuiHost host(&main);
    Seen seen;
    click_when_shown(QMessageBox::No, seen);
    EXPECT_EQ(host.message_box("Whether to exit the program!", "", Buttons::YesNo), Answer::No);
    EXPECT_EQ(seen.title, "QRT812-XE main") << "an empty caption takes the main window's title";
}

// begin_shutdown closes the open box, and the waiting worker then receives Ok. Afterwards each
// question returns its negative answer at once, No for YesNo and Cancel for OkCancel, without the
// GUI thread taking part.
TEST(GuiHost, AtShutdownAnOpenBoxIsClosedAndLaterQuestionsAreNotAsked)
{
    MainWindow main;
    GuiHost host(&main);
    std::atomic<bool> done{false};
    Answer answer{};
    std::thread worker([&] {
        answer = host.message_box("Read Data Failed!", "", Buttons::Ok);
        done = true;
    });
    // What the main window does as it closes during a job, here while the box is up.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (!host.open_box() || !host.open_box()->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        host.begin_shutdown();
    });
    timer->start(10);
    EXPECT_TRUE(process_until([&] { return done.load(); }, 5000)) << "the worker still waits for an answer";
    worker.join();
    EXPECT_EQ(answer, Answer::Ok);
    std::atomic<bool> asked{false};
    std::thread late([&] {
        EXPECT_EQ(host.message_box("Whether to exit the program!", "", Buttons::YesNo), Answer::No);
        EXPECT_EQ(host.message_box("Connect failed", "", Buttons::OkCancel), Answer::Cancel);
        asked = true;
    });
    late.join();  // returns without the GUI thread running: nothing was shown
    EXPECT_TRUE(asked.load());
}

// With the progress window up, a question must be parented to it, stay on top, and use No as its
// default button. It shows the warning icon only for YesNoWarning.
TEST(GuiHost, QuestionsDefaultToNoAndStayAboveTheProgressWindow)
{
    MainWindow main;
    main.show();
    GuiHost host(&main);
    host.progress_show("Read all scenarios: %5.0f %%", 100);
    ASSERT_TRUE(process_until([&] { return host.progress_window() && host.progress_window()->isVisible(); }, 2000));
    struct Look {
        bool seen = false, above = false, on_top = false, default_no = false, warning = false;
    };
    for (const Buttons buttons : {Buttons::YesNo, Buttons::YesNoWarning}) {
        Look look;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            look = {true, box->parentWidget() == host.progress_window(),
                    box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                    box->defaultButton() == box->button(QMessageBox::No),
                    box->icon() == QMessageBox::Warning};
            // Return, rather than a click on No, makes the answer come from the default button.
            QTest::keyClick(box, Qt::Key_Return);
        });
        timer->start(10);
        EXPECT_EQ(host.message_box("Factory reset?", "", buttons), Answer::No) << "Enter alone answered Yes";
        EXPECT_TRUE(look.seen);
        EXPECT_TRUE(look.above);
        EXPECT_TRUE(look.on_top);
        EXPECT_TRUE(look.default_no);
        EXPECT_EQ(look.warning, buttons == Buttons::YesNoWarning);
    }
    host.progress_hide();
}

// The button labels come from Qt's base translations, chosen by the language index at the time of
// the question. The test skips itself when the Chinese catalogue is absent.
TEST(GuiHost, BoxButtonsFollowTheLanguage)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(dir + "/qtbase_zh_CN.qm"))
        GTEST_SKIP() << "Qt's Chinese translations are not installed";
    MainWindow main;
    GuiHost host(&main);
    Seen english, chinese;
    text::set_language_index(text::kEnglish);
    click_when_shown(QMessageBox::Yes, english);
    host.message_box("a", "", Buttons::YesNo);
    text::set_language_index(text::kSimplifiedChinese);
    click_when_shown(QMessageBox::Yes, chinese);
    host.message_box("a", "", Buttons::YesNo);
    text::set_language_index(text::kEnglish);
    // English and its base translator are restored so that later tests in the process see English
    // labels.
    GuiHost::install_base_translator(text::kEnglish);
    // The ampersand marks the keyboard mnemonic in Qt's English label.
    EXPECT_EQ(english.button_text, "&Yes");
    EXPECT_TRUE(chinese.button_text.contains(QString::fromUtf8("是"))) << chinese.button_text.toStdString();
}

TEST(GuiHost, WorkerMessagesAndProgressReachTheGuiThreadInOrder)
{
    MainWindow main;
    GuiHost host(&main);
    // post queues its message without waiting. The progress calls travel the same way, so send
    // returning means every earlier call has been handled.
    std::thread worker([&] {
        host.post(1025, 0, 12);
        host.progress_show("读取设备参数:%5.0f %%", 200);
        host.progress_set(100);
        host.send(1025, 4, 0);  // returns only after the posts before it were handled
    });
    ASSERT_TRUE(process_until([&] { return main.got.size() >= 2; }));
    worker.join();
    EXPECT_TRUE(host.progress_visible());
    ASSERT_EQ(main.got.size(), 2u);
    EXPECT_EQ(main.got[0].l, 12);
    EXPECT_EQ(main.got[1].w, 4);
    ProgressWindow* panel = host.progress_window();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->bar_width(), 271);
    // progress_set(100) against a total of 200 is 50 %, and %5.0f pads 50 to five characters.
    EXPECT_EQ(panel->text(), QString::fromUtf8("读取设备参数:   50 %"));

    // progress_hide is called from another thread.
    std::thread hider([&] { host.progress_hide(); });
    hider.join();
    EXPECT_FALSE(host.progress_visible()) << "known at once, before the GUI ran";
    ASSERT_TRUE(process_until([&] { return panel->hidden_flag(); }));
    EXPECT_FALSE(panel->isVisible());
    // Hiding also delivers a third message to the main window, with w 8.
    ASSERT_TRUE(process_until([&] { return main.got.size() == 3; }));
    EXPECT_EQ(main.got[2].w, 8);
}

}  // namespace
}  // namespace qrt::gui
