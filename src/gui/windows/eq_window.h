// EqWindow: the EQ window. For one output channel at a time it edits the 15-band equaliser,
// the crossover high-pass and low-pass filters and the output limiter, around the
// all-channel response graph. Every change is shown on the graph at once and handed to the
// main window as message 22524 (channel, item); the main window asks item_value for the
// encoded value, stores it in the parameter table and mirrors it to linked channels.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

#include "dsp/filter_design.h"
#include "gui/app/main_window_routing.h"
#include "gui/controls/control_notify.h"
#include "gui/controls/design_layout.h"
#include "link/channel_slots.h"
#include "link/item_codes.h"

namespace qrt::link {
class ParamTable;
}

namespace qrt::gui {

class ResponseGraph;
class SkinnedComboBox;
class SkinnedLabel;
class Fader;
class ImageButton;
class OffscreenImage;
class ValueEdit;

class EqWindow : public QWidget, public ControlParent, public EmbeddedWindow {
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 936;   // the main window's EQ rectangle, 264..1200
    static constexpr int kDesignHeight = 511;  // 63..574
    static constexpr int kBands = dsp::kBandCount;

    // Control ids (k = band 0..14).
    static constexpr int kGraph = 6024;
    static constexpr int kBandLabel = 7024;      // + k
    static constexpr int kFrequencyEdit = 8024;  // + k
    static constexpr int kQEdit = 9024;          // + k
    static constexpr int kGainEdit = 10024;      // + k
    static constexpr int kFader = 11024;         // + k
    static constexpr int kResetButton = 13024;
    static constexpr int kPassButton = 13025;
    static constexpr int kModeButton = 13026;
    static constexpr int kBandPassButton = 14024;  // + k
    static constexpr int kHighPassEdit = 16024;
    static constexpr int kLowPassEdit = 16025;
    static constexpr int kLimiterLevelEdit = 16026;
    static constexpr int kReleaseEdit = 16027;
    static constexpr int kHighPassFamily = 16124;
    static constexpr int kHighPassSlope = 16125;
    static constexpr int kLowPassFamily = 16126;
    static constexpr int kLowPassSlope = 16127;
    static constexpr int kAttackCombo = 16128;

    static constexpr double kDefaultQ = 5.7;
    static constexpr const auto& kResetFrequencies = link::kDefaultBandCentresHz;  // the default band centres
    static constexpr std::array<int, 6> kAttackValues{2, 4, 6, 8, 16, 32};
    static constexpr quint32 kRowHighlight = 0xFF00FF00;
    static constexpr quint32 kRowNormal = 0xFFF0F0F0;

    // Asks a yes/no question (text, caption); true for Yes.
    using Asker = std::function<bool(const QString& text, const QString& caption)>;

    explicit EqWindow(QWidget* parent = nullptr);
    ~EqWindow() override;

    // The table the window reads, the background its skinned controls draw over (the main
    // window's), and where message 22524 and 22724 go. Before the first show.
    void attach(link::ParamTable& table, OffscreenImage* background, QObject* main_window);
    // How the reset question is asked; a message box by default.
    void set_asker(Asker asker) { asker_ = std::move(asker); }

    // Makes channel (0..5; larger values are ignored) current and reads it from the table.
    void select_eq_channel(int channel);
    // A device value of the current channel for item: decoded into the controls and graph.
    void apply_device_value(int item, int raw);

    // EmbeddedWindow
    int item_value(int item) override;
    void refresh_control(int item) override;
    void relabel() override;
    void show_channel(int channel) override { select_eq_channel(channel); }
    void channel_slot_changed(int slot) override;
    void take_focus(int direction) override;

    // ControlParent: every child reports here with its own id as the message number.
    void on_control(int id, int wparam, int lparam) override;

    int current_channel() const { return channel_; }
    bool graphic_mode() const;
    int remembered_item() const { return focus_item_; }
    double gain_backup(int band) const { return backup_[static_cast<std::size_t>(band)]; }

