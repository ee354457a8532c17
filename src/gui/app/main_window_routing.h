// Where the main window writes a changed control's value, which linked channels follow,
// and which embedded-window control shows a slot the device reported.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "link/param_table.h"

namespace qrt::gui {

// Window numbers that arrive with message 22524.
inline constexpr int kEqWindowFirst = 0;  // 0..5: the EQ window showing that output
inline constexpr int kChannelWindow = 8;

// An editing window that the main window asks for a changed item's encoded value.
class ItemSource {
public:
    virtual ~ItemSource() = default;
    virtual int item_value(int item) = 0;
};

// What the main window asks of an embedded editing window (the EQ and channel windows).
class EmbeddedWindow : public ItemSource {
public:
    // Re-reads one control from the table.
    virtual void refresh_control(int control) = 0;
    // Rebuilds every text in the current language.
    virtual void relabel() = 0;
    // The EQ window shows output channel (0..6); others ignore it.
    virtual void show_channel(int channel) { (void)channel; }
    // A slot changed that no control of the shown channel displays (another output's record).
    virtual void channel_slot_changed(int slot) { (void)slot; }
    // Keyboard focus passes in from the other embedded window (message 22724): the first
    // control of the window's order takes it for direction > 0, the last for direction < 0.
    virtual void take_focus(int direction) { (void)direction; }
};

// The channel window's link buttons, each linked when its button is in state 2.
struct ChannelLinks {
    bool front = false;  // outputs 0-1
    bool rear = false;   // outputs 2-3
    bool all = false;    // outputs 0-3
    bool bass = false;   // outputs 4-5
    bool operator==(const ChannelLinks&) const = default;
};

// The slots one item writes and the channel parameter that linked channels copy.
struct ItemTarget {
    std::vector<int> slot_list;
    int channel = -1;    // source channel for mirroring; -1: not mirrored
    int parameter = -1;  // channel parameter index
};

// What message 22524 (window, item) writes; nullopt for items that change nothing.
std::optional<ItemTarget> item_target(int window, int item);

// Channels that follow a change of source channel s under the given links.
std::vector<int> linked_partners(int source, const ChannelLinks& links);

// Called with each slot that mirroring changed, so the controls that show it follow.
using SlotNotice = std::function<void(int slot)>;

// Copies parameter p of channel source to its linked partners: ordinary parameters only
// when the value differs; the output level always, keeping each partner's polarity half;
// the mute never.
void mirror_parameter(link::ParamTable& table, const ChannelLinks& links, int source, int p,
                      const SlotNotice& notice);

// Writes value into every slot of target (pending) and mirrors it.
void apply_item(link::ParamTable& table, const ChannelLinks& links, const ItemTarget& target,
                std::uint16_t value, const SlotNotice& notice);

// Copies every channel parameter but the delay from the left (choice 0) or right (1)
// channel of each pair to its partner.
void copy_linked_pairs(link::ParamTable& table, const ChannelLinks& links, int choice, const SlotNotice& notice);

// The embedded-window control that shows slot while the EQ window shows channel.
struct RefreshTarget {
    enum class Window { None, Eq, Channel } window = Window::None;
    int control = -1;
};
RefreshTarget refresh_target(int slot, int current_channel);

// Input-source selector: entries "AUX", "BT", high level, "USB" and their input-source slot values.
inline constexpr int kInputSourceValues[4] = {1, 2, 3, 7};
// The entry showing value, or -1 when no entry does.
int input_entry_for_value(int value);

// Band frequency slots of the six outputs take the default centres (values only), in the
// slots' band frequency encoding.
void write_default_band_frequencies(link::ParamTable& table);

}  // namespace qrt::gui
