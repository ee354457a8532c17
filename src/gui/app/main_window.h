// CVelkDlg: the main window. It owns every other window, starts and stops the device
// link, and routes the link's and the editing windows' numbered messages to the table.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "app/message_layer.h"
#include "controls/control_notify.h"
#include "controls/mem_dc_class.h"
#include "app/main_window_routing.h"
#include "platform/host.h"

class QMenu;
class TestSignals;

// Declared only: link_engine.h must come before any Qt header (it names a parameter
// `signals`), so each source file includes it first.
namespace qrt::link {
class LinkEngine;
}

namespace qrt::gui {

class CGDI_Button;
class CBex_ComboBox;
class Cbex_CStatic;
class CWin_EQ;

// Message numbers the main window handles.
namespace msg {
inline constexpr unsigned kLink = 1025;
inline constexpr unsigned kSelectChannel = 22324;
inline constexpr unsigned kLinkCopyPrompt = 22424;
inline constexpr unsigned kControlChanged = 22524;
inline constexpr unsigned kRelabel = 22624;
inline constexpr unsigned kFocusLeaves = 22724;
inline constexpr unsigned kFirstButton = 3024;  // + i, i = 0..9
inline constexpr unsigned kTitleLabel = 4024;
inline constexpr unsigned kFirstCombo = 16124;  // + i, i = 0..2
}  // namespace msg

// Popup menu commands.
namespace cmd {
inline constexpr int kLanguageFirst = 1074;  // + language index
inline constexpr int kNoiseGate = 1077;
inline constexpr int kFactoryReset = 1078;
inline constexpr int kInputVolume = 1079;
inline constexpr int kAbout = 1080;
inline constexpr int kLoadPreset = 1081;
inline constexpr int kSavePreset = 1082;
inline constexpr int kLoadModeFile = 1083;
inline constexpr int kSaveModeFile = 1084;
inline constexpr int kLoadSceneFile = 1085;
inline constexpr int kSaveSceneFile = 1086;
}  // namespace cmd

class CVelkDlg : public MessageWindow<QWidget>, public ControlParent {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1200;
    static constexpr int kDesignHeight = 680;
    static constexpr int kButtonCount = 10;
    static constexpr int kStatusButton = 3;
    static constexpr int kMixerButton = 4;

    explicit CVelkDlg(QWidget* parent = nullptr);
    ~CVelkDlg() override;

    // The link and the host that delivers its messages here; before OnInitDialog.
    void attach(link::LinkEngine& link, platform::Host& host);

    // Start-up: title, background, re-label, link start, design size, channel 0, band
    // centres. Returns true.
    bool OnInitDialog();

    // The message map (link, editing windows, buttons, combos, menu commands).
    bool on_message(unsigned message, qintptr w, qintptr l) override;
    void on_control(int id, int wparam, int lparam) override;

    // Every message to the user: caption defaults to the window title.
    platform::Answer message_box(const QString& text, const QString& caption, platform::Buttons buttons);

    // The embedded editing windows, once they exist: EQ window (numbers 0..5) and channel window (8).
    void set_eq_window(EmbeddedWindow* window) { eq_window_ = window; }
    void set_channel_window(EmbeddedWindow* window) { chan_window_ = window; }
    // The channel window's link buttons; it keeps them, the main window reads them.
    void set_channel_links(const ChannelLinks& links) { links_ = links; }
    const ChannelLinks& channel_links() const { return links_; }
    bool link_master_on() const { return link_master_on_; }
    void set_link_master_on(bool on) { link_master_on_ = on; }

    // Chooses a file for the file commands: save or open, Qt filter, default suffix.
    // An empty result means cancelled. A file dialog by default.
    using FileChooser = std::function<QString(bool save, const QString& filter, const QString& suffix)>;
    void set_file_chooser(FileChooser chooser) { file_chooser_ = std::move(chooser); }

    // Stops the link while this thread keeps handling events, so that a worker waiting on
    // a synchronous message or a message box to this thread can finish instead of deadlocking.
    static bool stop_link(link::LinkEngine& link);

    // Converts "name|*ext|name|*.*||" into Qt's "name(*ext);;name (*.*)".
    static QString qt_file_filter(const std::string& filter);

    // Rectangles of a design rectangle at the current scale (buttons: height by scale_min).
    QRect scaled_button_rect(int left, int top, int right, int bottom) const;

    CGDI_Button* button(int i) const { return buttons_[static_cast<std::size_t>(i)]; }
    CBex_ComboBox* combo(int i) const { return combos_[static_cast<std::size_t>(i)]; }
    Cbex_CStatic* title_label() const { return title_; }
    QMenu* open_menu() const { return open_menu_; }
    int current_channel() const { return current_channel_; }
    double scale_x() const { return scale_x_; }
    double scale_y() const { return scale_y_; }
    double scale_min() const { return scale_min_; }
    CWin_EQ* eq_window() const { return eq_; }
    QRect eq_rect() const { return eq_rect_; }
    QRect chan_rect() const { return chan_rect_; }
    const CMemDcClass& background() const { return mem_dc_; }
    link::LinkEngine& link() { return *link_; }

signals:
    // Every device event (message 1025) after the window handled it.
    void link_event(int kind, qintptr value);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // velk_dlg_layout.cpp
    void create_controls();
    void create_eq_window();
    void layout_controls();
    void place_buttons();
    void place_combos();
    // velk_dlg_messages.cpp
    void on_link(int kind, qintptr value);
    void on_slot_changed(int slot);
    void on_connection(int state);
    void on_select_channel(int value);
    void on_control_changed(int window, int item);
    void on_link_copy_prompt();
    void choose_wifi_device();
    void relabel();
    void relabel_status_button();
    void fill_input_selector();
    void on_input_selected(int entry);
    void notify_slot(int slot);
    // velk_dlg_menus.cpp
    void on_button(int i);
    void on_status_clicked();
    void show_menu(QMenu* menu, int button);
    void scene_menu();
    void option_menu();
    bool on_command(int id);
    void choose_language(int index);
    void file_command(int id);
    void factory_reset();
    bool confirm_exit();
    void shut_down();

    link::LinkEngine* link_ = nullptr;
    platform::Host* host_ = nullptr;
    CMemDcClass mem_dc_;
    std::array<CGDI_Button*, kButtonCount> buttons_{};
    Cbex_CStatic* title_ = nullptr;
    std::array<CBex_ComboBox*, 3> combos_{};
    CWin_EQ* eq_ = nullptr;  // child widget, made at start-up
    EmbeddedWindow* eq_window_ = nullptr;
    EmbeddedWindow* chan_window_ = nullptr;
    std::array<int, 3> combo_shown_{1, 0, 0};
    int current_channel_ = 0;
    double scale_x_ = 1.0;
    double scale_y_ = 1.0;
    double scale_min_ = 1.0;
    QRect eq_rect_;
    QRect chan_rect_;
    ChannelLinks links_;
    bool link_master_on_ = false;
    int last_input_value_ = -1;
    bool controls_created_ = false;
    bool painted_once_ = false;
    bool closing_ = false;
    bool dragging_ = false;
    QPoint drag_offset_;
    QMenu* open_menu_ = nullptr;
    FileChooser file_chooser_;
    TestSignals* test_signals_ = nullptr;  // child object, made when the link is attached
};

}  // namespace qrt::gui
