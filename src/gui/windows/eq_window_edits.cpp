// What each of the EQ window's controls does when the user changes it: band edits and
// faders, pass-through per band and for all, reset, PEQ/GEQ mode, the graph's
// notifications, the side panel, row highlighting and the keyboard focus order.
#include "gui/windows/eq_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "dsp/grids.h"
#include "gui/app/message_layer.h"
#include "gui/app/window_messages.h"
#include "gui/controls/fader.h"
#include "gui/controls/focus_keys.h"
#include "gui/controls/image_button.h"
#include "gui/controls/response_graph.h"
#include "gui/controls/row_text.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "gui/controls/value_format.h"
#include "link/item_codes.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

// The order Tab, Right and Left walk: band frequencies, Qs, gains, then the side panel.
constexpr int kFocusOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,  31, 32, 33,
                               34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 62, 63, 64,  65, 66, 67,
                               68, 69, 70, 71, 72, 73, 74, 75, 76, 93, 94, 95, 96, 97, 98, 99, 100, 101};
constexpr int kFocusCount = static_cast<int>(std::size(kFocusOrder));

// The whole-hertz neighbour of f one grid entry up (direction 1) or down (-1), in 20..20000.
double grid_neighbour(double f, int direction)
{
    const auto& grid = qrt::dsp::kFrequencyGrid;
    double next = f;
    if (direction > 0) {
        const auto* at = std::upper_bound(grid.begin(), grid.end(), f + 0.5);
        next = at == grid.end() ? 20000.0 : std::round(*at);
    } else {
        const auto* at = std::lower_bound(grid.begin(), grid.end(), f - 0.5);
        next = at == grid.begin() ? 20.0 : std::round(*(at - 1));
    }
    return std::clamp(next, 20.0, 20000.0);
}

}  // namespace

// Routes a control notification by id: the band controls occupy runs of kBands consecutive ids,
// and subtracting each run's base gives the band index. For a fader, lparam carries the new
// position in tenths of a dB. Any id not caught here falls through to the side-panel handler.
void EqWindow::on_control(int id, int wparam, int lparam)
{
    if (id == kGraph) return on_graph(wparam, lparam);
    if (id >= kFrequencyEdit && id < kFrequencyEdit + kBands) return on_frequency_edit(id - kFrequencyEdit);
    if (id >= kQEdit && id < kQEdit + kBands) return on_q_edit(id - kQEdit);
    if (id >= kGainEdit && id < kGainEdit + kBands) return on_gain_edit(id - kGainEdit);
    if (id >= kFader && id < kFader + kBands) return on_fader(id - kFader, lparam);
    if (id >= kBandPassButton && id < kBandPassButton + kBands) return on_band_pass(id - kBandPassButton);
    switch (id) {
    case kResetButton: return on_reset();
    case kPassButton: return on_pass_all();
    case kModeButton: return on_mode();
    default: return on_side_control(id);
    }
}

void EqWindow::on_frequency_edit(int k)
{
    // The edited item is recorded first, so a later Tab or arrow step continues from the control
    // the user just changed.
    remember(link::eq_item::kBandFrequency + k);
    graph_->set_band_frequency(k, band(k).frequency->position());
    highlight_row(k);
    send_item(link::eq_item::kBandFrequency + k);
}

void EqWindow::on_q_edit(int k)
{
    remember(link::eq_item::kBandQ + k);
    // The edit stores an integer position, and position_value turns it into a Q through the edit's
    // own format.
    graph_->set_band_q(k, position_value(band(k).q->position(), band(k).q->value_format()));
    graph_->mark_changed(channel_);
    highlight_row(k);
    send_item(link::eq_item::kBandQ + k);
}

void EqWindow::on_gain_edit(int k)
{
    remember(link::eq_item::kBandGain + k);
    // Gain positions are tenths of a dB; a position of 35 gives 3.5 dB to the graph and 35 to the
    // fader.
    const double gain = band(k).gain->position() / 10.0;
    graph_->set_band_gain(channel_, k, gain);
    band(k).fader->set_value(band(k).gain->position());
    highlight_row(k);
    // This must run before the repaint so the pass buttons and the graph's active flag match the
    // new gain. It also records a non-zero gain as the band's backup.
    refresh_pass_state();
    graph_->update();
    send_item(link::eq_item::kBandGain + k);
}

void EqWindow::on_fader(int k, int value)
{
    // The fader and the gain edit share the same tenths scale, so the value is copied across to
    // the edit unchanged.
    graph_->set_band_gain(channel_, k, value / 10.0);
    band(k).gain->set_position(value);
    highlight_row(k);
    refresh_pass_state();
    graph_->update();
    send_item(link::eq_item::kBandGain + k);
}

