// ResponseGraph: the all-channel response graph. It draws the current channel's crossover and
// equaliser response on a log-frequency / dB plot, optionally the other channels' curves, and a
// draggable handle per filter element; the user edits by dragging handles and the two Q knobs
// beside a selected band, with Up/Down and with the wheel. It never talks to the device: every
// change goes to the owner as the graph's numbered message (control id, wParam, lParam).
#pragma once

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

#include <array>
#include <vector>

#include "dsp/filter_design.h"
#include "dsp/response_grid.h"

namespace qrt::gui {

class OffscreenImage;

class ResponseGraph : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxChannels = 20;
    static constexpr int kElements = dsp::kElementCount;  // 0 high-pass, 1 low-pass, 2..16 bands
    static constexpr int kHighPass = 0;
    static constexpr int kLowPass = 1;

    // Notification wParam values: (kNotifyBand, band 0..14), (kNotifyHighPass, 0),
    // (kNotifyLowPass, 0), (kNotifyLegend, 0). All are sent synchronously except the legend's,
    // which is posted.
    static constexpr int kNotifyBand = 0;
    static constexpr int kNotifyHighPass = 1;
    static constexpr int kNotifyLowPass = 2;
    static constexpr int kNotifyLegend = 5;

    // Frequency modes: moved frequencies snap to the frequency grid, or round to whole hertz.
    static constexpr int kModeGrid = 0;
    static constexpr int kModeWholeHertz = 1;

    static constexpr int kTop = dsp::ResponseGrid::kDefaultTop;        // tenths of a dB
    static constexpr int kBottom = dsp::ResponseGrid::kDefaultBottom;  // tenths of a dB
    static constexpr int kHandleSize = 24;                             // times the scale

    // Element colours (alpha given full opacity).
    static constexpr std::array<quint32, kElements> kElementColours{
        0xFF0000FF, 0xFFFF0000, 0xFF00BFFF, 0xFF20B2AA, 0xFFF0A200, 0xFFDD4A16,
        0xFFDA2045, 0xFFDB146F, 0xFF971A76, 0xFF47166F, 0xFF004890, 0xFF0080C7,
        0xFF0091A2, 0xFF008F57, 0xFF37AA35, 0xFF128473, 0xFF289A54,
    };

    explicit ResponseGraph(int id, QWidget* parent = nullptr);
    ~ResponseGraph() override;

    int id() const { return id_; }

    // --- Configuration (the owner, once after creating the widget; later calls re-layout) ---
    void set_scale(double s);  // every size is multiplied by s; relayouts
    // Frequency limits in hertz of the high-pass, low-pass and band handles.
    void set_high_pass_range(double low, double high);
    void set_low_pass_range(double low, double high);
    void set_band_range(double low, double high);
    void set_frequency_mode(int mode);
    // ARGB colours: the current channel's curve, the grid lines, the axis and label text.
    void set_colors(quint32 curve, quint32 grid, quint32 text);
    // The background the graph falls back to when its own image is missing (the owner's).
    void set_parent_background(const OffscreenImage* background) { parent_background_ = background; }
    // Legend of n channel boxes (n >= 1; the EQ window uses 6); shown makes room for it.
    void set_legend(int channels, bool shown);

    // --- Owner operations (each marks the channel changed) ---
    // Makes element band + 2 the label element, clamps to the band range, applies the
    // frequency mode, stores it in the current channel and repaints.
    void set_band_frequency(int band, double frequency);
    // Clamps to [kBottom/10, kTop/10] dB, stores it and moves the handle when channel is current.
    void set_band_gain(int channel, int band, double gain);
    // Makes element band + 2 the label element, stores q unchanged in the current channel.
    void set_band_q(int band, double q);
    // which: kHighPass or kLowPass. Clamped to that filter's range, frequency mode applied.
    void set_crossover_frequency(int channel, int which, double frequency);
    // Codes 8..69 except 32..39: odd codes set element 1's type, even element 0's.
    void set_crossover_type(int channel, int code);
    void select_channel(int channel);
    void set_eq_active(bool active);  // clear: the "EQ PASS" banner shows
    void set_band_lock(bool locked);  // bands move only vertically
    void set_q_knobs_visible(bool visible);
    void set_input_enabled(bool enabled);  // the graph ignores the mouse while clear
    void set_channel_shown(int channel, bool shown);
    // Direct access to a channel's element list; call mark_changed after writing it.
    dsp::ElementList& elements(int channel);
    const dsp::ElementList& elements(int channel) const;
    void mark_changed(int channel);
    // Makes element the selected one and the one the value label follows (a read-back
    // that reloads every value must not move the user's selection).
    void select_element(int selected, int label);

    // --- State ---
    int current_channel() const { return current_; }
    int selected_element() const { return selected_; }
    int label_element() const { return label_; }
    int dragged_element() const { return dragged_ - 1; }  // -1 when none
    bool eq_active() const { return eq_active_; }
    bool band_lock() const { return band_lock_; }
    bool q_knobs_visible() const { return q_knobs_visible_; }
    int frequency_mode() const { return frequency_mode_; }
    bool channel_shown(int channel) const;
    bool channel_changed(int channel) const;
    double scale() const { return scale_; }

