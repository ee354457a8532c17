// MainWindow: the main window. It owns every other window, starts and stops the device
// link, and routes the link's and the editing windows' numbered messages to the table.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "gui/app/main_window_routing.h"
#include "gui/app/message_layer.h"
#include "gui/app/window_messages.h"
#include "gui/controls/control_notify.h"
#include "gui/controls/design_layout.h"
#include "gui/controls/offscreen_image.h"
#include "platform/host.h"
#include "text/text_row.h"

class QMenu;

namespace qrt::link {
class LinkEngine;
}
namespace qrt::update {
class UpdateThread;
}

namespace qrt::gui {

class ImageButton;
class SkinnedComboBox;
class SkinnedLabel;
class ChannelWindow;
class EqWindow;
class ModesWindow;
class TestSignals;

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

class MainWindow : public MessageWindow<QWidget>, public ControlParent {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1200;
    static constexpr int kDesignHeight = 680;
    static constexpr int kButtonCount = 10;
    static constexpr int kStatusButton = 3;
    static constexpr int kMixerButton = 4;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The link and the host that delivers its messages here; before OnInitDialog.
    void attach(link::LinkEngine& link, platform::Host& host);

    // The online-update thread, started with the link and stopped at shut-down.
    void attach_updates(update::UpdateThread& updates) { updates_ = &updates; }

    // Start-up: title, background, re-label, link start, update thread, design size,
    // channel 0, band centres. Returns true.
    bool OnInitDialog();

    // Shuts down and closes without the exit question: a new version is installed and
    // the program starts again.
    void close_for_restart();

    // The message map (link, editing windows, buttons, combos, menu commands).
    bool on_message(unsigned message, qintptr w, qintptr l) override;
    void on_control(int id, int wparam, int lparam) override;

    // Every message to the user: caption defaults to the window title.
    platform::Answer message_box(const QString& text, const QString& caption, platform::Buttons buttons);

    // The embedded editing windows, once they exist: EQ window (numbers 0..5) and channel window (8).
    void set_eq_window(EmbeddedWindow* window) { eq_window_ = window; }
    void set_channel_window(EmbeddedWindow* window) { chan_window_ = window; }
    // The channel window's link buttons: linked outputs follow each other's changes. Without
    // a channel window (tests of the routing alone) the main window keeps them itself.
    void set_channel_links(const ChannelLinks& links);
    ChannelLinks channel_links() const;
    bool link_master_on() const;
    void set_link_master_on(bool on);

    // Chooses a file for the file commands: save or open, Qt filter, default suffix.
    // An empty result means cancelled. A file dialog by default.
    using FileChooser = std::function<QString(bool save, const QString& filter, const QString& suffix)>;
    void set_file_chooser(FileChooser chooser) { file_chooser_ = std::move(chooser); }

    // Stops the link while this thread keeps handling events, so that a worker waiting on
    // a synchronous message or a message box to this thread can finish instead of deadlocking.
    static bool stop_link(link::LinkEngine& link);
    // The same for the update thread, which may be waiting on a message box.
    static void stop_updates(update::UpdateThread& updates);

    // Converts "name|*ext|name|*.*||" into Qt's "name(*ext);;name (*.*)".
    static QString qt_file_filter(const std::string& filter);

    // A button's design rectangle at the current scale: its height follows the smaller
    // factor, so the skin keeps its shape when only the width grows.
    QRect scaled_button_rect(int left, int top, int right, int bottom) const;

    ImageButton* button(int i) const { return buttons_[static_cast<std::size_t>(i)]; }
    SkinnedComboBox* combo(int i) const { return combos_[static_cast<std::size_t>(i)]; }
    SkinnedLabel* title_label() const { return title_; }
    QMenu* open_menu() const { return open_menu_; }
    // The modes window while it is open (modal), else nullptr.
    ModesWindow* modes_window() const { return modes_window_; }
    int current_channel() const { return current_channel_; }
    const DesignLayout& layout() const { return layout_; }
    EqWindow* eq_window() const { return eq_; }
    ChannelWindow* channel_window() const { return chan_; }
    QRect eq_rect() const { return eq_rect_; }
    QRect chan_rect() const { return chan_rect_; }
    const OffscreenImage& background() const { return background_; }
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
    // main_window_layout.cpp
    void create_controls();
    void create_eq_window();
    void create_channel_window();
    void layout_controls();
    void place_buttons();
    void place_combos();
    // main_window_messages.cpp
    void on_link(int kind, qintptr value);
    void on_slot_changed(int slot);
    void on_connection(int state);
    void on_select_channel(int value);
    void on_control_changed(int window, int item);
    void on_link_copy_prompt();
    void on_focus_leaves(int window, int direction);
    void choose_wifi_device();
    void relabel();
    void relabel_status_button();
    void fill_input_selector();
    void on_input_selected(int entry);
    void notify_slot(int slot);
    // main_window_menus.cpp
    void on_button(int i);
    void on_status_clicked();
    void open_mixer();
    void open_modes(const text::TextRow& title);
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
    update::UpdateThread* updates_ = nullptr;
    OffscreenImage background_;
    std::array<ImageButton*, kButtonCount> buttons_{};
    SkinnedLabel* title_ = nullptr;
    std::array<SkinnedComboBox*, 3> combos_{};
    EqWindow* eq_ = nullptr;  // child widget, made at start-up
    ChannelWindow* chan_ = nullptr;  // child widget, made at start-up
    EmbeddedWindow* eq_window_ = nullptr;
    EmbeddedWindow* chan_window_ = nullptr;
    std::array<int, 3> combo_shown_{1, 0, 0};
    int current_channel_ = 0;
    DesignLayout layout_{kDesignWidth, kDesignHeight};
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
    ModesWindow* modes_window_ = nullptr;
    FileChooser file_chooser_;
    TestSignals* test_signals_ = nullptr;  // child object, made when the link is attached
};

}  // namespace qrt::gui
