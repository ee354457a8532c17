// ChannelWindow: the channel window. It edits what the six outputs share and what sets them
// apart: each output's level, polarity, mute and delay, the master level and mute, the 3D and
// DBB effects, the unit delays are shown in, the link groups that edit outputs together, the
// speaker position each output is labelled with, and the delay diagram in which dragging the
// listening point sets the four main outputs' delays. Every change goes to the main window as
// message 22524 (window 8, item); the main window asks item_value for the encoded value,
// stores it in the parameter table and mirrors it to linked outputs.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

#include "gui/app/main_window_routing.h"
#include "gui/app/message_layer.h"
#include "gui/controls/control_notify.h"
#include "gui/controls/design_layout.h"
#include "gui/windows/speaker_positions.h"
#include "link/channel_slots.h"

class QMenu;

namespace qrt::link {
class ParamTable;
}

namespace qrt::gui {

class DelayDiagram;
class Fader;
class ImageButton;
class OffscreenImage;
class SkinnedComboBox;
class SkinnedLabel;
class ValueEdit;

class ChannelWindow : public MessageWindow<QWidget>, public ControlParent, public EmbeddedWindow {
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 1200;  // the main window's channel rectangle, 0..1200
    static constexpr int kDesignHeight = 617;  // 63..680
    static constexpr int kOutputs = link::kOutputChannels;

    // Control ids (k = output 0..5). The selection buttons and their mirrors share their ids.
    static constexpr int kSelectButton = 3024;    // + k
    static constexpr int kPositionButton = 3124;  // + k
    static constexpr int kPolarityButton = 4024;  // + k
    static constexpr int kMuteButton = 5024;      // + k
    static constexpr int kLevelEdit = 6024;       // + k
    static constexpr int kLevelFader = 7024;      // + k
    static constexpr int kDelayEdit = 8024;       // + k
    static constexpr int kMasterFader = 9024;
    static constexpr int kMasterEdit = 9124;
    static constexpr int kUnitCombo = 9224;
    static constexpr int kFunctionButton = 10024;  // + function
    static constexpr int kLabel = 10124;           // + label
    static constexpr int kPositionCommand = 11024;  // + position code: the position menu's items
    static constexpr int kDiagram = 12024;

    // The function buttons, in id order.
    enum Function {
        kFrontLink, kRearLink, kAllLink, kBassLink, kOption, kSurround, kBassBoost,
        kMilliseconds, kCentimetres, kInches, kDiagramMode, kLinkMaster, kReset, kMasterMute,
        kFunctionCount
    };
    // The labels: the master level's, the four links', the delay unit's, 3D, DBB, the three
    // units', "Link Output", then the captions of the level and delay rows.
    static constexpr int kLabelCount = 14;
    enum DelayUnit { kUnitMilliseconds, kUnitCentimetres, kUnitInches };

    explicit ChannelWindow(QWidget* parent = nullptr);
    ~ChannelWindow() override;

    // The table the controls show, the background they draw over (the main window's) and
    // where messages 22324, 22424, 22524 and 22724 go. Before the first show.
    void attach(link::ParamTable& table, OffscreenImage* background, QObject* main_window);
    // The positions the installer gave the outputs last time, from the settings file.
    void load_speaker_positions();

    // EmbeddedWindow
    int item_value(int item) override;
    void refresh_control(int control) override;
    void relabel() override;
    void take_focus(int direction) override;

    // ControlParent: every child reports here with its own id as the message number.
    void on_control(int id, int wparam, int lparam) override;
    // The selection messages the window posts itself (3024 + output).
    bool on_message(unsigned message, qintptr w, qintptr l) override;

    // The link buttons; the main window mirrors changes through them and sets them after
    // the link-copy question.
    ChannelLinks links() const;
    void set_links(const ChannelLinks& links);
    bool link_master_on() const;
    void set_link_master_on(bool on);

    const SpeakerPositions& speaker_positions() const { return positions_; }
    bool diagram_mode() const { return diagram_mode_; }
    int delay_unit() const { return unit_; }
    int focus_index() const { return focus_index_; }
    // The outputs highlighted as selected.
    std::array<bool, kOutputs> selected_outputs() const;

