// The response graph's input: handle and Q-knob drags, the legend, Up/Down keys and the wheel.
#include "gui/controls/response_graph.h"

#include "dsp/grids.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qrt::gui {

namespace {

constexpr double kGainStep = 0.1;  // dB per key press or wheel message

bool is_step_key(const QKeyEvent* e) { return e->key() == Qt::Key_Up || e->key() == Qt::Key_Down; }

}  // namespace

// --- Hit tests ---

QRect ResponseGraph::square_at(QPoint centre) const
{
    const int hs = std::max(1, handle_size());
    return {centre.x() - hs / 2, centre.y() - hs / 2, hs, hs};
}

int ResponseGraph::element_at(QPoint at) const
{
    for (int e = 0; e < kElements; ++e)
        if (handle_visible(e) && square_at(handle_centre(e)).contains(at)) return e;
    return -1;
}

int ResponseGraph::legend_at(QPoint at) const
{
    if (!legend_shown_) return -1;
    for (int i = 0; i < static_cast<int>(legend_boxes_.size()); ++i)
        if (legend_boxes_[static_cast<std::size_t>(i)].contains(at)) return i;
    return -1;
}

int ResponseGraph::knob_at(QPoint at) const
{
    // Hidden knobs are not there to be pressed.
    if (!is_band(selected_) || !handle_visible(selected_) || !q_knobs_visible_) return -1;
    if (square_at(q_knob_centre(false)).contains(at)) return 0;
    if (square_at(q_knob_centre(true)).contains(at)) return 1;
    return -1;
}

// --- Q knobs ---

// Both knobs measure the cursor from the band's handle in plot coordinates; dragging a knob
// away from the handle widens the band (lower Q), towards it narrows it.
// The Q index whose knob is drawn at x: the inverse of the knob spacing, l = 100 - 0.99 idx
// + 24s from the handle, in plot coordinates on both sides, so a knob follows the mouse
// without a jump when the drag begins.
int ResponseGraph::q_index_from_left(int x) const
{
    const int hx = handle_offset(selected_).x();
    const double distance = hx - (x - plot_.left()) - handle_size();
    return std::clamp(static_cast<int>(std::trunc(101.0 - distance * 1.01)), 0, dsp::kQTableSize - 1);
}

int ResponseGraph::q_index_from_right(int x) const
{
    const int hx = handle_offset(selected_).x();
    const double distance = (x - plot_.left()) - hx - handle_size();
    return std::clamp(static_cast<int>(std::trunc(101.0 - distance * 1.01)), 0, dsp::kQTableSize - 1);
}

void ResponseGraph::set_knob_q(int x, bool right)
{
    // A knob pressed and released (or jiggled vertically) without horizontal motion must not
    // change Q: the knob is drawn away from where the formula would put the current Q.
    if (x == knob_press_x_ || !is_band(selected_)) return;
    const int index = right ? q_index_from_right(x) : q_index_from_left(x);
    current_element(selected_).q = dsp::kQTable[static_cast<std::size_t>(index)];
}

// --- Mouse ---

void ResponseGraph::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) press_at(e->position().toPoint());
    e->accept();
}

void ResponseGraph::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) press_at(e->position().toPoint());
    e->accept();
}

void ResponseGraph::press_at(QPoint at)
{
    if (!input_enabled_) return;
    setFocus(Qt::MouseFocusReason);
    const int knob = knob_at(at);
    if (knob >= 0) {
        (knob == 0 ? left_knob_pressed_ : right_knob_pressed_) = true;
        knob_press_x_ = at.x();
        setCursor(Qt::PointingHandCursor);
        update();
        return;
    }
    const int element = element_at(at);
    if (element >= 0) {
        selected_ = element;
        label_ = element;
        dragged_ = element + 1;
        setCursor(Qt::PointingHandCursor);
        notify_element(element);
        touch(current_);
        return;
    }
    const int box = legend_at(at);
    if (box >= 0 && box != current_) {
        Channel& ch = channels_[static_cast<std::size_t>(box)];
        ch.shown = !ch.shown;
        post_legend_notice();
        touch(box);
    }
}

