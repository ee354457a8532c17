// The modes window on a link that is not connected: names in the code page of the
// language, the menus' enabling rules opened from the keyboard, and the PC list's files.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "gui/recording_window.h"
#include "gui/windows/modes_window.h"
#include "link/device_state.h"
#include "link/link_engine.h"
#include "link/slot_space.h"
#include "platform/settings.h"
#include "presets/preset_file.h"
#include "text/code_page.h"
#include "text/language.h"
#include "text/shared_rows.h"

namespace qrt::gui {
namespace {

namespace fs = std::filesystem;

// Stands in for the main window: records what the window says and answers from a script.
class NullHost : public platform::Host {
public:
    // Every call the engine makes to its host does nothing: nothing is posted or sent, no progress
    // is shown, and any message box that reaches the host answers Cancel.
    void post(unsigned, std::intptr_t, std::intptr_t) override {}
    void send(unsigned, std::intptr_t, std::intptr_t) override {}
    platform::Answer message_box(const std::string&, const std::string&, platform::Buttons) override
    {
        return platform::Answer::Cancel;
    }
    void progress_show(const std::string&, double) override {}
    void progress_set(double) override {}
    void progress_title(const std::string&) override {}
    void progress_hide() override {}
    // The progress panel is reported as never visible, matching progress calls that show nothing.
    bool progress_visible() const override { return false; }
};

class ModesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts in English with a fresh DeviceState and a new window; the language is
        // process-wide, so it is restored in TearDown.
        saved_language_ = text::language_index();
        text::set_language_index(text::kEnglish);
        state_.initialise();
        // The PC list reads mode files from this folder; it is created so make_file can write
        // there even on a first run.
        folder_ = fs::path(platform::fallback_folder());
        fs::create_directories(folder_);
        make_window();
    }
    void TearDown() override
    {
        // The window is destroyed before its files are removed; only paths in created_ are
        // deleted, so other files in the shared folder stay.
        window_.reset();
        for (const auto& f : created_)
            fs::remove(f);
        text::set_language_index(saved_language_);
    }

    void make_window()
    {
        window_ = std::make_unique<ModesWindow>(engine_, QStringLiteral("Load machine preset scenarios"));
        // Every box the window shows is recorded in said_ and answered with answer_ instead of a
        // real dialog, so a test can script Yes or No and read back the last message.
        window_->set_message_box([this](const QString& text, const QString&, platform::Buttons) {
            said_.push_back(text);
            return answer_;
        });
        window_->show();
        QCoreApplication::processEvents();
    }
    // A mode file in the per-user folder, which the PC list shows.
    std::string make_file(const std::string& title)
    {
        const std::string path = (folder_ / (title + ".jib")).string();
        presets::PresetFile file;
        // A mode file filled with zeros; each path is kept in created_ so TearDown removes it.
        EXPECT_EQ(file.write_mode_file(path, std::vector<int>(1934, 0)), presets::kFileOk);
        created_.push_back(path);
        return path;
    }
    int pc_row_of(const QString& name) const
    {
        for (int r = 0; r < window_->pc_list()->rowCount(); ++r)
            if (window_->pc_list()->item(r, 1)->text() == name)
                return r;
        // Searches the name column; -1 when no row has that name, which the tests use both to find
        // a file and to prove it is gone.
        return -1;
    }
    // Opens the list's menu from the keyboard on row and returns which commands it offers.
    std::vector<bool> offered(QTableWidget* list, int row, bool shift_f10)
    {
        list->setFocus();
        // The list needs focus and a current row so the keyboard opens the menu for that row.
        list->setCurrentCell(row, 1);
        auto enabled = std::make_shared<std::vector<bool>>();
        // Queued before the key press, so it fires once events are processed after it, either
        // inside the menu's loop or at the processEvents below; it records each action's enabled
        // flag in menu order, then closes the menu.
        QTimer::singleShot(0, [enabled, w = window_.get()] {
            if (QMenu* m = w->open_menu()) {
                for (QAction* a : m->actions())
                    enabled->push_back(a->isEnabled());
                m->close();
            }
        });
        // Both keyboard ways of opening a context menu are used by the tests: Shift+F10 and the
        // Menu key.
        if (shift_f10)
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        else
            QTest::keyClick(list, Qt::Key_Menu);
        QCoreApplication::processEvents();  // the check runs now also when no menu opened
        // An empty result means no menu opened.
        return *enabled;
    }

    link::DeviceState state_;
    NullHost host_;
    // Declared after state_ and host_ because members are built in declaration order and the
    // engine is built from both.
    link::LinkEngine engine_{state_, host_};
    // Declared after engine_, so on destruction the window goes before the engine it uses.
    std::unique_ptr<ModesWindow> window_;
    std::vector<QString> said_;
    // Yes by default, so delete confirmations go ahead unless a test changes it.
    platform::Answer answer_ = platform::Answer::Yes;
    fs::path folder_;
    std::vector<std::string> created_;
    int saved_language_ = 0;
};