    ImageButton* select_button(int k) const { return strip(k).select; }
    ImageButton* mirror_button(int k) const { return strip(k).mirror; }
    ImageButton* position_button(int k) const { return strip(k).position; }
    ImageButton* polarity_button(int k) const { return strip(k).polarity; }
    ImageButton* mute_button(int k) const { return strip(k).mute; }
    ValueEdit* level_edit(int k) const { return strip(k).level_edit; }
    Fader* level_fader(int k) const { return strip(k).level_fader; }
    ValueEdit* delay_edit(int k) const { return strip(k).delay; }
    ValueEdit* master_edit() const { return master_edit_; }
    Fader* master_fader() const { return master_fader_; }
    ImageButton* function_button(int j) const { return functions_[static_cast<std::size_t>(j)]; }
    SkinnedLabel* label(int i) const { return labels_[static_cast<std::size_t>(i)]; }
    SkinnedComboBox* unit_combo() const { return unit_combo_; }
    DelayDiagram* diagram() const { return diagram_; }
    QMenu* open_menu() const { return open_menu_; }
    const DesignLayout& layout() const { return layout_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Items of the caption refresh: the texts that follow the language or a button's state.
    static constexpr int kCaptionPosition = 26;     // + output
    static constexpr int kCaptionSurround = 38;     // the 3D label
    static constexpr int kCaptionBassBoost = 39;    // the DBB label
    static constexpr int kCaptionOutputName = 41;   // + output
    static constexpr int kCaptionPolarity = 47;     // + output
    static constexpr int kCaptionTopLabels = 53;    // .. 57: labels 0..4
    static constexpr int kCaptionUnits = 58;        // unit labels, "Link Output", "Reset", the unit box
    static constexpr int kCaptionOption = 59;
    static constexpr int kCaptionDiagramMode = 60;

    // The controls of one output, a column of the strip under the EQ window.
    struct Strip {
        ImageButton* select = nullptr;
        ImageButton* mirror = nullptr;
        ImageButton* position = nullptr;
        ImageButton* polarity = nullptr;
        ImageButton* mute = nullptr;
        ValueEdit* level_edit = nullptr;
        Fader* level_fader = nullptr;
        ValueEdit* delay = nullptr;
    };
    const Strip& strip(int k) const { return strips_[static_cast<std::size_t>(k)]; }

    // channel_window.cpp: construction, layout, texts
    void create_controls();
    void create_strip(int k);
    ImageButton* make_button(int id, int image, int state, int index);
    ValueEdit* make_edit(int id, int index, int mode, const QString& format, int max);
    Fader* make_fader(int id, int index);
    void layout_controls();
    void layout_strip(int k);
    void restyle();
    void refresh_caption(int item);
    void refresh_accessible_names();

    // channel_window_items.cpp: values in and out
    void send_item(int item);
    int level_value(int k) const;
    void show_level(int k, int level);
    void show_delay(int k, int samples);
    // Delays of outputs 0..3 in milliseconds, as stored (whole samples).
    std::array<double, 4> corner_delays() const;
    void diagram_follows_delays();

    // channel_window_controls.cpp: what each control does
    void on_level_edit(int k);
    void on_level_fader(int k, int value);
    void on_master_edit();
    void on_master_fader(int value);
    void on_function(int j);
    void on_link_button(int j);
    void on_link_master();
    void select_output(int k);
    void highlight(int first, int last);
    void set_unit(int unit);
    void set_diagram_mode(bool on);
    void on_diagram_moved();
    void reset_delays();
    void open_position_menu(int k);
    void assign_position(int k, int code);
    bool step_focus(int step);
    ValueEdit* focus_edit(int index) const;
    bool focusable(int index) const;
    void focus_at(int index);

    link::ParamTable* table_ = nullptr;
    OffscreenImage* background_ = nullptr;
    QObject* main_window_ = nullptr;

    std::array<Strip, kOutputs> strips_{};
    std::array<ImageButton*, kFunctionCount> functions_{};
    std::array<SkinnedLabel*, kLabelCount> labels_{};
    ValueEdit* master_edit_ = nullptr;
    Fader* master_fader_ = nullptr;
    SkinnedComboBox* unit_combo_ = nullptr;
    DelayDiagram* diagram_ = nullptr;
    QMenu* open_menu_ = nullptr;

    SpeakerPositions positions_;
    bool diagram_mode_ = false;
    int unit_ = kUnitMilliseconds;
    int focus_index_ = 0;
    DesignLayout layout_{kDesignWidth, kDesignHeight};
};

}  // namespace qrt::gui