// The button has already switched: state 2 parks the gain in the backup, state 1 restores it.
void EqWindow::on_band_pass(int k)
{
    // gain is a reference into the graph's element, so the later show_gain reads whatever value
    // that element holds after set_band_gain.
    auto& gain = graph_->elements(channel_)[static_cast<std::size_t>(dsp::kFirstBandElement + k)].gain;
    if (band(k).pass->state() == 2) {
        // The backup is written before the gain is zeroed; refresh_pass_state only refreshes
        // backups for non-zero gains, so this is the only place the value survives.
        backup_[static_cast<std::size_t>(k)] = gain;
        graph_->set_band_gain(channel_, k, 0.0);
    } else {
        graph_->set_band_gain(channel_, k, backup_[static_cast<std::size_t>(k)]);
    }
    show_gain(k, gain);
    refresh_pass_state();
    graph_->update();
    send_item(link::eq_item::kBandGain + k);
}

void EqWindow::on_pass_all()
{
    // The button has already switched, so state 2 means every band is being bypassed and any other
    // state means every band is being restored.
    const bool bypass = pass_all_->state() == 2;
    for (int k = 0; k < kBands; ++k) {
        auto& gain = graph_->elements(channel_)[static_cast<std::size_t>(dsp::kFirstBandElement + k)].gain;
        if (bypass) {
            backup_[static_cast<std::size_t>(k)] = gain;
            graph_->set_band_gain(channel_, k, 0.0);
        } else {
            graph_->set_band_gain(channel_, k, backup_[static_cast<std::size_t>(k)]);
        }
        show_gain(k, gain);
        // Each band's gain is sent on its own. Once every gain is back from backup_,
        // refresh_pass_state re-derives all the button states; with all gains at 0, every band and
        // the pass-all button show state 2.
        send_item(link::eq_item::kBandGain + k);
    }
    refresh_pass_state();
    graph_->update();
}

void EqWindow::on_reset()
{
    const QString question = row_text(text::kAskResetEq);
    const QString caption = row_text(text::kTip);
    // When an asker_ callback is set, it answers the question in place of the modal message box.
    const bool yes = asker_ ? asker_(question, caption)
                            : QMessageBox::question(this, caption, question) == QMessageBox::Yes;
    if (!yes)
        return;
    for (int k = 0; k < kBands; ++k) {
        const double f = kResetFrequencies[static_cast<std::size_t>(k)];
        graph_->set_band_frequency(k, f);
        graph_->set_band_q(k, kDefaultQ);
        graph_->set_band_gain(channel_, k, 0.0);
        // show_band only updates the display; the three send_item calls that follow are what pass
        // the reset values on as changes.
        show_band(k, f, kDefaultQ, 0.0);
        send_item(link::eq_item::kBandFrequency + k);
        send_item(link::eq_item::kBandQ + k);
        send_item(link::eq_item::kBandGain + k);
    }
    refresh_pass_state();
    graph_->update();
}

// The button has already switched: state 1 is graphic mode (fixed Q, frequencies locked).
void EqWindow::on_mode()
{
    // graphic_mode reflects the button's new state. Disabled edits then drop out of the keyboard
    // order, because item_focusable checks isEnabled.
    const bool graphic = graphic_mode();
    mode_->set_text(row_text(graphic ? text::kGeq : text::kPeq));
    graph_->set_band_lock(graphic);
    graph_->set_q_knobs_visible(!graphic);
    for (int k = 0; k < kBands; ++k) {
        const BandRow& row = band(k);
        if (graphic) {
            graph_->set_band_q(k, kDefaultQ);
            row.q->set_value(kDefaultQ);
        }
        for (ValueEdit* e : {row.frequency, row.q}) {
            // Focus is cleared before the edit is hidden and disabled, so the keyboard never stays
            // inside an edit the user can no longer see.
            if (graphic && e->line_edit()->hasFocus())
                e->line_edit()->clearFocus();
            e->line_edit()->hide();
            e->setEnabled(!graphic);
        }
        // The Q item is sent for every band in both modes; in graphic mode it carries kDefaultQ.
        send_item(link::eq_item::kBandQ + k);
    }
    graph_->mark_changed(channel_);
    graph_->update();
}