TEST_F(ModesWindowTest, DeviceNamesShowInTheCodePageOfTheLanguage)
{
    const std::string gbk = "\xB5\xCD\xD2\xF4\xC5\xDA";  // 低音炮
    // The name is stored for mode index 2, which the list shows in row 2 numbered 3; the arrival
    // marker lets refresh_device_names take the stored names.
    state_.mode_names.store(2, reinterpret_cast<const std::uint8_t*>(gbk.data()), gbk.size());
    state_.markers.mode_info_arrived.store(1);
    text::set_language_index(text::kSimplifiedChinese);
    window_->refresh_device_names();
    EXPECT_EQ(window_->device_list()->item(2, 1)->text(), QStringLiteral("低音炮"));
    EXPECT_EQ(window_->device_list()->item(2, 0)->text(), QStringLiteral("3"));
    // Unchanged names are not rewritten until the link reports new ones.
    window_->device_list()->item(2, 1)->setText(QStringLiteral("typed"));
    window_->refresh_device_names();
    EXPECT_EQ(window_->device_list()->item(2, 1)->text(), QStringLiteral("typed"));
    text::set_language_index(text::kEnglish);
    // relabel decodes the same stored bytes again in the English code page, where each byte
    // becomes one character, so the six bytes show as the six characters expected here.
    window_->relabel();
    EXPECT_EQ(window_->device_list()->item(2, 1)->text(), QString::fromUtf8("\u00b5\u00cd\u00d2\u00f4\u00c5\u00da"));
    EXPECT_TRUE(engine_.job_queued(link::job::kModeInfo)) << "opening asks for the mode's information";
}

