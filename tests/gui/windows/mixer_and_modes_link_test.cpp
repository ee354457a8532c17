// The Mixer button and the Memory menu on a live link to the in-process simulated amplifier:
// a matrix cell reaches its slot; a mode is renamed in Chinese and recalled; a mode file is
// saved from the PC list and uploaded back; an overwrite answered Cancel leaves no row.
#include "gui/simulated_console.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <unistd.h>

#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/windows/mixer_window.h"
#include "gui/windows/modes_window.h"
#include "link/mixer_slots.h"
#include "link/slot_space.h"
#include "text/code_page.h"

namespace qrt::gui {
namespace {

namespace fs = std::filesystem;
using testing::process_until;

// Runs act on the modal window of type W as soon as it is up, then closes it.
template <class W>
void when_modal(std::function<void(W*)> act)
{
    QTimer::singleShot(10, [act] {
        W* w = nullptr;
        if (!process_until([&] { return (w = qobject_cast<W*>(QApplication::activeModalWidget())) != nullptr; }, 5000))
            return;
        act(w);
        w->reject();
    });
}

// Types text into the editor the window opened and presses Enter. Chinese characters
// arrive as an input method commits them.
void type_into_editor(QTableWidget* list, const QString& text)
{
    QLineEdit* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible()) << "no editor is open";
    editor->selectAll();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(editor, c.toLatin1());
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(editor, &commit);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits and closes the editor from its event loop.
    process_until([&] { return !list->viewport()->findChild<QLineEdit*>(); }, 2000);
}

TEST(MixerAndModesLink, AMatrixCellReachesItsSlot)
{
    testing::SimulatedConsole console;
    ASSERT_TRUE(console.refreshed_after(0));
    console.state.table.write_value(link::slot::kInputSource, link::mixer::kSourceBt);
    console.state.table.write_value(1360, 0);  // output 0's BT-L cell off, without a level
    ASSERT_TRUE(process_until([&] {
        return console.amplifier.slot(link::slot::kInputSource) == 2 && console.amplifier.slot(1360) == 0;
    }, 5000));

    bool seen = false;
    when_modal<MixerWindow>([&](MixerWindow* mixer) {
        seen = true;
        EXPECT_EQ(mixer->source().block, link::mixer::kDigitalBlock);
        QTest::mouseClick(mixer->switch_button(0, 6), Qt::LeftButton, {}, mixer->switch_button(0, 6)->rect().center());
        EXPECT_TRUE(process_until([&] { return console.amplifier.slot(1360) == link::mixer::kFullOn; }, 5000))
            << "output 0's BT-L cell holds " << console.amplifier.slot(1360);
        // A change on the amplifier shows in the open window after a read-back.
        console.amplifier.set_slot(1361, link::mixer::cell_value(33, true));
        const int before = console.refreshes;
        console.engine.drop_connection();
        EXPECT_TRUE(console.refreshed_after(before));
        EXPECT_TRUE(process_until([&] { return mixer->fader(0, 7)->value() == 33; }, 3000));
    });
    QTest::mouseClick(console.dlg.button(MainWindow::kMixerButton), Qt::LeftButton, {},
                      console.dlg.button(MainWindow::kMixerButton)->rect().center());
    ASSERT_TRUE(process_until([&] { return seen && !MixerWindow::is_open(); }, 20000));
    EXPECT_TRUE(MainWindow::stop_link(console.engine));
}

class ModesLink {
public:
    explicit ModesLink(testing::SimulatedConsole& console) : console_(console) {}

