// The response graph's state: configuration, the owner's operations, geometry and layout.
#include "gui/controls/response_graph.h"

#include "dsp/grids.h"
#include "gui/controls/control_notify.h"

#include <QMetaObject>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace qrt::gui {

namespace {

// kF0 and kF1 are the frequencies at the plot's left and right edges: x_of maps kF0 to 0 and kF1
// to the plot width N, logarithmically in between.
constexpr double kF0 = dsp::ResponseGrid::kF0;
constexpr double kF1 = dsp::ResponseGrid::kF1;

// Far enough off the plot that nothing is drawn or hit there, near enough that sums of
// handle positions stay well inside int.
constexpr double kOffPlot = 1.0e5;

// Truncates toward zero after clamping to plus or minus kOffPlot, so a huge or non-finite pixel
// value never overflows the int cast; for example -2.7 gives -2.
int trunc_int(double v)
{
    // Positive infinity goes to +kOffPlot; negative infinity and NaN (for which v > 0 is false) go
    // to -kOffPlot.
    if (!std::isfinite(v)) return v > 0 ? static_cast<int>(kOffPlot) : -static_cast<int>(kOffPlot);
    return static_cast<int>(std::clamp(v, -kOffPlot, kOffPlot));
}

}  // namespace

// The widget may have no size yet, so this first layout can give a zero-sized plot; resizeEvent
// lays out again once the size is known.
ResponseGraph::ResponseGraph(int id, QWidget* parent) : QWidget(parent), id_(id)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // hovering a handle shows its values
    // Every handle starts visible; layout fills the array again on each pass.
    handle_visible_.fill(true);
    layout();
}

ResponseGraph::~ResponseGraph() = default;

// --- Configuration ---

void ResponseGraph::set_scale(double s)
{
    // NaN, infinite, zero and negative scales are ignored, and the previous scale and layout stay.
    if (!std::isfinite(s) || s <= 0.0) return;
    scale_ = s;
    layout();
}

void ResponseGraph::set_high_pass_range(double low, double high)
{
    // Reversed bounds are swapped. Nothing is re-clamped here: the range only limits later drags
    // and owner calls.
    hp_min_ = std::min(low, high);
    hp_max_ = std::max(low, high);
}

void ResponseGraph::set_low_pass_range(double low, double high)
{
    lp_min_ = std::min(low, high);
    lp_max_ = std::max(low, high);
}

void ResponseGraph::set_band_range(double low, double high)
{
    band_min_ = std::min(low, high);
    band_max_ = std::max(low, high);
}

void ResponseGraph::set_frequency_mode(int mode)
{
    // An unknown mode is ignored, but the graph still repaints.
    if (mode == kModeGrid || mode == kModeWholeHertz) frequency_mode_ = mode;
    update();
}

void ResponseGraph::set_colors(quint32 curve, quint32 grid, quint32 text)
{
    curve_colour_ = curve;
    grid_colour_ = grid;
    text_colour_ = text;
    // The grid and label colours are baked into the background image, so it is rebuilt before the
    // repaint.
    build_background();
    update();
}

void ResponseGraph::set_legend(int channels, bool shown)
{
    // The legend has 1 to kMaxChannels boxes; 0 becomes 1 and 25 becomes 20.
    legend_channels_ = std::clamp(channels, 1, kMaxChannels);
    legend_shown_ = shown;
    layout();
}

// --- Owner operations ---

void ResponseGraph::set_band_frequency(int band, double frequency)
{
    // NaN is rejected here because std::clamp would let it through. An infinite frequency is
    // clamped to the band range.
    if (band < 0 || band >= dsp::kBandCount || std::isnan(frequency)) return;
    const int e = band + dsp::kFirstBandElement;
    // The value label follows the changed band, while the selection stays where it is.
    label_ = e;
    // The value is snapped or rounded before it is clamped, so the stored frequency never leaves
    // [band_min_, band_max_].
    const double f = std::clamp(apply_frequency_mode(frequency), band_min_, band_max_);
    current_element(e).frequency = f;
    // Only x moves: the handle's height still comes from the band's gain.
    handles_[static_cast<std::size_t>(e)].setX(x_of(f));
    touch(current_);
}

