// The modes window: its two lists, their context menus and inline editors, and the
// actions each menu command starts.
#include "gui/windows/modes_window.h"

#include <QAbstractItemDelegate>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <span>

#include "gui/app/main_window.h"
#include "gui/controls/row_text.h"
#include "gui/controls/tool_window.h"
#include "link/file_jobs.h"
#include "link/link_engine.h"
#include "link/slot_space.h"
#include "presets/preset_file.h"
#include "text/code_page.h"
#include "text/language.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::gui {

namespace {

// A context-menu entry: the command id stored in the action's data and the text row for its
// caption.
struct Command {
    int id;
    const text::TextRow* row;
};
// Menu order of the device list's commands; each one is checked against the row by
// command_enabled.
const Command kDeviceCommands[] = {
    {ModesWindow::kRecallMode, &text::kLoadScene},   {ModesWindow::kStoreName, &text::kSaveScene},
    {ModesWindow::kModifyName, &text::kModifyName},  {ModesWindow::kNewMode, &text::kNewScene},
    {ModesWindow::kDeleteMode, &text::kDeleteScene},
};
const Command kPcCommands[] = {
    {ModesWindow::kSaveToPc, &text::kSaveToPc},
    {ModesWindow::kUploadToDevice, &text::kLoadToDsp},
    {ModesWindow::kBrowse, &text::kBrowsePc},
    {ModesWindow::kDeleteFile, &text::kDeleteFromPc},
};

// Every id from kRecallMode to kDeleteMode counts as a device command, so these ids must stay in
// one range with the PC commands outside it.
bool is_device_command(int id) { return id >= ModesWindow::kRecallMode && id <= ModesWindow::kDeleteMode; }

// A name counts as given when it holds more than blanks.
bool blank(const QString& name) { return name.trimmed().isEmpty(); }

// QString::toStdString yields UTF-8, the encoding the preset and name functions are handed here.
std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

ModesWindow::ModesWindow(link::LinkEngine& link, const QString& title, QWidget* parent)
    : QDialog(parent), link_(link)
{
    setObjectName(QStringLiteral("ModesWindow"));
    setWindowTitle(title);
    // The group captions sit on the frame's top edge, clear of the lists.
    setStyleSheet(tool_window_style() +
                  QStringLiteral("QGroupBox{margin-top:10px;padding-top:6px;}"
                                 "QGroupBox::title{subcontrol-origin:margin;left:8px;padding:0 4px;color:#c8d0d8;}"));
    // The two groups are the device's modes on the left and the files on the PC on the right.
    device_group_ = new QGroupBox(this);
    pc_group_ = new QGroupBox(this);
    device_list_ = make_list(device_group_, kDeviceList);
    pc_list_ = make_list(pc_group_, kPcList);
    // The device list always has kModeCount rows numbered from 1; their name cells stay blank
    // until refresh_device_names fills them.
    device_list_->setRowCount(link::kModeCount);
    for (int r = 0; r < link::kModeCount; ++r) {
        device_list_->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        device_list_->setItem(r, 1, new QTableWidgetItem());
    }
    auto* row = new QHBoxLayout(this);
    row->addWidget(device_group_);
    row->addWidget(pc_group_);
    // Polls for newly reported mode names while the window is shown; showEvent starts it and
    // hideEvent stops it.
    name_timer_ = new QTimer(this);
    name_timer_->setInterval(kNameTimerMs);
    connect(name_timer_, &QTimer::timeout, this, &ModesWindow::refresh_device_names);
    resize(kDesignWidth, kDesignHeight);
    // relabel sets the headers and group titles, and fill_pc_list then adds the file rows plus one
    // blank row to save into.
    relabel();
    fill_pc_list();
}

ModesWindow::~ModesWindow() = default;

QTableWidget* ModesWindow::make_list(QGroupBox* group, int id)
{
    auto* list = new QTableWidget(0, 2, group);
    list->setObjectName(id == kDeviceList ? QStringLiteral("device_list") : QStringLiteral("pc_list"));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names can only be edited through edit_row, so a double-click or a typed key does not open an
    // editor.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);  // names are edited from the menu
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list's key presses and its viewport's resizes both go to eventFilter.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);  // its size sets the columns
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](QPoint at) {
        // A right-click below the last row falls back to the current row; with neither, no menu
        // opens.
        int row = list->rowAt(at.y());
        if (row < 0)
            row = list->currentRow();
        if (row < 0)
            return;
        list->selectRow(row);
        show_menu(list, row, list->viewport()->mapToGlobal(at));
    });
    // The row handed on is the current row, which edit_row set to the edited cell before opening
    // the editor.
    connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this, list](QWidget*, QAbstractItemDelegate::EndEditHint) { on_editor_closed(list, list->currentRow()); });
    auto* box = new QVBoxLayout(group);
    box->addWidget(list);
    return list;
}