void ResponseGraph::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    if (!input_enabled_) return;
    const QPoint at = e->position().toPoint();
    if (dragged_ != 0) {
        drag_to(at);
        return;
    }
    if (left_knob_pressed_ || right_knob_pressed_) {
        set_knob_q(at.x(), right_knob_pressed_);
        label_ = selected_;
        touch(current_);
        repaint();
        notify_element(selected_);
        return;
    }
    const int element = element_at(at);
    if (element >= 0 && element != label_) {
        label_ = element;
        update();
    }
    setCursor(element >= 0 || legend_at(at) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ResponseGraph::drag_to(QPoint at)
{
    const int e = dragged_ - 1;
    if (e < 0 || e >= kElements) return;
    dsp::FilterElement& el = current_element(e);
    QPoint& handle = handles_[static_cast<std::size_t>(e)];
    const int x = at.x() - plot_.left();
    const int y = std::clamp(at.y(), plot_.top(), std::max(plot_.top(), plot_bottom())) - zero_line();
    if (is_band(e) && band_lock_) {
        handle.setY(y);
    } else if (is_band(e)) {
        handle = QPoint(std::clamp(x, x_of(band_min_), x_of(band_max_)), y);
        el.frequency = std::clamp(apply_frequency_mode(f_of(x)), band_min_, band_max_);
    } else {
        const bool high = e == kHighPass;
        const double lo = high ? hp_min_ : lp_min_, hi = high ? hp_max_ : lp_max_;
        // A crossover has no gain to drag: its handle stays at its fixed height.
        handle = QPoint(std::clamp(x, x_of(lo), x_of(hi)), crossover_offset());
        el.frequency = std::clamp(apply_frequency_mode(f_of(x)), lo, hi);
    }
    el.gain = gain_of_offset(handle.y());
    touch(current_);
    notify_element(e);
    repaint();
}

void ResponseGraph::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() == Qt::LeftButton) release_at(e->position().toPoint());
}

void ResponseGraph::release_at(QPoint at)
{
    const bool knob = left_knob_pressed_ || right_knob_pressed_;
    if (knob && input_enabled_) {
        set_knob_q(at.x(), right_knob_pressed_);
        touch(current_);
        notify_element(selected_);
    }
    left_knob_pressed_ = right_knob_pressed_ = false;
    if (dragged_ != 0) {
        // The handle settles where its stored (rounded or snapped) frequency lies.
        const int e = dragged_ - 1;
        dragged_ = 0;
        handles_[static_cast<std::size_t>(e)].setX(x_of(current_element(e).frequency));
    }
    update();
}

// --- Keys and wheel ---

bool ResponseGraph::event(QEvent* e)
{
    // Up/Down belong to the graph while it has the focus, whatever shortcuts the window has.
    if (e->type() == QEvent::ShortcutOverride && is_step_key(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void ResponseGraph::keyPressEvent(QKeyEvent* e)
{
    if (!is_step_key(e)) {
        QWidget::keyPressEvent(e);
        return;
    }
    key_step(e->key());
    e->accept();
}

void ResponseGraph::key_step(int key)
{
    const bool up = key == Qt::Key_Up;
    if (is_band(selected_)) {
        step_band_gain(up ? 1 : -1);
        return;
    }
    if (selected_ != kHighPass && selected_ != kLowPass) return;
    dsp::FilterElement& el = current_element(selected_);
    // Crossovers step through the device's frequency table in either frequency mode.
    const int i = dsp::grid_index_at_or_above(el.frequency);
    const int next = up ? i - 1 : i + 1;
    if (i >= dsp::kFrequencyGridSize || next < 0 || next >= dsp::kFrequencyGridSize) return;
    el.frequency = dsp::kFrequencyGrid[static_cast<std::size_t>(next)];
    handles_[static_cast<std::size_t>(selected_)].setX(x_of(el.frequency));
    if (dragged_ == 0) label_ = selected_;
    touch(current_);
    repaint();
    notify_element(selected_);
}

void ResponseGraph::wheelEvent(QWheelEvent* e)
{
    e->accept();
    const int dy = e->angleDelta().y();
    if (dy != 0 && is_band(selected_)) step_band_gain(dy > 0 ? 1 : -1);
}

void ResponseGraph::step_band_gain(int direction)
{
    // The owner repaints when it handles the notification.
    const int band = selected_ - dsp::kFirstBandElement;
    set_band_gain(current_, band, current_element(selected_).gain + direction * kGainStep);
    notify_parent(kNotifyBand, band);
}

}  // namespace qrt::gui
