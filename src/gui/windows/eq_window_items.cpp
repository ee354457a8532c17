// The EQ window's values in and out: the encoded value of each item, device values decoded
// into the controls and the graph, loading a channel from the parameter table, and the
// pass-through state that follows every gain change.
#include "dsp/win_eq_widget.h"

#include <algorithm>
#include <cmath>

#include "app/message_layer.h"
#include "controls/bex_combo_box.h"
#include "controls/bex_cstatic.h"
#include "controls/bex_scope_all.h"
#include "controls/eq_g_1.h"
#include "controls/gdi_button.h"
#include "controls/my_edit_0.h"
#include "controls/value_format.h"
#include "dsp/channel_slots.h"
#include "dsp/encodings.h"
#include "dsp/filter_types.h"
#include "link/param_table.h"

namespace qrt::gui {

namespace {

constexpr unsigned kControlChanged = 22524;
constexpr int kChannels = 6;

// Which band item (frequency, Q, gain) an item number names; -1 for the others.
int band_of(int item, int first) { return item >= first && item < first + dsp::kBandCount ? item - first : -1; }

// Slot of an item of channel c; -1 for items without one.
int item_slot(int item, int c)
{
    if (int k = band_of(item, CWin_EQ::kItemFrequency); k >= 0) return dsp::band_slot(c, k) + 1;
    if (int k = band_of(item, CWin_EQ::kItemGain); k >= 0) return dsp::band_slot(c, k) + 2;
    if (int k = band_of(item, CWin_EQ::kItemQ); k >= 0) return dsp::band_slot(c, k) + 3;
    switch (item) {
    case CWin_EQ::kItemHighPassFrequency: return dsp::high_pass_frequency_slot(c);
    case CWin_EQ::kItemHighPassType: return dsp::high_pass_type_slot(c);
    case CWin_EQ::kItemLowPassFrequency: return dsp::low_pass_frequency_slot(c);
    case CWin_EQ::kItemLowPassType: return dsp::low_pass_type_slot(c);
    case CWin_EQ::kItemRelease: return 98 + 7 * c;
    case CWin_EQ::kItemAttack: return 99 + 7 * c;
    case CWin_EQ::kItemLimiterLevel: return 100 + 7 * c;
    default: return -1;
    }
}


}  // namespace

void CWin_EQ::send_item(int item)
{
    // Synchronous: the main window has stored the value before this returns.
    if (main_window_)
        send(main_window_, kControlChanged, channel_, item);
}

int CWin_EQ::item_value(int item)
{
    if (!graph_)
        return 0;
    const dsp::ElementList& list = graph_->elements(channel_);
    // Band and crossover values come from the graph, which holds them after its own
    // clamping and whole-hertz rounding: the amplifier gets exactly what the graph draws.
    if (int k = band_of(item, kItemFrequency); k >= 0)
        return dsp::encode_band_frequency(list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].frequency);
    if (int k = band_of(item, kItemQ); k >= 0)
        return dsp::encode_q(list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].q);
    if (int k = band_of(item, kItemGain); k >= 0)
        return dsp::encode_gain(list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].gain);
    switch (item) {
    case kItemHighPassFrequency: return dsp::encode_crossover_frequency(list[0].frequency);
    case kItemLowPassFrequency: return dsp::encode_crossover_frequency(list[1].frequency);
    case kItemHighPassType: return crossover_type_code(false);
    case kItemLowPassType: return crossover_type_code(true);
    case kItemLimiterLevel: return limiter_level_->position() + 500;
    case kItemRelease: return static_cast<int>(position_value(release_->position(), release_->value_format()) * 10.0 + 1e-6);
    case kItemAttack: {
        const int i = attack_->selected();
        return i >= 0 && i < static_cast<int>(kAttackValues.size()) ? kAttackValues[static_cast<std::size_t>(i)] : 0;
    }
    default: return 0;
    }
}

int CWin_EQ::crossover_type_code(bool low_pass) const
{
    const CBex_ComboBox* family = low_pass ? lp_family_ : hp_family_;
    const CBex_ComboBox* slope = low_pass ? lp_slope_ : hp_slope_;
    return dsp::type_code(family->selected(), slope->selected(), low_pass);
}

void CWin_EQ::select_eq_channel(int channel)
{
    if (channel < 0 || channel >= kChannels || !table_ || !graph_)
        return;
    channel_ = channel;
    load_graph_channels();
    graph_->select_channel(channel);
    for (int k = 0; k < kBands; ++k) {
        const auto& e = graph_->elements(channel)[static_cast<std::size_t>(dsp::kFirstBandElement + k)];
        show_band(k, e.frequency, e.q, e.gain);
    }
    refresh_pass_state();
    for (int item : {kItemHighPassFrequency, kItemLowPassFrequency, kItemHighPassType, kItemLowPassType,
                     kItemLimiterLevel, kItemRelease, kItemAttack})
        apply_device_value(item, table_->value(item_slot(item, channel)));
    graph_->update();
}

// Band frequencies, Q and gains and both crossover frequencies of all six channels; the
// crossover types of other channels keep what the graph last received for them.
void CWin_EQ::load_graph_channels()
{
    for (int c = 0; c < kChannels; ++c) {
        dsp::ElementList& list = graph_->elements(c);
        for (int k = 0; k < kBands; ++k) {
            const int s = dsp::band_slot(c, k);
            dsp::FilterElement& e = list[static_cast<std::size_t>(dsp::kFirstBandElement + k)];
            e.frequency = dsp::decode_frequency(table_->value(s + 1));
            e.gain = std::clamp(dsp::decode_gain(table_->value(s + 2)), -20.0, 20.0);
            e.q = dsp::decode_q(table_->value(s + 3));
        }
        graph_->set_crossover_frequency(dsp::decode_frequency(table_->value(dsp::high_pass_frequency_slot(c))), c,
                                        CBex_ScopeALL::kHighPass);
        graph_->set_crossover_frequency(dsp::decode_frequency(table_->value(dsp::low_pass_frequency_slot(c))), c,
                                        CBex_ScopeALL::kLowPass);
        graph_->mark_changed(c);
    }
}