void ModesWindow::relabel()
{
    device_group_->setTitle(row_text(text::modes::kDeviceModesGroup));
    pc_group_->setTitle(row_text(text::modes::kPcModesGroup));
    for (QTableWidget* list : {device_list_, pc_list_}) {
        list->setHorizontalHeaderLabels({row_text(text::modes::kModeColumn), row_text(text::modes::kModeNameColumn)});
        list->setAccessibleName((list == device_list_ ? device_group_ : pc_group_)->title());
    }
    // Forcing a redraw because decode_name depends on the language index, so names already shown
    // must be decoded again.
    names_changed_ = true;  // the names' code page follows the language
    refresh_device_names();
}

void ModesWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Asks the device for mode information, then shows what is already held at once rather than
    // waiting for the first timer tick.
    link_.queue_job(link::job::kModeInfo);
    names_changed_ = true;
    refresh_device_names();
    name_timer_->start();
}

void ModesWindow::hideEvent(QHideEvent* e)
{
    // Stopped before the base handler so no refresh runs while the window is hidden.
    name_timer_->stop();
    QDialog::hideEvent(e);
}

void ModesWindow::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    layout_controls();
}

// The number column takes a quarter of each list, the name the rest.
void ModesWindow::layout_controls()
{
    // Example: a 200-pixel viewport gives a 50-pixel number column; below 96 pixels the column
    // stays at 24.
    for (QTableWidget* list : {device_list_, pc_list_})
        list->setColumnWidth(0, std::max(24, list->viewport()->width() / 4));
}

bool ModesWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Returning false lets the viewport still handle its own resize.
    if (e->type() == QEvent::Resize && (watched == device_list_->viewport() || watched == pc_list_->viewport())) {
        layout_controls();
        return false;
    }
    auto* list = qobject_cast<QTableWidget*>(watched);
    if (!list || e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    const auto* key = static_cast<QKeyEvent*>(e);
    // The menu key or Shift+F10 opens the context menu; any other key goes on to the list
    // unchanged.
    const bool menu_key =
        key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
    if (!menu_key)
        return false;
    // With no current row the first row is used; an empty list swallows the key without opening a
    // menu.
    const int row = std::max(0, list->currentRow());
    if (row >= list->rowCount())
        return true;
    list->selectRow(row);
    // The menu opens at the centre of the row's name cell, as if it had been right-clicked there.
    const QRect cell = list->visualItemRect(list->item(row, 1));
    show_menu(list, row, list->viewport()->mapToGlobal(cell.center()));
    return true;
}

// ---- rows ----

QString ModesWindow::row_text_at(const QTableWidget* list, int row) const
{
    const QTableWidgetItem* item = list->item(row, 1);
    // Rows without a name item read as an empty string.
    return item ? item->text() : QString();
}

void ModesWindow::set_row_text(QTableWidget* list, int row, const QString& text)
{
    // Unchanged text is not set again.
    if (QTableWidgetItem* item = list->item(row, 1); item && item->text() != text)
        item->setText(text);
}

std::string ModesWindow::pc_path(int row) const
{
    // An empty path means the row has no file; command_enabled and commit_file_name depend on
    // this.
    if (row < 0 || row >= pc_list_->rowCount())
        return {};
    const std::string& found = pc_paths_[static_cast<std::size_t>(row)];
    // A row without a stored path falls back to its trimmed text, which stays empty for the blank
    // row.
    return found.empty() ? utf8(row_text_at(pc_list_, row).trimmed()) : found;
}