void EqWindow::on_graph(int wparam, int lparam)
{
    auto& list = graph_->elements(channel_);
    if (wparam == ResponseGraph::kNotifyHighPass || wparam == ResponseGraph::kNotifyLowPass) {
        const bool low = wparam == ResponseGraph::kNotifyLowPass;
        (low ? low_pass_ : high_pass_)->set_value(list[low ? 1 : 0].frequency);
        send_item(low ? link::eq_item::kLowPassFrequency : link::eq_item::kHighPassFrequency);
        return;
    }
    // Unknown notifications and out-of-range band indices are ignored.
    if (wparam != ResponseGraph::kNotifyBand || lparam < 0 || lparam >= kBands)
        return;
    const int k = lparam;
    auto& e = list[static_cast<std::size_t>(dsp::kFirstBandElement + k)];
    // The amplifier holds tenths of a dB: the graph keeps the gain it will be sent.
    e.gain = std::round(e.gain * 10.0) / 10.0;
    show_band(k, e.frequency, e.q, e.gain);
    highlight_row(k);
    refresh_pass_state();
    graph_->update();
    send_item(link::eq_item::kBandFrequency + k);
    send_item(link::eq_item::kBandQ + k);
    send_item(link::eq_item::kBandGain + k);
}

void EqWindow::on_side_control(int id)
{
    switch (id) {
    case kHighPassEdit:
    case kLowPassEdit: {
        const bool low = id == kLowPassEdit;
        remember(low ? link::eq_item::kLowPassFrequency : link::eq_item::kHighPassFrequency);
        graph_->set_crossover_frequency(channel_, low ? ResponseGraph::kLowPass : ResponseGraph::kHighPass,
                                        side_edit(id)->position());
        graph_->update();
        send_item(low ? link::eq_item::kLowPassFrequency : link::eq_item::kHighPassFrequency);
        return;
    }
    case kHighPassFamily:
    case kHighPassSlope:
    case kLowPassFamily:
    case kLowPassSlope: {
        const bool low = id == kLowPassFamily || id == kLowPassSlope;
        remember(id - kHighPassFamily + link::eq_item::kHighPassType);
        graph_->set_crossover_type(channel_, crossover_type_code(low));
        graph_->update();
        send_item(low ? link::eq_item::kLowPassType : link::eq_item::kHighPassType);
        return;
    }
    case kLimiterLevelEdit: remember(link::eq_item::kLimiterLevel); send_item(link::eq_item::kLimiterLevel); return;
    case kReleaseEdit: remember(link::eq_item::kLimiterRelease); send_item(link::eq_item::kLimiterRelease); return;
    case kAttackCombo: remember(link::eq_item::kLimiterAttack); send_item(link::eq_item::kLimiterAttack); return;
    default: return;
    }
}

void EqWindow::highlight_row(int k)
{
    // Only the rows whose colour changes are restyled: a drag highlights on every step.
    for (int j = 0; j < kBands; ++j) {
        // Only one row at a time has kRowHighlight; a k outside 0..kBands-1 leaves every row
        // normal.
        const quint32 colour = j == k ? kRowHighlight : kRowNormal;
        if (band(j).label->color() != colour)
            band(j).label->set_style(band_label_size(), kLayoutCentre | kLayoutVCentre | kLayoutSingleLine, colour,
                                     QStringLiteral("Arial"), 1);
    }
    highlighted_ = k;
}

void EqWindow::remember(int item) { focus_item_ = item; }

QWidget* EqWindow::item_control(int item) const
{
    if (item >= link::eq_item::kBandFrequency && item < link::eq_item::kBandFrequency + kBands) return band(item).frequency;
    if (item >= link::eq_item::kBandQ && item < link::eq_item::kBandQ + kBands) return band(item - link::eq_item::kBandQ).q;
    if (item >= link::eq_item::kBandGain && item < link::eq_item::kBandGain + kBands) return band(item - link::eq_item::kBandGain).gain;
    switch (item) {
    case link::eq_item::kHighPassFrequency: return high_pass_;
    case 94: return hp_family_;
    case 95: return hp_slope_;
    case link::eq_item::kLowPassFrequency: return low_pass_;
    case 97: return lp_family_;
    case 98: return lp_slope_;
    case link::eq_item::kLimiterLevel: return limiter_level_;
    case link::eq_item::kLimiterRelease: return release_;
    case link::eq_item::kLimiterAttack: return attack_;
    default: return nullptr;
    }
}

bool EqWindow::item_focusable(int item) const
{
    // An item with no control is not focusable, and neither is a disabled or hidden one; the focus
    // walks below skip all of these.
    const QWidget* w = item_control(item);
    return w && w->isEnabled() && !w->isHidden();
}

void EqWindow::focus_item(int item)
{
    QWidget* w = item_control(item);
    if (auto* edit = qobject_cast<ValueEdit*>(w)) {
        // A value edit shows its line edit, filled with the current text and fully selected, so
        // typing replaces the value.
        edit->line_edit()->setText(edit->display_text());
        edit->line_edit()->show();
        edit->line_edit()->setFocus(Qt::TabFocusReason);
        edit->line_edit()->selectAll();
    } else if (w) {
        w->setFocus(Qt::TabFocusReason);
    }
}