void ResponseGraph::set_band_gain(int channel, int band, double gain)
{
    if (band < 0 || band >= dsp::kBandCount || !valid_channel(channel)) return;
    if (std::isnan(gain)) return;
    const int e = band + dsp::kFirstBandElement;
    // kTop and kBottom are in tenths of a dB, so dividing by 10 gives the limits in dB.
    const double g = std::clamp(gain, kBottom / 10.0, kTop / 10.0);
    channels_[static_cast<std::size_t>(channel)].elements[static_cast<std::size_t>(e)].gain = g;
    // Other channels keep only the stored gain; their handles are placed when select_channel
    // repositions them.
    if (channel == current_) handles_[static_cast<std::size_t>(e)].setY(gain_offset(g));
    touch(channel);
}

void ResponseGraph::set_band_q(int band, double q)
{
    if (band < 0 || band >= dsp::kBandCount) return;
    const int e = band + dsp::kFirstBandElement;
    label_ = e;
    // Q is stored unclamped and moves no handle; knob_distance reads it when the knobs are placed.
    current_element(e).q = q;
    touch(current_);
}

void ResponseGraph::set_crossover_frequency(int channel, int which, double frequency)
{
    if (!valid_channel(channel) || (which != kHighPass && which != kLowPass)) return;
    if (std::isnan(frequency)) return;
    const bool high = which == kHighPass;
    // Rounded first, then limited, as a drag does: a crossover at the bottom of its range
    // stays there (19.7 Hz, off) instead of rounding up into an active filter.
    const double f = std::clamp(apply_frequency_mode(frequency), high ? hp_min_ : lp_min_, high ? hp_max_ : lp_max_);
    channels_[static_cast<std::size_t>(channel)].elements[static_cast<std::size_t>(which)].frequency = f;
    if (channel == current_) handles_[static_cast<std::size_t>(which)].setX(x_of(f));
    touch(channel);
}

void ResponseGraph::set_crossover_type(int channel, int code)
{
    // Accepted codes are 8..31 and 40..69.
    if (!valid_channel(channel) || code < 8 || code > 69 || (code >= 32 && code <= 39)) return;
    // Parity picks the filter: code 9 goes to the low-pass element, code 10 to the high-pass
    // element.
    const int which = (code % 2 != 0) ? kLowPass : kHighPass;
    channels_[static_cast<std::size_t>(channel)].elements[static_cast<std::size_t>(which)].type = code;
    // During a drag, the user's selection and label are left alone; otherwise the retyped
    // crossover becomes both.
    if (dragged_ == 0) {
        selected_ = which;
        label_ = which;
        touch(current_);
    }
    touch(channel);
}

void ResponseGraph::select_element(int selected, int label)
{
    // Both indices must be valid, or nothing changes.
    if (selected < 0 || selected >= kElements || label < 0 || label >= kElements) return;
    selected_ = selected;
    label_ = label;
    touch(current_);
}

void ResponseGraph::select_channel(int channel)
{
    if (!valid_channel(channel)) return;
    current_ = channel;
    // Gains are clamped when a channel becomes current, so every handle of the new channel lies
    // within the plot's dB range.
    for (auto& e : channels_[static_cast<std::size_t>(channel)].elements)
        e.gain = std::clamp(e.gain, kBottom / 10.0, kTop / 10.0);
    reposition_handles();
    touch(channel);
}

void ResponseGraph::set_eq_active(bool active)
{
    eq_active_ = active;
    update();
}

void ResponseGraph::set_band_lock(bool locked) { band_lock_ = locked; }

