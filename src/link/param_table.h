// The PC's mirror of the amplifier's slots, with the marks that drive the exchange.
//
// Windows, the link worker and the receive thread all touch the table without a lock;
// every field is an atomic of its size. A window stores the value first and then the
// pending mark (release), so whoever sees the mark also sees the value.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "link/slot_space.h"

namespace qrt::link {

struct SlotRecord {
    std::atomic<std::uint16_t> value{0};
    std::atomic<std::uint8_t> retry{0};        // 0..10, wraps to 0
    std::atomic<std::int32_t> received{0};     // > 0: arrived from the device, windows not told yet
    std::atomic<std::int32_t> pending{0};      // > 0: must be written to the device
    std::atomic<std::int32_t> read_request{0}; // > 0: must be requested from the device

    void clear();
};

class ParamTable {
public:
    // Every record (all 1944) cleared, then slots 0..1933 take their defaults.
    void initialise();
    // Every record cleared to zero (the transfer table starts this way).
    void clear();

    static bool is_slot(int slot) { return slot >= 0 && slot < kSlotCount; }

    // The one way a window changes the device: value, then pending mark.
    void write_value(int slot, std::uint16_t value);
    void request_value(int slot);
    std::uint16_t value(int slot) const { return records_[slot].value.load(std::memory_order_relaxed); }

    SlotRecord& operator[](int slot) { return records_[slot]; }
    const SlotRecord& operator[](int slot) const { return records_[slot]; }

    void clear_received_marks();
    void clear_pending_marks();
    void clear_all_marks();
    // Values of slots 0..1933 in order, clearing each received mark; used to save a mode.
    void copy_out(std::uint16_t* destination);
    int count_received() const;

    // Device answers. An acknowledgement only clears the mark when the echo matches the
    // current value, so a slot changed again meanwhile is sent again.
    void store_acknowledgement(int slot, std::uint16_t echoed);
    // A device value replaces what is shown; a pending write stays pending.
    void store_device_value(int slot, std::uint16_t value);

private:
    std::array<SlotRecord, kTableRecords> records_;
};

}  // namespace qrt::link