// One step forward or back from the remembered item; past either end the focus leaves the
// window (the main window decides where it goes) and the remembered item wraps.
bool EqWindow::step_focus(int step)
{
    // A remembered item that is not in the order counts as index 0.
    int at = static_cast<int>(std::find(std::begin(kFocusOrder), std::end(kFocusOrder), focus_item_) - std::begin(kFocusOrder));
    if (at >= kFocusCount)
        at = 0;
    // The walk stops at the first focusable item in the given direction; skipped items are passed
    // over, not wrapped.
    for (int i = at + step; i >= 0 && i < kFocusCount; i += step) {
        if (item_focusable(kFocusOrder[i])) {
            focus_item_ = kFocusOrder[i];
            focus_item(focus_item_);
            return true;
        }
    }
    // The remembered item wraps to the first entry when stepping forward and to the last when
    // stepping back, so the next take_focus-style entry starts at the near end. The method always
    // returns true, so the key that caused the step is consumed.
    focus_item_ = step > 0 ? kFocusOrder[0] : kFocusOrder[kFocusCount - 1];
    if (QWidget* f = focusWidget())
        f->clearFocus();
    if (main_window_)
        post(main_window_, msg::kFocusLeaves, channel_, step);
    return true;
}

void EqWindow::take_focus(int direction)
{
    // Entering from outside starts at the first focusable item when moving forward and at the last
    // when moving back; if no item is focusable, the focus stays where it was.
    const int step = direction > 0 ? 1 : -1;
    for (int i = step > 0 ? 0 : kFocusCount - 1; i >= 0 && i < kFocusCount; i += step) {
        if (item_focusable(kFocusOrder[i])) {
            focus_item_ = kFocusOrder[i];
            focus_item(focus_item_);
            return;
        }
    }
}

// Up, Down and the wheel on a band frequency step through the frequency grid rather than
// by one hertz, so a few steps cross an octave anywhere on the axis.
bool EqWindow::step_band_frequency(QObject* watched, QEvent* e)
{
    int k = 0;
    // The watched object can be either the value edit or its inner line edit, so both are compared
    // for each band.
    while (k < kBands && watched != band(k).frequency && watched != band(k).frequency->line_edit())
        ++k;
    // Objects other than a band frequency edit, and any edit disabled in graphic mode, are left to
    // the rest of the event filter.
    if (k == kBands || !band(k).frequency->isEnabled())
        return false;
    int direction = 0;
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        direction = key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? -1 : 0;
        if (direction == 0)
            return false;
    } else if (e->type() == QEvent::Wheel) {
        wheel_rest_ += static_cast<QWheelEvent*>(e)->angleDelta().y();
        // Wheel deltas build up in wheel_rest_ until they reach a full notch of 120. Two deltas of
        // 60 first store 60 and consume the event, then make one step and leave 0. A single delta
        // of 240 makes only one step and carries the other 120 over to the next event.
        direction = wheel_rest_ >= 120 ? 1 : wheel_rest_ <= -120 ? -1 : 0;
        wheel_rest_ -= direction * 120;
        if (direction == 0)
            return true;
    } else {
        return false;
    }
    ValueEdit* edit = band(k).frequency;
    // The step starts from the graph's stored frequency rather than the edit's text, so the value
    // the graph last clamped is what moves.
    const double now = graph_->elements(channel_)[static_cast<std::size_t>(dsp::kFirstBandElement + k)].frequency;
    edit->set_position(static_cast<int>(grid_neighbour(now, direction)));
    edit->line_edit()->setText(edit->display_text());
    // Going through on_frequency_edit makes a stepped value update the graph, remember the item,
    // highlight the row and send the change, the same as a typed value.
    on_frequency_edit(k);
    return true;
}

bool EqWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Band frequency steps are checked first, so Up and Down on a frequency edit never reach
    // focus_step.
    if (step_band_frequency(watched, e))
        return true;
    // FocusIn is only observed and not consumed; the event still reaches the base filter below.
    if (e->type() == QEvent::FocusIn) {
        // The remembered item follows whatever the user focused.
        for (int item : kFocusOrder) {
            QWidget* w = item_control(item);
            auto* edit = qobject_cast<ValueEdit*>(w);
            if (w == watched || (edit && edit->line_edit() == watched)) {
                focus_item_ = item;
                break;
            }
        }
    }
    if (e->type() == QEvent::KeyPress)
        if (const int step = focus_step(*static_cast<QKeyEvent*>(e)))
            return step_focus(step);
    return QWidget::eventFilter(watched, e);
}

}  // namespace qrt::gui