void ModesWindow::add_new_pc_row()
{
    const int row = pc_list_->rowCount();
    pc_list_->insertRow(row);
    pc_list_->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    pc_list_->setItem(row, 1, new QTableWidgetItem());
    // pc_paths_ grows alongside the rows so indices in both always match.
    pc_paths_.emplace_back();
}

void ModesWindow::fill_pc_list()
{
    pc_list_->setRowCount(0);
    pc_paths_.clear();
    // Every found file gets a row with its name shown and its path stored; a blank row is always
    // added last.
    for (const auto& file : presets::PresetFile::find_mode_files()) {
        add_new_pc_row();
        set_row_text(pc_list_, pc_list_->rowCount() - 1, QString::fromStdString(file.name));
        pc_paths_.back() = file.path;
    }
    add_new_pc_row();
}

void ModesWindow::refresh_device_names()
{
    // exchange(0) takes the arrival marker, so each report leads to one redraw and no more.
    const bool reported = link_.state().markers.mode_info_arrived.exchange(0) != 0;
    if (!reported && !names_changed_)
        return;
    names_changed_ = false;
    for (int r = 0; r < link::kModeCount; ++r) {
        // The row being edited keeps the user's text until the editor closes.
        if (editing_ && device_list_->currentRow() == r)
            continue;  // the user's typing wins until the editor closes
        const auto raw = link_.state().mode_names.raw(r);
        set_row_text(device_list_, r, QString::fromStdString(text::decode_name(raw, text::language_index())));
    }
}

void ModesWindow::edit_row(QTableWidget* list, int row)
{
    // The current cell is set first, so on_editor_closed later receives this row.
    list->setCurrentCell(row, 1);
    editing_ = true;
    list->editItem(list->item(row, 1));
}

void ModesWindow::on_editor_closed(QTableWidget* list, int row)
{
    editing_ = false;
    // Only a PC row is saved when its editor closes; a device name is sent only by the store-name
    // command.
    if (list == pc_list_)
        commit_file_name(row);
}

// ---- menus ----

bool ModesWindow::command_enabled(int command, int row) const
{
    // Example: a blank device row offers only New; a named one offers every device command except
    // New.
    if (is_device_command(command)) {
        if (row < 0 || row >= link::kModeCount)
            return false;
        // A mode that has a name can be used; one without can only be given a name.
        return blank(row_text_at(device_list_, row)) == (command == kNewMode);
    }
    if (row < 0 || row >= pc_list_->rowCount())
        return false;
    // The blank row can only be saved into or browsed from; a file row can be uploaded, deleted or
    // browsed from.
    const bool empty = pc_path(row).empty();
    switch (command) {
    case kSaveToPc: return empty;
    case kUploadToDevice:
    case kDeleteFile: return !empty;
    default: return command == kBrowse;
    }
}

void ModesWindow::show_menu(QTableWidget* list, int row, QPoint global)
{
    const bool device = list == device_list_;
    if (device) {
        // Device commands need a link, so without one the message replaces the menu.
        if (!connected()) {
            say(row_text(text::kNoDevice));
            return;
        }
        // The 1-based mode number goes into the register before the menu opens.
        set_mode_register(row + 1);
    }
    QMenu menu(this);
    menu.setObjectName(device ? QStringLiteral("device_menu") : QStringLiteral("pc_menu"));
    for (const Command& c : device ? std::span<const Command>(kDeviceCommands) : std::span<const Command>(kPcCommands)) {
        QAction* a = menu.addAction(row_text(*c.row));
        a->setData(c.id);
        a->setEnabled(command_enabled(c.id, row));
    }
    // open_menu_ points at the menu only while exec runs, since the menu lives on this stack
    // frame.
    open_menu_ = &menu;
    const QAction* chosen = menu.exec(global);
    open_menu_ = nullptr;
    if (chosen)
        run_command(chosen->data().toInt(), row);
}

void ModesWindow::run_command(int command, int row)
{
    // Checked again, since the row's state may have changed while the menu was open.
    if (!command_enabled(command, row))
        return;
    switch (command) {
    case kRecallMode: recall(row); break;
    case kStoreName: store_name(row); break;
    case kModifyName:
    // Modify and New both only open the name editor; the name is sent later by the store-name
    // command.
    case kNewMode: edit_row(device_list_, row); break;
    case kDeleteMode: delete_mode(row); break;
    case kSaveToPc: save_to_pc(row); break;
    case kUploadToDevice: upload(row); break;
    case kBrowse: browse(row); break;
    case kDeleteFile: delete_file(row); break;
    default: break;
    }
}

