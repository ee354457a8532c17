// The EQ window's values in and out: the encoded value of each item, device values decoded
// into the controls and the graph, loading a channel from the parameter table, and the
// pass-through state that follows every gain change.
#include "gui/windows/eq_window.h"

#include <algorithm>
#include <cmath>

#include "dsp/channel_elements.h"
#include "dsp/encodings.h"
#include "dsp/filter_types.h"
#include "gui/app/message_layer.h"
#include "gui/app/window_messages.h"
#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/response_graph.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "gui/controls/value_format.h"
#include "link/channel_slots.h"
#include "link/item_codes.h"
#include "link/param_table.h"

namespace qrt::gui {

namespace {

constexpr int kChannels = link::kOutputChannels;

// Which band item (frequency, Q, gain) an item number names; -1 for the others.
int band_of(int item, int first) { return item >= first && item < first + dsp::kBandCount ? item - first : -1; }

// Slot of an item of channel c, as the main window routes it; -1 for items without one.
int item_slot(int item, int c)
{
    const std::optional<ItemTarget> target = item_target(kEqWindowFirst + c, item);
    return target && !target->slot_list.empty() ? target->slot_list.front() : -1;
}

}  // namespace

void EqWindow::send_item(int item)
{
    // Synchronous: the main window has stored the value before this returns.
    if (main_window_)
        send(main_window_, msg::kControlChanged, channel_, item);
}

int EqWindow::item_value(int item)
{
    if (!graph_)
        return 0;
    const dsp::ElementList& list = graph_->elements(channel_);
    // Band and crossover values come from the graph, which holds them after its own
    // clamping and whole-hertz rounding: the amplifier gets exactly what the graph draws.
    if (int k = band_of(item, link::eq_item::kBandFrequency); k >= 0)
        return dsp::encode_band_frequency(list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].frequency);
    if (int k = band_of(item, link::eq_item::kBandQ); k >= 0)
        return dsp::encode_q(list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].q);
    if (int k = band_of(item, link::eq_item::kBandGain); k >= 0)
        return dsp::encode_gain(list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].gain);
    switch (item) {
    case link::eq_item::kHighPassFrequency: return dsp::encode_crossover_frequency(list[0].frequency);
    case link::eq_item::kLowPassFrequency: return dsp::encode_crossover_frequency(list[1].frequency);
    case link::eq_item::kHighPassType: return crossover_type_code(false);
    case link::eq_item::kLowPassType: return crossover_type_code(true);
    case link::eq_item::kLimiterLevel: return limiter_level_->position() + 500;
    case link::eq_item::kLimiterRelease: return static_cast<int>(position_value(release_->position(), release_->value_format()) * 10.0 + 1e-6);
    case link::eq_item::kLimiterAttack: {
        const int i = attack_->selected();
        return i >= 0 && i < static_cast<int>(kAttackValues.size()) ? kAttackValues[static_cast<std::size_t>(i)] : 0;
    }
    default: return 0;
    }
}

int EqWindow::crossover_type_code(bool low_pass) const
{
    const SkinnedComboBox* family = low_pass ? lp_family_ : hp_family_;
    const SkinnedComboBox* slope = low_pass ? lp_slope_ : hp_slope_;
    return dsp::type_code(family->selected(), slope->selected(), low_pass);
}

void EqWindow::select_eq_channel(int channel)
{
    if (channel < 0 || channel >= kChannels || !table_ || !graph_)
        return;
    channel_ = channel;
    const int selected = graph_->selected_element();
    const int label = graph_->label_element();
    load_graph_channels();
    graph_->select_channel(channel);
    for (int k = 0; k < kBands; ++k) {
        const auto& e = graph_->elements(channel)[static_cast<std::size_t>(dsp::kFirstBandElement + k)];
        show_band(k, e.frequency, e.q, e.gain);
    }
    refresh_pass_state();
    for (int item : {link::eq_item::kHighPassFrequency, link::eq_item::kLowPassFrequency, link::eq_item::kHighPassType, link::eq_item::kLowPassType,
                     link::eq_item::kLimiterLevel, link::eq_item::kLimiterRelease, link::eq_item::kLimiterAttack})
        apply_device_value(item, table_->value(item_slot(item, channel)));
    graph_->select_element(selected, label);  // loading the crossovers selected them
    graph_->update();
}

// Band frequencies, Q and gains and both crossover frequencies of all six channels; the
// crossover types of other channels keep what the graph last received for them.
void EqWindow::load_graph_channels()
{
    for (int c = 0; c < kChannels; ++c) {
        dsp::ElementList& list = graph_->elements(c);
        for (int k = 0; k < kBands; ++k) {
            const int s = link::band_slot(c, k);
            dsp::FilterElement& e = list[static_cast<std::size_t>(dsp::kFirstBandElement + k)];
            e.frequency = dsp::decode_frequency(table_->value(s + link::band_field::kFrequency));
            e.gain = std::clamp(dsp::decode_gain(table_->value(s + link::band_field::kGain)), -20.0, 20.0);
            e.q = dsp::decode_q(table_->value(s + link::band_field::kQ));
        }
        graph_->set_crossover_frequency(c, ResponseGraph::kHighPass,
                                        dsp::decode_frequency(table_->value(link::high_pass_frequency_slot(c))));
        graph_->set_crossover_frequency(c, ResponseGraph::kLowPass,
                                        dsp::decode_frequency(table_->value(link::low_pass_frequency_slot(c))));
        graph_->mark_changed(c);
    }
}

