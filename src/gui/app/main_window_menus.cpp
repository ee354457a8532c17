// Main window commands: the ten buttons, the scene and option menus, file commands,
// language choice, factory reset and the tool windows.
#include "gui/app/main_window.h"
#include "link/link_engine.h"

#include <QFileDialog>
#include <QMenu>

#include "gui/app/gui_host.h"
#include "gui/controls/image_button.h"
#include "gui/controls/row_text.h"
#include "gui/windows/about_dialog.h"
#include "gui/windows/input_volume_dialog.h"
#include "gui/windows/mixer_window.h"
#include "gui/windows/modes_window.h"
#include "gui/windows/noise_gate_dialog.h"
#include "gui/windows/progress_window.h"  // gui_host.h needs the complete type
#include "gui/windows/test_signal_dialog.h"
#include "link/slot_space.h"
#include "text/language.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

// ORed into the mode-register slot before a file job is queued; file_command keeps the register's
// other bits as they are.
constexpr std::uint16_t kFileTransferBits = 0x0600;

// One file command: its command id, whether it saves (save dialog, any name) or loads (existing
// file only), the extension that sets the dialog filter and default suffix, and the link job it
// queues.
struct FileCommand {
    int id;
    bool save;
    const char* ext;
    int job;
};
// on_command passes an id to file_command only when it appears in this table, and file_command
// looks the id up here again.
constexpr FileCommand kFileCommands[] = {
    {cmd::kLoadModeFile, false, ".jib", link::job::kLoadModeFile},
    {cmd::kSaveModeFile, true, ".jib", link::job::kSaveModeFile},
    {cmd::kLoadSceneFile, false, ".jis", link::job::kLoadScene},
    {cmd::kSaveSceneFile, true, ".jis", link::job::kSaveScene},
};

// The command id travels in the action's data; show_menu reads it back from the chosen action, so
// 0 cannot serve as a command id.
QAction* add_command(QMenu* menu, const QString& text, int id)
{
    QAction* a = menu->addAction(text);
    a->setData(id);
    return a;
}

}  // namespace

void MainWindow::on_button(int i)
{
    switch (i) {
    case 0: showMinimized(); break;
    // Toggles between the maximized and the normal size.
    case 1: isMaximized() ? showNormal() : showMaximized(); break;
    case 2: close(); break;
    case kStatusButton: on_status_clicked(); break;
    case kMixerButton: open_mixer(); break;
    case 5: scene_menu(); break;
    case 6: option_menu(); break;
    // Modal test-signal dialog over the shared test signals; buttons 8 and 9 start and stop the
    // test without opening it.
    case 7: {
        TestSignalDialog test(*test_signals_, this);
        test.exec();
        break;
    }
    case 8: test_signals_->start_test(); break;
    case 9: test_signals_->stop_test(); break;
    default: break;
    }
}

void MainWindow::on_status_clicked()
{
    ImageButton* status = buttons_[kStatusButton];
    // Pausing sets the button to state 1 with the paused text at once; resuming leaves the button
    // alone.
    if (!link_->paused()) {
        link_->set_paused(true);
        status->set_state(1);
        status->set_text(row_text(text::kDisconnectedPaused));
        return;
    }
    // Resuming starts a new connection: the link reports lost, then connected after it
    // has read everything back, and the button follows those messages.
    link_->set_paused(false);
    link_->drop_connection();
}

// The matrix of the input source the amplifier has now, at the main window's scale; it
// follows the device's reports while it is open.
void MainWindow::open_mixer()
{
    MixerWindow mixer(link_->state().table, link_->state().table.value(link::slot::kInputSource), this);
    // Scales the design size by the smaller of the two layout scales, so the window keeps its
    // proportions.
    mixer.resize(mixer.design_size() * layout_.scale_min());
    // The connection lasts only while mixer exists; Qt drops it when the dialog is destroyed on
    // return.
    connect(this, &MainWindow::link_event, &mixer, &MixerWindow::on_link_event);
    mixer.exec();
}