    void rename_and_recall(ModesWindow* w)
    {
        QTableWidget* device = w->device_list();
        ASSERT_TRUE(process_until([&] { return device->item(2, 1)->text() == QStringLiteral("Mode3"); }, 5000));
        // At once, while the mode information asked for on opening may still be answered:
        // the name store takes its mode and name when it is queued. 21 bytes in GBK: the
        // amplifier keeps the whole characters of the first 20.
        const QString name = QStringLiteral("低音炮 Stage 一二三四");
        const QString kept = QStringLiteral("低音炮 Stage 一二三");
        w->run_command(ModesWindow::kModifyName, 2);
        type_into_editor(device, name);
        EXPECT_EQ(device->item(2, 1)->text(), name);
        w->run_command(ModesWindow::kStoreName, 2);
        // The amplifier gets the GBK bytes, padded with blanks to the 20 it keeps.
        std::string gbk = text::encode_name(kept.toStdString(), text::kSimplifiedChinese, 20).bytes;
        gbk.resize(20, ' ');
        EXPECT_TRUE(process_until([&] { return console_.amplifier.mode_name(3) == gbk; }, 5000))
            << "the amplifier holds '" << console_.amplifier.mode_name(3) << "'";
        EXPECT_TRUE(process_until([&] { return console_.host.asked("保存成功!"); }, 5000));
        // What the amplifier reports back is what the list shows.
        EXPECT_TRUE(process_until([&] { return device->item(2, 1)->text() == kept; }, 5000))
            << device->item(2, 1)->text().toStdString();

        w->run_command(ModesWindow::kRecallMode, 2);
        EXPECT_TRUE(process_until([&] { return console_.amplifier.active_mode() == 3; }, 5000));
    }

    void save_and_upload(ModesWindow* w, const fs::path& file)
    {
        QTableWidget* pc = w->pc_list();
        const int row = pc->rowCount() - 1;
        w->run_command(ModesWindow::kSaveToPc, row);
        type_into_editor(pc, QString::fromStdString((file.parent_path() / file.stem()).string()));
        EXPECT_EQ(pc->rowCount(), row + 2) << "a new empty row follows the saved one";
        ASSERT_TRUE(process_until([&] { return fs::exists(file) && !console_.engine.job_queued(1); }, 15000));
        ASSERT_TRUE(process_until([&] { return console_.engine.in_idle_loop(); }, 15000));

        const int level = link::output_level_slot(0);
        const std::uint16_t saved = console_.amplifier.slot(level);
        console_.amplifier.set_slot(level, static_cast<std::uint16_t>(saved ^ 0x10));
        w->run_command(ModesWindow::kUploadToDevice, row);
        EXPECT_TRUE(process_until([&] { return console_.amplifier.slot(level) == saved; }, 15000))
            << "the amplifier holds " << console_.amplifier.slot(level) << ", the file " << saved;
        ASSERT_TRUE(process_until([&] { return console_.engine.in_idle_loop() && !console_.engine.job_queued(11); }, 15000));

        // The same name again, answered Cancel: no job, no row.
        const int rows = pc->rowCount();
        console_.host.answer_next(platform::Answer::Cancel);
        w->run_command(ModesWindow::kSaveToPc, rows - 1);
        type_into_editor(pc, QString::fromStdString(file.string()));
        EXPECT_TRUE(console_.host.asked(file.string() + "\n文件已存在!\n 是否覆盖!"));
        EXPECT_EQ(pc->rowCount(), rows);
        EXPECT_TRUE(pc->item(rows - 1, 1)->text().isEmpty());
        EXPECT_FALSE(console_.engine.job_queued(1));
    }

private:
    testing::SimulatedConsole& console_;
};

TEST(MixerAndModesLink, AModeIsRenamedRecalledSavedToAFileAndUploaded)
{
    testing::SimulatedConsole console;
    text::set_language_index(text::kSimplifiedChinese);  // names in GBK
    ASSERT_TRUE(console.refreshed_after(0));
    const fs::path folder = fs::temp_directory_path() / ("qrt-modes-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "e2e_mode.jib";

    ModesLink steps(console);
    bool seen = false;
    when_modal<ModesWindow>([&](ModesWindow* w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("加载 机器预置场景"));
        steps.rename_and_recall(w);
        steps.save_and_upload(w, file);
    });
    console.dlg.on_message(cmd::kLoadPreset, 0, 0);
    EXPECT_TRUE(seen);
    EXPECT_EQ(console.dlg.modes_window(), nullptr);
    EXPECT_TRUE(MainWindow::stop_link(console.engine));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace qrt::gui