void EqWindow::channel_slot_changed(int slot)
{
    // Another output's EQ record changed (a linked partner, a device report): its curve follows.
    if (!graph_ || !table_)
        return;
    for (int c = 0; c < kChannels; ++c) {
        if (c == channel_)
            continue;
        const int j = slot - link::band_slot(c, 0);
        if (j >= 0 && j < 4 * kBands && j % 4 != 0) {
            dsp::FilterElement& e = graph_->elements(c)[static_cast<std::size_t>(dsp::kFirstBandElement + j / 4)];
            const std::uint16_t v = table_->value(slot);
            if (j % 4 == 1) e.frequency = dsp::decode_frequency(v);
            if (j % 4 == 2) e.gain = std::clamp(dsp::decode_gain(v), -20.0, 20.0);
            if (j % 4 == 3) e.q = dsp::decode_q(v);
            graph_->mark_changed(c);
        } else if (slot == link::high_pass_frequency_slot(c) || slot == link::low_pass_frequency_slot(c)) {
            const int which = slot == link::high_pass_frequency_slot(c) ? ResponseGraph::kHighPass : ResponseGraph::kLowPass;
            graph_->set_crossover_frequency(c, which, dsp::decode_frequency(table_->value(slot)));
        } else if (slot == link::high_pass_type_slot(c) || slot == link::low_pass_type_slot(c)) {
            graph_->set_crossover_type(c, table_->value(slot));
        } else {
            continue;
        }
        graph_->update();
    }
}

void EqWindow::refresh_control(int item)
{
    if (table_ && graph_)
        apply_device_value(item, table_->value(item_slot(item, channel_)));
}

namespace {

// Shows a number in an edit without notifying; an unchanged position is not repainted, which
// keeps a drag (one call per mouse move) cheap.
void show_number(ValueEdit& edit, double v)
{
    const int p = parse_number(v, edit.value_format());
    if (p != edit.position())
        edit.set_position(p);
}

}  // namespace

// Shows one band's values in its edits and fader (no notification).
void EqWindow::show_band(int k, double frequency, double q, double gain)
{
    const BandRow& row = band(k);
    show_number(*row.frequency, frequency);
    show_number(*row.q, q);
    show_gain(k, gain);
}

void EqWindow::show_gain(int k, double gain)
{
    const int tenths = static_cast<int>(std::trunc(gain * 10.0 + (gain >= 0 ? 1e-6 : -1e-6)));
    if (band(k).gain->position() != tenths)
        band(k).gain->set_position(tenths);
    if (band(k).fader->value() != tenths)
        band(k).fader->set_value(tenths);
}

void EqWindow::apply_device_value(int item, int raw)
{
    if (!graph_)
        return;
    const auto v = static_cast<std::uint16_t>(std::clamp(raw, 0, 65535));
    auto& list = graph_->elements(channel_);
    if (int k = band_of(item, link::eq_item::kBandFrequency); k >= 0) {
        graph_->set_band_frequency(k, dsp::decode_frequency(v));
        band(k).frequency->set_value(list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].frequency);
    } else if (int k = band_of(item, link::eq_item::kBandQ); k >= 0) {
        graph_->set_band_q(k, dsp::decode_q(v));
        band(k).q->set_value(dsp::decode_q(v));
    } else if (int k = band_of(item, link::eq_item::kBandGain); k >= 0) {
        graph_->set_band_gain(channel_, k, dsp::decode_gain(v));
        show_gain(k, list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].gain);
        refresh_pass_state();
    } else if (item == link::eq_item::kHighPassFrequency || item == link::eq_item::kLowPassFrequency) {
        const bool low = item == link::eq_item::kLowPassFrequency;
        const double f = dsp::decode_frequency(v);
        (low ? low_pass_ : high_pass_)->set_value(f);
        graph_->set_crossover_frequency(channel_, low ? ResponseGraph::kLowPass : ResponseGraph::kHighPass, f);
    } else if (item == link::eq_item::kHighPassType || item == link::eq_item::kLowPassType) {
        apply_type(item, v);
    } else if (item == link::eq_item::kLimiterLevel) {
        limiter_level_->set_position(static_cast<int>(v) - 500);
    } else if (item == link::eq_item::kLimiterRelease) {
        release_->set_value(v / 10.0);
    } else if (item == link::eq_item::kLimiterAttack) {
        const auto* at = std::find(kAttackValues.begin(), kAttackValues.end(), static_cast<int>(v));
        if (at != kAttackValues.end())
            attack_->set_selected(static_cast<int>(at - kAttackValues.begin()));
    }
    graph_->update();
}

// A type code goes to the graph first, then to the family and slope choices; codes without
// a family and slope leave the choices as they are.
void EqWindow::apply_type(int item, int code)
{
    graph_->set_crossover_type(channel_, code);
    int family = 0;
    int slope = 0;
    if (!dsp::family_and_slope(code, family, slope))
        return;
    const bool low = item == link::eq_item::kLowPassType;
    (low ? lp_family_ : hp_family_)->set_selected(family);
    (low ? lp_slope_ : hp_slope_)->set_selected(slope);
}

// Bands with a gain are active (their gain is also the backup a pass-through restores),
// bands at 0 show pass-through; the graph shows "EQ PASS" when no band has a gain.
void EqWindow::refresh_pass_state()
{
    bool any = false;
    const dsp::ElementList& list = graph_->elements(channel_);
    for (int k = 0; k < kBands; ++k) {
        const double g = list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].gain;
        if (g != 0.0) {
            backup_[static_cast<std::size_t>(k)] = g;
            band(k).pass->set_state(1);
            any = true;
        } else {
            band(k).pass->set_state(2);
        }
    }
    pass_all_->set_state(any ? 1 : 2);
    graph_->set_eq_active(any);
}

}  // namespace qrt::gui