// The stored modes and the mode files, titled by the command that opened the window.
void MainWindow::open_modes(const text::TextRow& title)
{
    ModesWindow modes(*link_, row_text(title), this);
    // Unlike the mixer, width and height scale separately here.
    modes.resize(static_cast<int>(ModesWindow::kDesignWidth * layout_.scale_x()),
                 static_cast<int>(ModesWindow::kDesignHeight * layout_.scale_y()));
    modes.set_message_box([this](const QString& text, const QString& caption, platform::Buttons buttons) {
        return message_box(text, caption, buttons);
    });
    // modes_window_ points at the stack dialog only while exec runs and is cleared right after, so
    // it never outlives the window.
    modes_window_ = &modes;
    modes.exec();
    modes_window_ = nullptr;
}

void MainWindow::show_menu(QMenu* menu, int button)
{
    QWidget* b = buttons_[static_cast<std::size_t>(button)];
    // open_menu_ names the menu only while it is up; exec blocks until an action is chosen or the
    // menu closes.
    open_menu_ = menu;
    // Pops up at the button's lower-left corner.
    QAction* chosen = menu->exec(b->mapToGlobal(QPoint(0, b->height())));
    open_menu_ = nullptr;
    // A dismissed menu yields no action and so id 0, which runs nothing.
    const int id = chosen ? chosen->data().toInt() : 0;
    // The menu is deleted before the command runs, so a command that opens another menu or dialog
    // finds this one gone.
    delete menu;
    if (id)
        on_command(id);
}

void MainWindow::scene_menu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("scene_menu"));
    // Text rows and command ids in menu order; the id alone decides what on_command runs.
    const std::pair<const text::TextRow*, int> items[] = {
        {&text::kLoadMachinePreset, cmd::kLoadPreset}, {&text::kSaveMachinePreset, cmd::kSavePreset},
        {&text::kLoadSceneFile, cmd::kLoadModeFile},     {&text::kSaveSceneFile, cmd::kSaveModeFile},
        {&text::kLoadMachineScene, cmd::kLoadSceneFile}, {&text::kSaveMachineScene, cmd::kSaveSceneFile},
    };
    for (const auto& [row, id] : items)
        add_command(menu, row_text(*row), id);
    show_menu(menu, 5);
}

void MainWindow::option_menu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("option_menu"));
    // One checkable entry per language, with ids from cmd::kLanguageFirst on; only the current
    // language is checked, e.g. with index 1 current, the second entry carries kLanguageFirst + 1
    // and the check.
    for (int lang = 0; lang < text::kLanguageCount; ++lang) {
        QAction* a = add_command(menu, QString::fromUtf8(text::kLanguageNames[lang]), cmd::kLanguageFirst + lang);
        a->setCheckable(true);
        a->setChecked(lang == text::language_index());
    }
    const std::pair<const text::TextRow*, int> items[] = {
        {&text::kNoiseGate, cmd::kNoiseGate}, {&text::kFactoryReset, cmd::kFactoryReset},
        {&text::kInputVolume, cmd::kInputVolume}, {&text::kAbout, cmd::kAbout},
    };
    for (const auto& [row, id] : items)
        add_command(menu, row_text(*row), id);
    show_menu(menu, 6);
}