TEST_F(ModesWindowTest, DeviceCommandsFollowTheRowName)
{
    auto* list = window_->device_list();
    // Empty and all-blank names count as no mode: only New is enabled then, while the four
    // commands on an existing mode need at least one non-blank character, a single Chinese one
    // included.
    struct Case { const char* name; bool named; } cases[] = {
        {"", false}, {"   ", false}, {"A", true}, {"AB", true}, {"低", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->item(0, 1)->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(window_->command_enabled(ModesWindow::kNewMode, 0), !c.named);
        for (int id : {ModesWindow::kRecallMode, ModesWindow::kStoreName, ModesWindow::kModifyName, ModesWindow::kDeleteMode})
            EXPECT_EQ(window_->command_enabled(id, 0), c.named) << id;
    }
    // Without a connection the menu does not open: the user is told why.
    EXPECT_TRUE(offered(list, 0, true).empty());
    // Asserted first so said_.back() is never read on an empty vector.
    ASSERT_FALSE(said_.empty());
    EXPECT_EQ(said_.back(), QStringLiteral("No Device!"));
}

TEST_F(ModesWindowTest, SavingANameCutsItBetweenCharactersFor25Bytes)
{
    text::set_language_index(text::kSimplifiedChinese);
    // Names are cut to 25 bytes without splitting a character: 30 'x' keep 25, while 'a' plus
    // two-byte characters keeps 1 + 12 * 2 = 25, since a 13th would need 27.
    struct Case { QString typed; std::string table; } cases[] = {
        {QString(30, QLatin1Char('x')), std::string(25, 'x')},
        // "a" and 15 characters of two bytes: 25 bytes hold 12 of them.
        {QStringLiteral("a一二三四五六七八九十百千万亿兆"), "a" + text::encode_name("一二三四五六七八九十百千", 0, 24).bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The store job's flag is cleared before each case so job_queued shows this case's store
        // and not the previous one.
        engine_.job_flag(link::job::kStoreModeName).store(0);
        window_->device_list()->item(4, 1)->setText(c.typed);
        window_->run_command(ModesWindow::kStoreName, 4);
        // raw gives the bytes held for mode index 4, the row just stored.
        const auto entry = state_.mode_names.raw(4);
        EXPECT_EQ(std::string(entry.begin(), entry.end()), c.table);
        EXPECT_TRUE(engine_.job_queued(link::job::kStoreModeName));
    }
    // A character the code page of the language cannot hold is refused and nothing is sent.
    text::set_language_index(text::kEnglish);
    engine_.job_flag(link::job::kStoreModeName).store(0);
    window_->device_list()->item(4, 1)->setText(QStringLiteral("Bass 低音"));
    // Under English the Chinese characters cannot be encoded, so the store ends with a message and
    // the job queue stays empty.
    window_->run_command(ModesWindow::kStoreName, 4);
    EXPECT_FALSE(engine_.job_queued(link::job::kStoreModeName));
    EXPECT_TRUE(said_.back().startsWith(QStringLiteral("Type in the name does not support."))) << said_.back().toStdString();
}

TEST_F(ModesWindowTest, PcMenuFollowsTheRowAndOpensFromTheKeyboard)
{
    make_file("zz_menu");
    // fill_pc_list reads the folder again so the file just made appears; its row is found by name
    // because other files may share the folder.
    window_->fill_pc_list();
    const int file_row = pc_row_of(QStringLiteral("zz_menu.jib"));
    ASSERT_GE(file_row, 0);
    const int new_row = window_->pc_list()->rowCount() - 1;
    EXPECT_TRUE(window_->pc_list()->item(new_row, 1)->text().isEmpty()) << "the last row is for a new file";
    // save to pc, load to DSP, browser, delete
    EXPECT_EQ(offered(window_->pc_list(), file_row, false), (std::vector<bool>{false, true, true, true}));
    // On the empty last row only save and browse are offered; this menu is opened with Shift+F10
    // instead of the Menu key.
    EXPECT_EQ(offered(window_->pc_list(), new_row, true), (std::vector<bool>{true, false, true, false}));
    // Saving needs the amplifier.
    window_->run_command(ModesWindow::kSaveToPc, new_row);
    EXPECT_EQ(said_.back(), QStringLiteral("No Device!"));
}

TEST_F(ModesWindowTest, DeletingAFileThatIsGoneReportsTheFailure)
{
    const std::string path = make_file("zz_gone");
    make_file("zz_kept");
    window_->fill_pc_list();
    const int gone = pc_row_of(QStringLiteral("zz_gone.jib"));
    ASSERT_GE(gone, 0);
    fs::remove(path);  // deleted behind the window's back
    // The window asks before deleting and only then finds the file missing, so the failure is the
    // last message and the question the one before it.
    window_->run_command(ModesWindow::kDeleteFile, gone);
    ASSERT_GE(said_.size(), 2u);
    EXPECT_TRUE(said_[said_.size() - 2].endsWith(QStringLiteral("Whether delete files!"))) << "asked first";
    EXPECT_EQ(said_.back(), QStringLiteral("Delete failed.\n no files!"));

    const int kept = pc_row_of(QStringLiteral("zz_kept.jib"));
    answer_ = platform::Answer::No;
    window_->run_command(ModesWindow::kDeleteFile, kept);
    EXPECT_TRUE(fs::exists(folder_ / "zz_kept.jib")) << "No keeps the file";
    answer_ = platform::Answer::Yes;
    // With Yes the file is deleted, success is reported and its row leaves the list.
    window_->run_command(ModesWindow::kDeleteFile, kept);
    EXPECT_EQ(said_.back(), QStringLiteral("Successfully delete!"));
    EXPECT_FALSE(fs::exists(folder_ / "zz_kept.jib"));
    EXPECT_LT(pc_row_of(QStringLiteral("zz_kept.jib")), 0) << "the list follows";
}

TEST_F(ModesWindowTest, BrowsingPutsTheChosenFileInTheList)
{
    const fs::path elsewhere = fs::temp_directory_path() / ("qrt-browse-" + std::to_string(::getpid()));
    fs::create_directories(elsewhere);
    QString chosen = QString::fromStdString((elsewhere / "picked").string());
    // The chooser takes the place of a file dialog: it checks that the filter names the mode
    // extension and returns a path without one.
    window_->set_file_chooser([&](const QString& filter) {
        EXPECT_TRUE(filter.contains(QStringLiteral("*.jib"))) << filter.toStdString();
        return chosen;
    });
    const int rows = window_->pc_list()->rowCount();
    // Browsing from the empty last row fills that row with the chosen file, adding .jib to its
    // name, and appends a new empty row, so the count grows by one.
    window_->run_command(ModesWindow::kBrowse, rows - 1);
    const int at = window_->pc_list()->currentRow();
    EXPECT_EQ(window_->pc_list()->item(at, 1)->text(), chosen + QStringLiteral(".jib"));
    // pc_path keeps the full path with the extension added.
    EXPECT_EQ(window_->pc_path(at), (elsewhere / "picked.jib").string());
    EXPECT_EQ(window_->pc_list()->rowCount(), rows + 1);
    EXPECT_TRUE(window_->pc_list()->item(rows, 1)->text().isEmpty()) << "a new empty row follows";

    chosen.clear();
    // An empty path from the chooser ends in the No files message.
    window_->run_command(ModesWindow::kBrowse, 0);
    EXPECT_EQ(said_.back(), QStringLiteral("No files。"));
    fs::remove_all(elsewhere);
}

TEST_F(ModesWindowTest, ListsAreNamedForScreenReaders)
{
    // The device table is exposed to screen readers as a table of eight rows under a name that
    // mentions its right-click menu.
    QAccessibleInterface* device = QAccessible::queryAccessibleInterface(window_->device_list());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->text(QAccessible::Name), QStringLiteral("Machine mode storage(Right-click menu)"));
    EXPECT_EQ(device->role(), QAccessible::Table);
    ASSERT_NE(device->tableInterface(), nullptr);
    EXPECT_EQ(device->tableInterface()->rowCount(), 8);
    text::set_language_index(text::kTraditionalChinese);
    // After switching to Traditional Chinese, relabel also renames the PC list for screen readers.
    window_->relabel();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window_->pc_list())->text(QAccessible::Name),
              QStringLiteral("電腦場景存儲"));
}

}  // namespace
}  // namespace qrt::gui