void CWin_EQ::channel_slot_changed(int slot)
{
    // Another output's EQ record changed (a linked partner, a device report): its curve follows.
    if (!graph_ || !table_)
        return;
    for (int c = 0; c < kChannels; ++c) {
        if (c == channel_)
            continue;
        const int j = slot - dsp::band_slot(c, 0);
        if (j >= 0 && j < 4 * kBands && j % 4 != 0) {
            dsp::FilterElement& e = graph_->elements(c)[static_cast<std::size_t>(dsp::kFirstBandElement + j / 4)];
            const std::uint16_t v = table_->value(slot);
            if (j % 4 == 1) e.frequency = dsp::decode_frequency(v);
            if (j % 4 == 2) e.gain = std::clamp(dsp::decode_gain(v), -20.0, 20.0);
            if (j % 4 == 3) e.q = dsp::decode_q(v);
            graph_->mark_changed(c);
        } else if (slot == dsp::high_pass_frequency_slot(c) || slot == dsp::low_pass_frequency_slot(c)) {
            graph_->set_crossover_frequency(dsp::decode_frequency(table_->value(slot)), c,
                                            slot == dsp::high_pass_frequency_slot(c) ? CBex_ScopeALL::kHighPass
                                                                                    : CBex_ScopeALL::kLowPass);
        } else if (slot == dsp::high_pass_type_slot(c) || slot == dsp::low_pass_type_slot(c)) {
            graph_->set_crossover_type(table_->value(slot), c);
        } else {
            continue;
        }
        graph_->update();
    }
}

void CWin_EQ::refresh_control(int item)
{
    if (table_ && graph_)
        apply_device_value(item, table_->value(item_slot(item, channel_)));
}

namespace {

// Shows a number in an edit without notifying; an unchanged position is not repainted, which
// keeps a drag (one call per mouse move) cheap.
void show_number(CMy_Edit_0& edit, double v)
{
    const int p = parse_number(v, edit.value_format());
    if (p != edit.position())
        edit.set_position(p);
}

}  // namespace

// Shows one band's values in its edits and fader (no notification).
void CWin_EQ::show_band(int k, double frequency, double q, double gain)
{
    const BandRow& row = band(k);
    show_number(*row.frequency, frequency);
    show_number(*row.q, q);
    show_gain(k, gain);
}

void CWin_EQ::show_gain(int k, double gain)
{
    const int tenths = static_cast<int>(std::trunc(gain * 10.0 + (gain >= 0 ? 1e-6 : -1e-6)));
    if (band(k).gain->position() != tenths)
        band(k).gain->set_position(tenths);
    if (band(k).fader->value() != tenths)
        band(k).fader->set_value(tenths);
}

void CWin_EQ::apply_device_value(int item, int raw)
{
    if (!graph_)
        return;
    const auto v = static_cast<std::uint16_t>(std::clamp(raw, 0, 65535));
    auto& list = graph_->elements(channel_);
    if (int k = band_of(item, kItemFrequency); k >= 0) {
        graph_->set_band_frequency(k, dsp::decode_frequency(v));
        band(k).frequency->set_value(list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].frequency);
    } else if (int k = band_of(item, kItemQ); k >= 0) {
        graph_->set_band_q(dsp::decode_q(v), k);
        band(k).q->set_value(dsp::decode_q(v));
    } else if (int k = band_of(item, kItemGain); k >= 0) {
        graph_->set_band_gain(dsp::decode_gain(v), k, channel_);
        show_gain(k, list[static_cast<std::size_t>(dsp::kFirstBandElement + k)].gain);
        refresh_pass_state();
    } else if (item == kItemHighPassFrequency || item == kItemLowPassFrequency) {
        const bool low = item == kItemLowPassFrequency;
        const double f = dsp::decode_frequency(v);
        (low ? low_pass_ : high_pass_)->set_value(f);
        graph_->set_crossover_frequency(f, channel_, low ? CBex_ScopeALL::kLowPass : CBex_ScopeALL::kHighPass);
    } else if (item == kItemHighPassType || item == kItemLowPassType) {
        apply_type(item, v);
    } else if (item == kItemLimiterLevel) {
        limiter_level_->set_position(static_cast<int>(v) - 500);
    } else if (item == kItemRelease) {
        release_->set_value(v / 10.0);
    } else if (item == kItemAttack) {
        const auto* at = std::find(kAttackValues.begin(), kAttackValues.end(), static_cast<int>(v));
        if (at != kAttackValues.end())
            attack_->set_selected(static_cast<int>(at - kAttackValues.begin()));
    }
    graph_->update();
}

// A type code goes to the graph first, then to the family and slope choices; codes without
// a family and slope leave the choices as they are.
void CWin_EQ::apply_type(int item, int code)
{
    graph_->set_crossover_type(code, channel_);
    int family = 0;
    int slope = 0;
    if (!dsp::family_and_slope(code, family, slope))
        return;
    const bool low = item == kItemLowPassType;
    (low ? lp_family_ : hp_family_)->set_selected(family);
    (low ? lp_slope_ : hp_slope_)->set_selected(slope);
}

// Bands with a gain are active (their gain is also the backup a pass-through restores),
// bands at 0 show pass-through; the graph shows "EQ PASS" when no band has a gain.
void CWin_EQ::refresh_pass_state()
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