// Tried in order: the language id range, the file-command table, then single commands; false tells
// on_message the id was no command.
bool MainWindow::on_command(int id)
{
    // With kLanguageFirst at L, ids L to L + kLanguageCount - 1 pick language id - L.
    if (id >= cmd::kLanguageFirst && id < cmd::kLanguageFirst + text::kLanguageCount) {
        choose_language(id - cmd::kLanguageFirst);
        return true;
    }
    for (const auto& f : kFileCommands)
        if (f.id == id) {
            file_command(id);
            return true;
        }
    switch (id) {
    case cmd::kLoadPreset: open_modes(text::kLoadMachinePreset); return true;
    case cmd::kSavePreset: open_modes(text::kSaveMachinePreset); return true;
    case cmd::kFactoryReset: factory_reset(); return true;
    case cmd::kNoiseGate: {
        NoiseGateDialog gate(link_->state().table, this);
        gate.exec();
        return true;
    }
    case cmd::kAbout: {
        AboutDialog about(this);
        about.exec();
        return true;
    }
    case cmd::kInputVolume: {
        InputVolumeDialog volume(link_->state().table, this);
        volume.exec();
        return true;
    }
    default: return false;
    }
}

void MainWindow::choose_language(int index)
{
    // Sets the language in use, stores it for later runs and switches the base translator; the
    // window's own texts change only when the posted kRelabel comes back through on_message.
    text::set_language_index(index);
    text::store_language(index);
    GuiHost::install_base_translator(index);  // message box and file dialog buttons follow
    post(this, msg::kRelabel, 0, 0);
}

// Turns a pipe-separated list of name and pattern pairs into a Qt filter: "Mode|*.jib|All|*.*"
// becomes "Mode (*.jib);;All (*.*)". A name already holding '(' is kept as it is, and an unpaired
// last part is dropped.
QString MainWindow::qt_file_filter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        out << (name.contains(QLatin1Char('(')) ? name : name + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

void MainWindow::file_command(int id)
{
    const FileCommand* f = nullptr;
    for (const auto& c : kFileCommands)
        if (c.id == id) f = &c;
    const QString suffix = QString::fromLatin1(f->ext);
    const QString filter = qt_file_filter(text::file_dialog_filter(f->ext));
    QString path;
    // A set file_chooser_ replaces the dialog; an empty path from it means cancel.
    if (file_chooser_) {
        path = file_chooser_(f->save, filter, suffix);
    } else {
        QFileDialog dialog(this, QString(), QString(), filter);
        dialog.setAcceptMode(f->save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(f->save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // suffix.mid(1) drops the dot, e.g. ".jib" becomes "jib".
        dialog.setDefaultSuffix(suffix.mid(1));
        dialog.setOption(QFileDialog::ReadOnly, false);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().front();
        // An accepted dialog with an empty name becomes a blank, so it passes the cancel check and
        // the trimmed test reports it.
        if (path.isEmpty())
            path = QStringLiteral(" ");  // accepted without a name: reported below
    }
    // Only an empty string means cancel; a blank one goes on to the no-files message.
    if (path.isEmpty())
        return;  // cancelled
    path = path.trimmed();
    if (path.isEmpty()) {
        message_box(row_text(text::kNoFiles), windowTitle(), platform::Buttons::Ok);
        return;
    }
    // Only loading a mode file adds the extension, and only when the path holds it nowhere: "a"
    // becomes "a.jib", while "a.jib.bak" stays as it is.
    if (id == cmd::kLoadModeFile && !path.contains(suffix))
        path += suffix;
    // Copies the job parameters, changes only the file name and writes them back before the job is
    // queued.
    link::JobParameters params = link_->job_parameters();
    params.file_name = path.toStdString();
    link_->set_job_parameters(params);
    auto& table = link_->state().table;
    // Sets the file-transfer bits and keeps the rest, e.g. register 0x0011 becomes 0x0611.
    table.write_value(link::slot::kModeRegister, static_cast<std::uint16_t>(table.value(link::slot::kModeRegister) | kFileTransferBits));
    link_->queue_job(f->job);
}

void MainWindow::factory_reset()
{
    // Only a Yes answer to the warning queues the reset; any other answer does nothing.
    const auto answer = message_box(row_text(text::kFactoryResetWarning),
                                    row_text(text::kWarning), platform::Buttons::YesNoWarning);
    if (answer == platform::Answer::Yes)
        link_->queue_job(link::job::kFactoryReset);
}

}  // namespace qrt::gui
