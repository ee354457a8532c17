// The simulated amplifier's memory and its whole-mode operations.
#include "sim/device_model.h"

#include <algorithm>
#include <cstring>

#include "link/default_values.h"

namespace qrt::sim {

const SlotValues& device_defaults()
{
    // Built once, on the first call; the default table's values are cut to 16 bits.
    static const SlotValues defaults = [] {
        SlotValues v{};
        for (int s = 0; s < link::kSlotCount; ++s)
            v[s] = static_cast<std::uint16_t>(link::kDefaultValues[s]);
        v[link::slot::kIdentity] = link::kIdentityReady;
        return v;
    }();
    return defaults;
}

ModeName default_mode_name(int mode)
{
    // Mode 3 is named "Mode3"; the rest of the name is zero bytes.
    const std::string text = "Mode" + std::to_string(mode);
    return name_from_bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

ModeName name_from_bytes(const std::uint8_t* bytes, std::size_t size)
{
    ModeName name{};
    // Longer input is cut to kNameBytes; shorter input leaves the value-initialised zeros behind
    // it.
    std::copy_n(bytes, std::min<std::size_t>(size, kNameBytes), name.begin());
    return name;
}

DeviceModel::DeviceModel() { factory_reset(); }

void DeviceModel::factory_reset()
{
    live_ = device_defaults();
    // Modes are numbered from 1, so mode m sits at index m - 1.
    for (int m = 1; m <= link::kModeCount; ++m)
        modes_[m - 1] = StoredMode{device_defaults(), default_mode_name(m)};
    active_ = 1;
    protected_mask = 0;
    // Last, so that the active-mode slot reads 1 after the reset.
    pin_device_slots();
}

// Slot 0 is the identity and slot 1562 follows the active mode: the PC cannot change
// either with a write (a file load would otherwise break the next handshake).
bool DeviceModel::device_owned(int slot)
{
    return link::is_read_only_slot(slot);
}

void DeviceModel::pin_device_slots()
{
    live_[link::slot::kIdentity] = link::kIdentityReady;
    live_[link::slot::kActiveMode] = static_cast<std::uint16_t>(active_);
    // Stored copies get the identity too, because recall copies them into the live slots.
    for (auto& m : modes_)
        m.values[link::slot::kIdentity] = link::kIdentityReady;
}

std::uint16_t DeviceModel::write_live(int slot, std::uint16_t value)
{
    // A write to a device-owned slot changes neither copy; the returned value lets the caller
    // answer with what the slot really holds.
    if (!device_owned(slot)) {
        live_[slot] = value;
        modes_[active_ - 1].values[slot] = value;
    }
    return live_[slot];
}

void DeviceModel::write_stored(int mode, int slot, std::uint16_t value)
{
    // Other device-owned slots may change in the stored copy, but the live slot keeps its own
    // value.
    if (slot == link::slot::kIdentity)
        return;
    modes_[mode - 1].values[slot] = value;
    if (mode == active_ && !device_owned(slot))
        live_[slot] = value;
}

void DeviceModel::recall(int mode)
{
    // No range check: callers must pass a mode for which is_mode holds.
    active_ = mode;
    live_ = modes_[mode - 1].values;
    pin_device_slots();
}

void DeviceModel::store_active()
{
    modes_[active_ - 1].values = live_;
}

void DeviceModel::delete_mode(int mode)
{
    // An all-zero name, unlike factory_reset, which gives "Mode<m>".
    modes_[mode - 1] = StoredMode{device_defaults(), ModeName{}};
    if (mode == active_)  // the live slots are the working copy of the active mode
        recall(mode);
}

void DeviceModel::assign(const SlotValues& live, const std::array<StoredMode, link::kModeCount>& modes, int active)
{
    live_ = live;
    modes_ = modes;
    active_ = active;
    // Whatever the saved data held, this restores the identity and makes the active-mode slot
    // match active.
    pin_device_slots();
}

}  // namespace qrt::sim