    // --- Geometry (client pixels) ---
    QRect plot_rect() const;  // left, top, right, bottom as computed; width() = N, height() = H
    int plot_width() const { return n_; }
    int plot_height() const { return h_; }
    int zero_line() const;  // y0
    // Handle position of an element of the current channel: x from the plot's left edge,
    // y from the zero line.
    QPoint handle_offset(int element) const;
    QPoint handle_centre(int element) const;  // client coordinates
    // Where the value label of the label element goes: beside its handle, clear of it and
    // of its neighbours' handles when the plot has room.
    QRect label_rect() const;
    QRect square_at(QPoint centre) const;  // a handle-sized square centred on a point
    bool handle_visible(int element) const;
    // Centre of the left (right = false) or right Q knob beside the selected band.
    QPoint q_knob_centre(bool right) const;
    QRect legend_box(int channel) const;
    // The label element's value text as drawn ("F:45 Q:5.70 G:3.0", "F:OFF", ...).
    QString label_text() const;
    int x_of(double frequency) const;  // from the plot's left edge
    double f_of(double x) const;

    // The current polyline of a channel (client coordinates), as of the last paint.
    const std::vector<QPoint>& polyline(int channel) const;
    // The last composed picture (what the screen shows).
    const QImage& image() const { return composed_; }

    // Recomputes the curves that need it and composes the picture into image(), as a paint
    // does; paintEvent calls it and copies the result. Public for benchmarks and tests.
    void compose();

signals:
    // Every notification, also delivered to the nearest ControlParent: (id, wParam, lParam).
    void notify(int id, int wparam, int lparam);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Channel {
        dsp::ElementList elements = dsp::new_element_list();
        bool changed = true;
        bool shown = false;
        std::vector<QPoint> polyline;
    };

    bool event(QEvent* e) override;  // claims Up/Down before shortcuts see them

    void layout();
    void layout_legend();
    void draw_grid(QPainter& p);
    void draw_curves(QPainter& p);
    void stroke_curve(QPainter& p, const std::vector<QPoint>& line);
    void draw_banner(QPainter& p);
    void draw_q_knobs(QPainter& p);
    void draw_handles(QPainter& p);
    void draw_label(QPainter& p);
    void draw_legend(QPainter& p);
    void rebuild_polyline(Channel& channel, int count);
    void rebuild_smooth_curve(int count);
    void stroke_smooth_curve(QPainter& p);
    void build_background();
    void build_sprites();
    void update_curves();
    void update_curve(int channel);
    void notify_parent(int wparam, int lparam);
    void post_legend_notice();
    void reposition_handles();
    double apply_frequency_mode(double frequency) const;
    int q_index_from_left(int x) const;
    int q_index_from_right(int x) const;
    void drag_to(QPoint at);
    void key_step(int key);
    void step_band_gain(int direction);  // a key press or wheel message on the selected band
    bool is_band(int element) const { return element >= dsp::kFirstBandElement && element < kElements; }
    static bool valid_channel(int channel) { return channel >= 0 && channel < kMaxChannels; }
    void touch(int channel);  // marks changed and schedules a repaint, without moving handles
    int handle_size() const;
    int plot_right() const { return plot_.left() + n_; }
    int plot_bottom() const { return plot_.top() + h_; }
    double pixels_per_tenth() const;  // H / (T - B)
    int gain_offset(double gain) const;
    double gain_of_offset(int y) const;
    int crossover_offset() const;  // 10 dB below the zero line
    int knob_distance() const;
    int element_at(QPoint at) const;  // first visible handle under a client point, -1 when none
    int legend_at(QPoint at) const;
    int knob_at(QPoint at) const;     // 0 left, 1 right, -1 none
    void press_at(QPoint at);
    void release_at(QPoint at);
    void set_knob_q(int x, bool right);
    void notify_element(int element);
    dsp::FilterElement& current_element(int element);

    int id_;
    double scale_ = 1.0;
    double hp_min_ = 19.0, hp_max_ = 20000.0;
    double lp_min_ = 19.0, lp_max_ = 20000.0;
    double band_min_ = 19.7, band_max_ = 20000.0;
    int frequency_mode_ = kModeGrid;
    quint32 curve_colour_ = 0xC8FF00FF;
    quint32 grid_colour_ = 0xFF3C3C3C;
    quint32 text_colour_ = 0xF0F0F0F0;
    int legend_channels_ = 6;
    bool legend_shown_ = true;
    const OffscreenImage* parent_background_ = nullptr;

    std::array<Channel, kMaxChannels> channels_;
    dsp::ElementList scratch_ = dsp::new_element_list();  // what an invalid channel index writes to
    int current_ = 0;
    std::array<QPoint, kElements> handles_{};  // x from plot left, y from zero line
    std::array<bool, kElements> handle_visible_{};

    bool input_enabled_ = true;
    bool band_lock_ = false;
    bool q_knobs_visible_ = true;
    bool eq_active_ = true;
    int selected_ = 0;
    int label_ = 0;
    int dragged_ = 0;  // element + 1, 0 when none
    bool left_knob_pressed_ = false;
    bool right_knob_pressed_ = false;
    int knob_press_x_ = 0;  // cursor x at the knob press; until it changes, Q is left alone

    // Geometry of the last layout.
    QRect plot_;  // left/top/right/bottom as the layout computed them
    int n_ = 1;
    int h_ = 0;
    std::vector<QRect> legend_boxes_;
    dsp::ResponseGrid grid_;
    std::vector<double> curve_values_;

    QFont axis_font_;     // dB and frequency labels
    QFont caption_font_;  // handle captions and the value text
    QFont legend_font_;
    QImage background_;  // grid and labels over the stretched background, drawn per layout
    QImage handle_sheet_;
    QImage knob_sheet_;
    QImage banner_;
    QImage composed_;
    QImage curve_layer_;            // translucent curves are drawn opaque here, then blended once
    std::vector<QPoint> segments_;  // a polyline as line pairs, reused between paints
    std::vector<QPointF> smooth_curve_;    // the current output's curve at sub-pixel heights
    std::vector<QLineF> smooth_segments_;  // reused between paints
};

}  // namespace qrt::gui
