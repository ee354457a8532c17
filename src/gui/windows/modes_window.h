// ModesWindow: the amplifier's eight stored modes beside the mode files on the PC. Each list
// has a context menu (right mouse button, the Menu key or Shift+F10); device actions are the
// link's jobs (recall, store a name, delete), PC actions save a mode file from the amplifier,
// upload one into it, find one and delete one. Names travel in the code page of the
// interface language, cut between characters to what the amplifier and the files hold.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"

class QGroupBox;
class QMenu;
class QTableWidget;
class QTimer;

namespace qrt::link {
class LinkEngine;
}

namespace qrt::gui {

class ModesWindow : public QDialog {
    Q_OBJECT

public:
    // Control ids of the two lists, and the commands of their context menus.
    static constexpr int kDeviceList = 2024;
    static constexpr int kPcList = 2025;
    static constexpr int kRecallMode = 4024;
    static constexpr int kStoreName = 4025;
    static constexpr int kModifyName = 4026;
    static constexpr int kNewMode = 4027;
    static constexpr int kDeleteMode = 4028;
    static constexpr int kSaveToPc = 5024;
    static constexpr int kUploadToDevice = 5025;
    static constexpr int kBrowse = 5026;
    static constexpr int kDeleteFile = 5027;

    static constexpr int kDesignWidth = 640;
    static constexpr int kDesignHeight = 400;
    static constexpr int kNameTimerMs = 500;
    static constexpr int kDeviceNameBytes = 20;  // what the amplifier stores of a name
    static constexpr int kTableNameBytes = 25;   // what the name table and scene files hold

    // A message box: text, caption, buttons; the answer.
    using MessageBox = std::function<platform::Answer(const QString&, const QString&, platform::Buttons)>;
    // Chooses a mode file to open with the given filter; empty when cancelled.
    using FileChooser = std::function<QString(const QString& filter)>;

    ModesWindow(link::LinkEngine& link, const QString& title, QWidget* parent = nullptr);
    ~ModesWindow() override;

    void set_message_box(MessageBox box) { message_box_ = std::move(box); }
    void set_file_chooser(FileChooser chooser) { file_chooser_ = std::move(chooser); }

    QTableWidget* device_list() const { return device_list_; }
    QTableWidget* pc_list() const { return pc_list_; }
    QMenu* open_menu() const { return open_menu_; }
    // The path behind a PC row (its shown name for a row typed in), empty for the new row.
    std::string pc_path(int row) const;

    // Titles, columns, menus in the current language; device names decoded again.
    void relabel();
    // Rows of the mode files found on the PC, and the empty row for a new one.
    void fill_pc_list();
    // Shows the names the link holds when it has reported new ones (also the 500 ms tick).
    void refresh_device_names();

    // Runs a menu command on a row as choosing it from the list's menu does.
    void run_command(int command, int row);
    // Whether the command is offered for the row (the menus grey the others).
    bool command_enabled(int command, int row) const;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTableWidget* make_list(QGroupBox* group, int id);
    void layout_controls();
    void show_menu(QTableWidget* list, int row, QPoint global);
    void on_editor_closed(QTableWidget* list, int row);
    void commit_file_name(int row);
    void add_new_pc_row();
    QString row_text_at(const QTableWidget* list, int row) const;
    void set_row_text(QTableWidget* list, int row, const QString& text);
    void edit_row(QTableWidget* list, int row);
    platform::Answer ask(const QString& text, const QString& caption, platform::Buttons buttons) const;
    void say(const QString& text) const;
    bool connected() const;

    // Device actions through the link's jobs.
    void set_mode_register(int mode);
    void recall(int row);
    void store_name(int row);
    void delete_mode(int row);
    // PC actions.
    void save_to_pc(int row);
    void upload(int row);
    void browse(int row);
    void delete_file(int row);

    link::LinkEngine& link_;
    MessageBox message_box_;
    FileChooser file_chooser_;
    QGroupBox* device_group_ = nullptr;
    QGroupBox* pc_group_ = nullptr;
    QTableWidget* device_list_ = nullptr;
    QTableWidget* pc_list_ = nullptr;
    QTimer* name_timer_ = nullptr;
    QMenu* open_menu_ = nullptr;
    std::vector<std::string> pc_paths_;  // per PC row; empty for rows typed in
    bool names_changed_ = false;
    bool editing_ = false;
};

}  // namespace qrt::gui
