// What the simulated amplifier remembers: live slots, the 8 stored modes with their
// names, identity and protection, and the operations that change them as a whole.
// Not thread-safe on its own; SimulatedAmplifier guards it with its mutex.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/mode_names.h"
#include "link/slot_space.h"

namespace qrt::sim {

inline constexpr std::uint16_t kSimDeviceType = 0x0812;
inline constexpr std::uint8_t kSimInfoA = 0x01;
inline constexpr std::uint8_t kSimInfoB = 0x00;
inline constexpr int kNameBytes = link::kStoredNameBytes;  // a name as commands 4, 16 and 92 carry it

using SlotValues = std::array<std::uint16_t, link::kSlotCount>;
using ModeName = std::array<std::uint8_t, kNameBytes>;

struct StoredMode {
    SlotValues values{};
    ModeName name{};
};

// The defaults the device starts from: the PC's default table, except slot 0, which
// holds the identity the handshake waits for.
const SlotValues& device_defaults();
ModeName default_mode_name(int mode);
ModeName name_from_bytes(const std::uint8_t* bytes, std::size_t size);

// A device type whose high byte is 1 or 2 would read as protection information.
constexpr bool is_valid_device_type(unsigned type) { return type <= 0xFFFF && (type >> 8) != 1 && (type >> 8) != 2; }
constexpr bool is_mode(int m) { return m >= 1 && m <= link::kModeCount; }
constexpr bool is_slot(int s) { return s >= 0 && s < link::kSlotCount; }

class DeviceModel {
public:
    DeviceModel();

    // Factory settings: every slot and mode to defaults, default names, mode 1 active,
    // no protection.
    void factory_reset();

    // Stores a live write and mirrors it into the active mode's stored copy; returns
    // the value the slot now holds (device-owned slots keep theirs).
    std::uint16_t write_live(int slot, std::uint16_t value);
    // Stores into stored mode m (and the live slots when m is active).
    void write_stored(int mode, int slot, std::uint16_t value);

    void recall(int mode);
    void store_active();            // live slots into the active mode
    void delete_mode(int mode);     // defaults and an empty name
    void set_name(int mode, const ModeName& name) { modes_[mode - 1].name = name; }

    std::uint16_t live(int slot) const { return live_[slot]; }
    const SlotValues& live_slots() const { return live_; }
    const StoredMode& mode(int m) const { return modes_[m - 1]; }
    int active_mode() const { return active_; }

    std::uint16_t device_type = kSimDeviceType;
    std::uint8_t protected_count = link::kModeCount;  // modes the mask covers
    std::uint32_t protected_mask = 0;                 // bit m: mode m protected

    // Replaces everything at once (loading saved state); keeps the device-owned slots
    // consistent with the active mode.
    void assign(const SlotValues& live, const std::array<StoredMode, link::kModeCount>& modes, int active);

private:
    static bool device_owned(int slot);
    void pin_device_slots();

    SlotValues live_{};
    std::array<StoredMode, link::kModeCount> modes_{};
    int active_ = 1;
};

}  // namespace qrt::sim