platform::Answer ModesWindow::ask(const QString& text, const QString& caption, platform::Buttons buttons) const
{
    // When message_box_ is set it answers in place of a real message box.
    if (message_box_)
        return message_box_(text, caption, buttons);
    const auto shown = buttons == platform::Buttons::YesNo      ? QMessageBox::Yes | QMessageBox::No
                       : buttons == platform::Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                                : QMessageBox::Ok;
    switch (QMessageBox::warning(const_cast<ModesWindow*>(this), caption, text, shown)) {
    case QMessageBox::Yes: return platform::Answer::Yes;
    case QMessageBox::No: return platform::Answer::No;
    case QMessageBox::Ok: return platform::Answer::Ok;
    // Cancel, or a box closed without a button, gives Answer::Cancel.
    default: return platform::Answer::Cancel;
    }
}

// Only an OK button is offered, and the answer is dropped.
void ModesWindow::say(const QString& text) const { ask(text, windowTitle(), platform::Buttons::Ok); }

bool ModesWindow::connected() const { return link_.is_connected(); }

// ---- device actions ----

// Shown on the register before a menu opens; the jobs take their mode when queued, so a
// late mode information answer that rewrites the register cannot redirect them.
void ModesWindow::set_mode_register(int mode)
{
    // A relaxed store: only the value matters, with no ordering against other writes.
    link_.state().table[link::slot::kModeRegister].value.store(static_cast<std::uint16_t>(mode),
                                                                std::memory_order_relaxed);
}

// Device modes are numbered from 1, so row 0 recalls mode 1.
void ModesWindow::recall(int row) { link_.queue_mode_job(link::job::kRecallMode, {row + 1, {}}); }

// The name goes into the name table cut to 25 bytes and to the amplifier cut to 20, both
// padded with blanks and never ending inside a character.
void ModesWindow::store_name(int row)
{
    const QString name = row_text_at(device_list_, row).trimmed();
    if (name.isEmpty()) {
        say(row_text(text::kEnterFileName));
        return;
    }
    const int language = text::language_index();
    // Encoded twice, once for each byte limit; either encoding refusing the name stops the store,
    // and the refused part is shown.
    text::EncodedName entry = text::encode_name(utf8(name), language, kTableNameBytes);
    text::EncodedName device = text::encode_name(utf8(name), language, kDeviceNameBytes);
    if (!entry.ok() || !device.ok()) {
        say(row_text(text::kNameNotSupported) + QStringLiteral(" ") + QString::fromStdString(entry.refused));
        return;
    }
    entry.bytes.resize(kTableNameBytes, ' ');
    device.bytes.resize(kDeviceNameBytes, ' ');
    // The local name table is updated before the device job is queued, so the list shows the new
    // name without waiting for a report.
    link_.state().mode_names.store(row, reinterpret_cast<const std::uint8_t*>(entry.bytes.data()), entry.bytes.size());
    link_.queue_mode_job(link::job::kStoreModeName, {row + 1, device.bytes});
}