void ResponseGraph::set_q_knobs_visible(bool visible)
{
    q_knobs_visible_ = visible;
    // Hiding the knobs also ends any knob press, so a later mouse move cannot change Q.
    if (!visible) left_knob_pressed_ = right_knob_pressed_ = false;
    update();
}

void ResponseGraph::set_input_enabled(bool enabled) { input_enabled_ = enabled; }

void ResponseGraph::set_channel_shown(int channel, bool shown)
{
    if (!valid_channel(channel)) return;
    channels_[static_cast<std::size_t>(channel)].shown = shown;
    touch(channel);
}

dsp::ElementList& ResponseGraph::elements(int channel)
{
    // An invalid channel gets the scratch list, so a write through it reaches no channel.
    return valid_channel(channel) ? channels_[static_cast<std::size_t>(channel)].elements : scratch_;
}

const dsp::ElementList& ResponseGraph::elements(int channel) const
{
    // The const overload returns a fresh shared default list for an invalid channel.
    static const dsp::ElementList empty = dsp::new_element_list();
    return valid_channel(channel) ? channels_[static_cast<std::size_t>(channel)].elements : empty;
}

void ResponseGraph::mark_changed(int channel)
{
    if (!valid_channel(channel)) return;
    // The owner may have written the current channel's values directly: its handles follow,
    // except while the user is dragging one (the drag owns that handle's position).
    if (channel == current_ && dragged_ == 0) reposition_handles();
    touch(channel);
}

void ResponseGraph::touch(int channel)
{
    // Even for an invalid channel the widget repaints.
    if (valid_channel(channel)) channels_[static_cast<std::size_t>(channel)].changed = true;
    update();
}

dsp::FilterElement& ResponseGraph::current_element(int element)
{
    // Out-of-range element indices are clamped to the nearest end: -1 gives the high-pass element
    // and kElements gives the last band.
    return channels_[static_cast<std::size_t>(current_)].elements[static_cast<std::size_t>(std::clamp(element, 0, kElements - 1))];
}

// --- State readers ---

bool ResponseGraph::channel_shown(int channel) const
{
    return valid_channel(channel) && channels_[static_cast<std::size_t>(channel)].shown;
}

bool ResponseGraph::channel_changed(int channel) const
{
    return valid_channel(channel) && channels_[static_cast<std::size_t>(channel)].changed;
}

const std::vector<QPoint>& ResponseGraph::polyline(int channel) const
{
    static const std::vector<QPoint> none;
    return valid_channel(channel) ? channels_[static_cast<std::size_t>(channel)].polyline : none;
}

// --- Geometry ---

QRect ResponseGraph::plot_rect() const { return plot_; }

int ResponseGraph::zero_line() const
{
    // The zero line lies kTop / (kTop - kBottom) of the plot height below the plot's top, using
    // integer division. For example, if kTop were 150 and kBottom -150, H = 300 would put it 150
    // px down.
    return plot_.top() + (kTop == kBottom ? 0 : std::abs(kTop) * h_ / (kTop - kBottom));
}

// For example, scale 1.5 gives 36 px handles.
int ResponseGraph::handle_size() const { return trunc_int(kHandleSize * scale_); }

double ResponseGraph::pixels_per_tenth() const
{
    return kTop == kBottom ? 0.0 : static_cast<double>(h_) / (kTop - kBottom);
}

// dB times 10 gives tenths, and tenths times pixels per tenth gives pixels. The result is negated
// because screen y grows downward. With 1 px per tenth, +3 dB gives -30.
int ResponseGraph::gain_offset(double gain) const { return -trunc_int(pixels_per_tenth() * gain * 10.0); }

double ResponseGraph::gain_of_offset(int y) const
{
    // H - 1 so that a handle at the plot's edge reaches the full range despite truncation.
    if (h_ <= 1) return 0.0;
    // An offset of -(H - 1) maps to kTop - kBottom tenths before the clamp limits it to kTop.
    const double tenths = -static_cast<double>(y) * (kTop - kBottom) / (h_ - 1);
    return std::clamp(tenths, static_cast<double>(kBottom), static_cast<double>(kTop)) / 10.0;
}

