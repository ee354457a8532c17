// The channel window's values in and out: the encoded value of each item, the controls set
// from the parameter table, and the delay diagram following the delays.
#include "gui/windows/channel_window.h"

#include <algorithm>

#include "dsp/cabin_delays.h"
#include "dsp/encodings.h"
#include "gui/app/window_messages.h"
#include "gui/controls/delay_diagram.h"
#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/value_edit.h"
#include "link/item_codes.h"
#include "link/param_table.h"
#include "link/slot_space.h"

namespace qrt::gui {

namespace {

namespace ci = link::channel_item;

// Which output an item of n per-output items starting at first names; -1 for none.
int output_of(int item, int first)
{
    // Returns the offset of item inside the kOutputs-long run that starts at first, otherwise -1;
    // for example item first + 2 gives 2, and item first + kOutputs gives -1.
    return item >= first && item < first + ChannelWindow::kOutputs ? item - first : -1;
}

// A switch button in state 2 reads as 1 (on). Any other state reads as 0.
int switch_value(const ImageButton* b) { return b->state() == 2 ? 1 : 0; }
// This is the inverse of switch_value: any nonzero table value shows state 2, and zero shows state
// 1.
int switch_state(int value) { return value != 0 ? 2 : 1; }

}  // namespace

void ChannelWindow::send_item(int item)
{
    // Only items from the master level through the last output's delay are remembered as the
    // focused item. Other items leave focus_index_ as it was. The focus is recorded even when
    // there is no main window to notify.
    if (item >= ci::kMasterLevel && item <= ci::kOutputDelay + kOutputs - 1)
        focus_index_ = item;
    // Synchronous: the main window has stored the value before this returns.
    if (main_window_)
        send(main_window_, msg::kControlChanged, kChannelWindow, item);
}

int ChannelWindow::level_value(int k) const
{
    const Strip& s = strip(k);
    // Level and polarity share one encoded word: the level edit's position plus an inversion flag
    // taken from polarity state 2.
    return dsp::encode_output_level({s.level_edit->position(), s.polarity->state() == 2});
}

int ChannelWindow::item_value(int item)
{
    // Until the controls exist (master_edit_ is still null), every item reads as 0.
    if (!master_edit_)
        return 0;
    if (item == ci::kMasterLevel)
        return dsp::encode_master_level(master_fader_->value());
    // Both the level item and the polarity item of output k return the same combined word. A
    // change to either one therefore carries the other along.
    if (int k = output_of(item, ci::kOutputLevel); k >= 0) return level_value(k);
    if (int k = output_of(item, ci::kOutputPolarity); k >= 0) return level_value(k);
    // The delay edit's position, in samples, is what gets encoded.
    if (int k = output_of(item, ci::kOutputDelay); k >= 0) return dsp::encode_delay(strip(k).delay->position());
    if (int k = output_of(item, ci::kOutputMute); k >= 0) return switch_value(strip(k).mute);
    // The remaining items are the three function buttons. Any unknown item reads as 0.
    switch (item) {
    case ci::kMasterMute: return switch_value(function_button(kMasterMute));
    case ci::kSurround: return switch_value(function_button(kSurround));
    case ci::kBassBoost: return switch_value(function_button(kBassBoost));
    default: return 0;
    }
}

// Shows a level in output k's edit and fader; no report.
void ChannelWindow::show_level(int k, int level)
{
    const Strip& s = strip(k);
    // Each control is set only when it differs from the level, so an unchanged value leaves the
    // edit and fader untouched.
    if (s.level_edit->position() != level)
        s.level_edit->set_position(level);
    if (s.level_fader->value() != level)
        s.level_fader->set_value(level);
}

void ChannelWindow::show_delay(int k, int samples)
{
    // As in show_level, the edit is moved only when its position differs.
    if (strip(k).delay->position() != samples)
        strip(k).delay->set_position(samples);
}

void ChannelWindow::refresh_control(int control)
{
    // With no table, or before the controls are created, there is nothing to read or show.
    if (!table_ || !master_edit_)
        return;
    if (control == ci::kMasterLevel) {
        // The master level's edit and fader both get the same decoded level.
        const int level = dsp::decode_master_level(table_->value(link::slot::kMasterLevel));
        master_edit_->set_position(level);
        master_fader_->set_value(level);
    } else if (int k = std::max(output_of(control, ci::kOutputLevel), output_of(control, ci::kOutputPolarity)); k >= 0) {
        // One table slot per output holds both the level and the inversion, so either item
        // refreshes both controls.
        const dsp::OutputLevel v = dsp::decode_output_level(table_->value(link::output_level_slot(k)));
        show_level(k, v.level);
        // State 2 marks inverted and 1 normal, the same mapping that level_value reads back.
        strip(k).polarity->set_state(v.inverted ? 2 : 1);
        refresh_caption(kCaptionPolarity + k);
    } else if (int k = output_of(control, ci::kOutputDelay); k >= 0) {
        show_delay(k, dsp::decode_delay(table_->value(link::output_delay_slot(k))));
        // Only the first kCornerOutputs outputs feed the delay diagram, so only their delay
        // changes redraw it.
        if (k < dsp::kCornerOutputs)
            diagram_follows_delays();
    } else if (int k = output_of(control, ci::kOutputMute); k >= 0) {
        strip(k).mute->set_state(switch_state(table_->value(link::output_mute_slot(k))));
    } else if (control == ci::kMasterMute) {
        function_button(kMasterMute)->set_state(switch_state(table_->value(link::slot::kMasterMute)));
    } else if (control == ci::kSurround) {
        function_button(kSurround)->set_state(switch_state(table_->value(link::slot::kSurround)));
    } else if (control == ci::kBassBoost) {
        function_button(kBassBoost)->set_state(switch_state(table_->value(link::slot::kBassBoost)));
    }
}

std::array<double, dsp::kCornerOutputs> ChannelWindow::corner_delays() const
{
    std::array<double, dsp::kCornerOutputs> ms{};
    for (int k = 0; k < dsp::kCornerOutputs; ++k)
        ms[static_cast<std::size_t>(k)] = strip(k).delay->position() / static_cast<double>(dsp::kDelaySampleRate);
    return ms;
}

// The curves are drawn for the delays the outputs really have, to the sample.
void ChannelWindow::diagram_follows_delays() { diagram_->set_delays(corner_delays()); }

}  // namespace qrt::gui
