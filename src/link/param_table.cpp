// Slot records and the bulk operations on the parameter table.
#include "link/param_table.h"

#include "link/default_values.h"

namespace qrt::link {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}

// Relaxed stores publish nothing, so a thread reading the record while it is cleared may see some
// fields zeroed and others not yet.
void SlotRecord::clear()
{
    value.store(0, kRelaxed);
    retry.store(0, kRelaxed);
    received.store(0, kRelaxed);
    pending.store(0, kRelaxed);
    read_request.store(0, kRelaxed);
}

void ParamTable::clear()
{
    for (auto& r : records_)
        r.clear();
}

void ParamTable::initialise()
{
    // Clearing first zeroes every mark and all 1944 values, so records 1934..1943 stay zero,
    // because only slots 0..1933 take a default.
    clear();
    for (int s = 0; s < kSlotCount; ++s)
        records_[s].value.store(static_cast<std::uint16_t>(kDefaultValues[s]), kRelaxed);
}

void ParamTable::write_value(int slot, std::uint16_t value)
{
    // A slot outside 0..1933 is ignored without any signal to the caller.
    if (!is_slot(slot))
        return;
    records_[slot].value.store(value, kRelaxed);
    records_[slot].pending.store(1, std::memory_order_release);
}

void ParamTable::request_value(int slot)
{
    if (is_slot(slot))
        records_[slot].read_request.store(1, kRelaxed);
}

void ParamTable::clear_received_marks()
{
    for (int s = 0; s < kSlotCount; ++s)
        records_[s].received.store(0, kRelaxed);
}

void ParamTable::clear_pending_marks()
{
    for (int s = 0; s < kSlotCount; ++s)
        records_[s].pending.store(0, kRelaxed);
}

void ParamTable::clear_all_marks()
{
    for (int s = 0; s < kSlotCount; ++s) {
        records_[s].received.store(0, kRelaxed);
        records_[s].pending.store(0, kRelaxed);
        records_[s].read_request.store(0, kRelaxed);
    }
}

void ParamTable::copy_out(std::uint16_t* destination)
{
    for (int s = 0; s < kSlotCount; ++s) {
        // The destination must hold at least 1934 values; each value is read with acquire, which
        // pairs with the release on the received mark.
        destination[s] = records_[s].value.load(std::memory_order_acquire);
        records_[s].received.store(0, kRelaxed);
    }
}

int ParamTable::count_received() const
{
    int n = 0;
    for (int s = 0; s < kSlotCount; ++s)
        n += records_[s].received.load(kRelaxed) != 0 ? 1 : 0;
    return n;
}

void ParamTable::store_acknowledgement(int slot, std::uint16_t echoed)
{
    if (!is_slot(slot))
        return;
    SlotRecord& r = records_[slot];
    // Example: a window writes 5, and the echo 5 clears pending and retry. If the window has
    // written 7 by the time echo 5 arrives, the mark stays set and 7 goes out again.
    if (r.value.load(std::memory_order_acquire) == echoed) {
        r.pending.store(0, kRelaxed);
        r.retry.store(0, kRelaxed);
    }
}

void ParamTable::store_device_value(int slot, std::uint16_t value)
{
    if (!is_slot(slot))
        return;
    records_[slot].value.store(value, kRelaxed);
    // The release pairs with acquire loads, so whoever sees the received mark also sees this
    // value.
    records_[slot].received.store(1, std::memory_order_release);
}

}  // namespace qrt::link