// Positive, so both crossover handles sit 100 tenths (10 dB) below the zero line.
int ResponseGraph::crossover_offset() const { return trunc_int(pixels_per_tenth() * 100.0); }

int ResponseGraph::x_of(double frequency) const
{
    // A zero, negative or NaN frequency is placed far off to the left, where it is neither drawn
    // nor hit.
    if (!(frequency > 0.0)) return -static_cast<int>(kOffPlot);
    // kF0 gives 0 and kF1 gives N; the geometric mean of the two gives N / 2.
    return trunc_int(std::log10(frequency / kF0) / std::log10(kF1 / kF0) * n_);
}

double ResponseGraph::f_of(double x) const
{
    // A zero-width plot returns kF0 and avoids dividing by zero.
    if (n_ <= 0) return kF0;
    return kF0 * std::pow(10.0, x / n_ * std::log10(kF1 / kF0));
}

QPoint ResponseGraph::handle_offset(int element) const
{
    if (element < 0 || element >= kElements) return {};
    return handles_[static_cast<std::size_t>(element)];
}

QPoint ResponseGraph::handle_centre(int element) const
{
    const QPoint o = handle_offset(element);
    return {plot_.left() + o.x(), zero_line() + o.y()};
}

bool ResponseGraph::handle_visible(int element) const
{
    return element >= 0 && element < kElements && handle_visible_[static_cast<std::size_t>(element)];
}

int ResponseGraph::knob_distance() const
{
    // The knobs stand further out for a broad band (low Q), closer in for a narrow one.
    const auto& list = channels_[static_cast<std::size_t>(current_)].elements;
    // Q is truncated to an integer before the table is searched.
    const double q = std::trunc(list[static_cast<std::size_t>(std::clamp(selected_, 0, kElements - 1))].q);
    int i = 1;
    while (i <= 100 && dsp::kQTable[static_cast<std::size_t>(i)] < q) ++i;
    const int idx = i - 1;
    // Distance = 100 - idx * 100/101 + 24 * scale: idx 0 (broadest) gives 100 + 24s and idx 100
    // gives about 1 + 24s. q_index_from_left and q_index_from_right invert this.
    return trunc_int(100.0 - idx * 0.9900990099009901 + kHandleSize * scale_);
}

QPoint ResponseGraph::q_knob_centre(bool right) const
{
    const QPoint c = handle_centre(selected_);
    const int l = knob_distance();
    return {c.x() + (right ? l : -l), c.y()};
}

QRect ResponseGraph::legend_box(int channel) const
{
    if (channel < 0 || channel >= static_cast<int>(legend_boxes_.size())) return {};
    return legend_boxes_[static_cast<std::size_t>(channel)];
}

double ResponseGraph::apply_frequency_mode(double frequency) const
{
    // Whole-hertz mode rounds halves up, so 19.5 Hz becomes 20 Hz.
    if (frequency_mode_ == kModeWholeHertz) return std::trunc(frequency + 0.5);
    return dsp::snap_to_grid(frequency);
}

// --- Layout ---

void ResponseGraph::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layout();
}