void ModesWindow::delete_mode(int row)
{
    // Only an explicit Yes deletes the mode.
    if (ask(row_text(text::kAskDeleteScene), row_text(text::kWarning), platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    link_.queue_mode_job(link::job::kDeleteMode, {row + 1, {}});
}

// ---- PC actions ----

void ModesWindow::save_to_pc(int row)
{
    if (!connected()) {
        say(row_text(text::kNoDevice));
        return;
    }
    // Nothing is written yet: the file is saved when the editor closes, in commit_file_name.
    edit_row(pc_list_, row);
}

// The row's text is the file name: completed, checked, then saved by the link's job.
void ModesWindow::commit_file_name(int row)
{
    // Only rows without a file take a new name, so editing a saved row cannot overwrite another
    // file through it.
    if (row < 0 || row >= pc_list_->rowCount() || !pc_paths_[static_cast<std::size_t>(row)].empty())
        return;
    const QString typed = row_text_at(pc_list_, row).trimmed();
    if (typed.isEmpty())
        return;
    // complete_name gives the file name with the mode extension, which the existence check and the
    // save then both use.
    const std::string name = presets::PresetFile::complete_name(utf8(typed), presets::PresetFile::kModeExtension);
    const QString shown = QString::fromStdString(name);
    if (presets::PresetFile::mode_file_exists(name)) {
        const auto answer = ask(shown + QStringLiteral("\n") + row_text(text::kAskOverwriteFile), row_text(text::kWarning),
                                platform::Buttons::OkCancel);
        if (answer != platform::Answer::Ok) {
            // Declining sets the save job's flag to 0 and empties the row, leaving it blank for
            // another try.
            link_.job_flag(link::job::kSaveModeFile).store(0);
            set_row_text(pc_list_, row, QString());
            return;
        }
    } else if (const int error = presets::PresetFile::creation_error(name)) {
        say(row_text(text::modes::kCannotCreateFile) + QStringLiteral("\n") + shown + QStringLiteral("\n") +
            QString::fromLocal8Bit(std::strerror(error)));
        set_row_text(pc_list_, row, QString());
        return;
    }
    // The save job reads its file name from the link's job parameters, so they are set before it
    // is queued.
    link::JobParameters params = link_.job_parameters();
    params.file_name = name;
    link_.set_job_parameters(params);
    link_.queue_job(link::job::kSaveModeFile);
    set_row_text(pc_list_, row, shown);
    pc_paths_[static_cast<std::size_t>(row)] = name;
    // Saving into the last row adds a new blank row, so one always remains to save into.
    if (row == pc_list_->rowCount() - 1)
        add_new_pc_row();
}

void ModesWindow::upload(int row)
{
    // A missing file is reported before a missing device.
    const std::string path = pc_path(row);
    if (path.empty()) {
        say(row_text(text::kNoFiles));
        return;
    }
    if (!connected()) {
        say(row_text(text::kNoDevice));
        return;
    }
    link::JobParameters params = link_.job_parameters();
    params.file_name = path;
    // The upload is a partial load limited to the default partial slots.
    params.partial_slots = link::default_partial_slots();
    link_.set_job_parameters(params);
    link_.queue_job(link::job::kLoadPartialFile);
}

void ModesWindow::browse(int row)
{
    (void)row;
    const QString filter = MainWindow::qt_file_filter(text::file_dialog_filter(presets::PresetFile::kModeExtension));
    // When file_chooser_ is set it chooses in place of the file dialog; a cancelled dialog gives
    // an empty name.
    const QString chosen =
        file_chooser_ ? file_chooser_(filter) : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (chosen.trimmed().isEmpty()) {
        say(row_text(text::kNoFiles));
        return;
    }
    const std::string path = presets::PresetFile::complete_name(utf8(chosen.trimmed()), presets::PresetFile::kModeExtension);
    // The list is refilled first, so the lookup below sees the folder as it is now.
    fill_pc_list();
    // A file outside the folders the list shows takes the new row, with its whole path.
    int at = -1;
    for (int r = 0; r < pc_list_->rowCount(); ++r)
        if (pc_paths_[static_cast<std::size_t>(r)] == path)
            at = r;
    if (at < 0) {
        // The file takes the blank last row with its whole path, and a new blank row is added
        // after it.
        at = pc_list_->rowCount() - 1;
        set_row_text(pc_list_, at, QString::fromStdString(path));
        pc_paths_[static_cast<std::size_t>(at)] = path;
        add_new_pc_row();
    }
    pc_list_->selectRow(at);
}

void ModesWindow::delete_file(int row)
{
    const std::string path = pc_path(row);
    if (path.empty()) {
        say(row_text(text::kDeleteFailedNoFile));
        return;
    }
    const QString shown = QString::fromStdString(path);
    if (ask(shown + QStringLiteral("\n") + row_text(text::kAskDeleteFiles), row_text(text::kWarning),
            platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    // Any result other than kFileOk is reported as the file not being found.
    const bool deleted = presets::PresetFile::delete_mode_file(path) == presets::kFileOk;
    say(row_text(deleted ? text::kDeleteSucceeded : text::kDeleteFailedNoFile));
    // Refilled whether or not the delete worked, so the list matches the folder again.
    fill_pc_list();
}

}  // namespace qrt::gui