    ResponseGraph* graph() const { return graph_; }
    ValueEdit* frequency_edit(int k) const { return band(k).frequency; }
    ValueEdit* q_edit(int k) const { return band(k).q; }
    ValueEdit* gain_edit(int k) const { return band(k).gain; }
    Fader* fader(int k) const { return band(k).fader; }
    SkinnedLabel* band_label(int k) const { return band(k).label; }
    ImageButton* band_pass_button(int k) const { return band(k).pass; }
    ImageButton* button(int id) const;
    ValueEdit* side_edit(int id) const;
    SkinnedComboBox* combo(int id) const;
    // The control that edits item (an edit or a combo); nullptr for others.
    QWidget* item_control(int item) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct BandRow {
        SkinnedLabel* label = nullptr;
        ValueEdit* frequency = nullptr;
        ValueEdit* q = nullptr;
        ValueEdit* gain = nullptr;
        Fader* fader = nullptr;
        ImageButton* pass = nullptr;
    };
    const BandRow& band(int k) const { return bands_[static_cast<std::size_t>(k)]; }

    // eq_window.cpp: construction, layout, language
    void create_controls();
    void configure_graph();
    void layout_controls();
    void restyle_captions();
    ValueEdit* make_edit(int id, int index, int mode, const QString& format, int divisor, int min, int max);
    SkinnedLabel* make_caption(int id, float size, int flags);
    ImageButton* make_button(int id, int image, int state);
    SkinnedComboBox* make_combo(int id);
    void fill_combos();

    // eq_window_items.cpp: values in and out
    void send_item(int item);
    void load_graph_channels();
    void show_band(int k, double frequency, double q, double gain);
    void show_gain(int k, double gain);
    void apply_type(int item, int code);
    void refresh_pass_state();
    int crossover_type_code(bool low_pass) const;

    // eq_window_edits.cpp: what each control's change does
    void on_frequency_edit(int k);
    bool step_band_frequency(QObject* watched, QEvent* e);
    void on_q_edit(int k);
    void on_gain_edit(int k);
    void on_fader(int k, int value);
    void on_band_pass(int k);
    void on_pass_all();
    void on_reset();
    void on_mode();
    void on_graph(int wparam, int lparam);
    void on_side_control(int id);
    void highlight_row(int k);
    float band_label_size() const { return layout_.font(11); }
    void remember(int item);
    bool step_focus(int step);
    bool item_focusable(int item) const;
    void focus_item(int item);

    link::ParamTable* table_ = nullptr;
    OffscreenImage* background_ = nullptr;
    QObject* main_window_ = nullptr;
    Asker asker_;

    ResponseGraph* graph_ = nullptr;
    std::array<BandRow, kBands> bands_{};
    std::array<SkinnedLabel*, 4> row_captions_{};
    std::array<SkinnedLabel*, 12> side_captions_{};
    ImageButton* reset_ = nullptr;
    ImageButton* pass_all_ = nullptr;
    ImageButton* mode_ = nullptr;
    ValueEdit* high_pass_ = nullptr;
    ValueEdit* low_pass_ = nullptr;
    ValueEdit* limiter_level_ = nullptr;
    ValueEdit* release_ = nullptr;
    SkinnedComboBox* hp_family_ = nullptr;
    SkinnedComboBox* hp_slope_ = nullptr;
    SkinnedComboBox* lp_family_ = nullptr;
    SkinnedComboBox* lp_slope_ = nullptr;
    SkinnedComboBox* attack_ = nullptr;

    std::array<double, kBands> backup_{};
    int channel_ = 0;
    int focus_item_ = 0;
    int highlighted_ = -1;
    int wheel_rest_ = 0;  // wheel angle not yet turned into a frequency step
    DesignLayout layout_{kDesignWidth, kDesignHeight};
};

}  // namespace qrt::gui