void ResponseGraph::layout()
{
    const int w = width();
    const int h = height();
    const int left = trunc_int(30 * scale_);
    const int top = trunc_int(10 * scale_);
    // The right margin is wider while the legend is shown. At width 800 and scale 1, right is 740
    // and N = 710.
    const int right = w - trunc_int((legend_shown_ ? 60 : 16) * scale_);
    const int bottom = h - trunc_int(18 * scale_);
    const int old_h = h_;
    n_ = std::max(0, right - left);
    h_ = std::max(0, bottom - top);
    plot_ = QRect(left, top, n_, h_);
    // The grid gets N + kExtraPoints sample points, and curve_values_ is sized to match.
    grid_.set_geometry(n_, h_, kTop, kBottom, n_ + dsp::ResponseGrid::kExtraPoints);
    curve_values_.assign(static_cast<std::size_t>(n_ + dsp::ResponseGrid::kExtraPoints), 0.0);

    const auto& list = channels_[static_cast<std::size_t>(current_)].elements;
    for (int e = 0; e < kElements; ++e) {
        QPoint& hp = handles_[static_cast<std::size_t>(e)];
        hp.setX(x_of(list[static_cast<std::size_t>(e)].frequency));
        // Heights come from the stored gains: scaling the old heights would lose a little to
        // truncation at every resize and everything after a collapse to zero height. Only a
        // handle under the cursor keeps its own height, scaled.
        const bool held = dragged_ == e + 1 && old_h > 0;
        hp.setY(held ? trunc_int(static_cast<double>(hp.y()) * h_ / old_h)
                     : gain_offset(list[static_cast<std::size_t>(e)].gain));
    }
    // Crossover heights are fixed whatever their stored gains, which layout has just used.
    handles_[kHighPass].setY(crossover_offset());
    handles_[kLowPass].setY(crossover_offset());
    handle_visible_.fill(true);

    for (auto& c : channels_) {
        // Capacity for the width plus 20 points; every channel is marked changed so its curve is
        // recomputed for the new geometry.
        c.polyline.reserve(static_cast<std::size_t>(std::max(0, w) + 20));
        c.changed = true;
    }
    layout_legend();
    // The background and sprites depend on the new plot and scale, so they are built only after
    // the geometry is set.
    build_background();
    build_sprites();
    update();
}

void ResponseGraph::layout_legend()
{
    const int n = legend_channels_;
    // The boxes spread evenly down the right margin, whatever the height.
    const double spare = height() - 16 * scale_ * n - plot_.top();
    const double step = 16 * scale_ + (n > 1 ? spare / (n - 1) : 0.0);
    legend_boxes_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int top = trunc_int(i * step) + plot_.top() / 2;
        // Each box starts 12 px right of the plot and is 40 by 15 px, times the scale.
        const int left = trunc_int(plot_right() + 12 * scale_);
        const int bottom = trunc_int(top + 15 * scale_);
        const int right = trunc_int(left + 40 * scale_);
        legend_boxes_[static_cast<std::size_t>(i)] = QRect(left, top, right - left, bottom - top);
    }
}

void ResponseGraph::reposition_handles()
{
    const auto& list = channels_[static_cast<std::size_t>(current_)].elements;
    for (int e = 0; e < kElements; ++e) {
        const auto& el = list[static_cast<std::size_t>(e)];
        // Both coordinates come from the stored values, which is why mark_changed skips this
        // during a drag.
        handles_[static_cast<std::size_t>(e)] = QPoint(x_of(el.frequency), gain_offset(el.gain));
    }
}

// --- Notifications ---

void ResponseGraph::notify_parent(int wparam, int lparam)
{
    // The same (id, wParam, lParam) triple goes first to send_to_parent and then out through the
    // notify signal.
    send_to_parent(this, id_, wparam, lparam);
    emit notify(id_, wparam, lparam);
}

void ResponseGraph::notify_element(int element)
{
    if (element == kHighPass) notify_parent(kNotifyHighPass, 0);
    else if (element == kLowPass) notify_parent(kNotifyLowPass, 0);
    else if (is_band(element)) notify_parent(kNotifyBand, element - dsp::kFirstBandElement);
}

void ResponseGraph::post_legend_notice()
{
    // Posted: the owner may rebuild the legend's state in its handler, which must not run
    // inside this control's mouse handler.
    const int id = id_;
    QMetaObject::invokeMethod(this, [this, id] {
        send_to_parent(this, id, kNotifyLegend, 0);
        emit notify(id, kNotifyLegend, 0);
    }, Qt::QueuedConnection);
}

}  // namespace qrt::gui
