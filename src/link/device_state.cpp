// Start values and the protection check of the shared device state.
#include "link/device_state.h"

namespace qrt::link {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}

void Protection::reset()
{
    protected_count.store(8, kRelaxed);
    mask.store(0, kRelaxed);
    active_mode_protected.store(0, kRelaxed);
    last_active_mode.store(0, kRelaxed);
}

void Protection::check_active_mode(std::uint16_t mode)
{
    last_active_mode.store(mode, kRelaxed);
    // A mode above protected_count leaves active_mode_protected as it was; otherwise bit mode % 32
    // of mask decides, e.g. mode 3 with mask 0x8 reads bit 3 and marks the mode protected.
    if (protected_count.load(kRelaxed) >= mode) {
        const bool bit = (mask.load(kRelaxed) >> (mode % 32)) & 1u;
        active_mode_protected.store(bit ? 1 : 0, kRelaxed);
    }
}

// Zeroes all seven markers, so an answer that arrived earlier cannot satisfy a job that starts
// waiting later.
void AnswerMarkers::clear()
{
    recall.store(0, kRelaxed);
    mode_info.store(0, kRelaxed);
    name_stored.store(0, kRelaxed);
    modes_recall.store(0, kRelaxed);
    modes_store.store(0, kRelaxed);
    mode_info_arrived.store(0, kRelaxed);
    write_echo.store(0, kRelaxed);
}

void DeviceState::initialise()
{
    // Only the live table takes the defaults; the transfer table is just cleared, as each
    // whole-machine transfer refills it.
    table.initialise();
    transfer.clear();
    for (int m = 0; m < kModeCount; ++m)
        mode_names.store(m, nullptr, 0);
    mode_names.clear_received();
    for (auto& b : last_mode_name)
        b.store(0, kRelaxed);
    identity.device_type.store(0, kRelaxed);
    identity.info_a.store(0, kRelaxed);
    identity.info_b.store(0, kRelaxed);
    protection.reset();
    markers.clear();
    upgrade_status.store(0, kRelaxed);
}

}  // namespace qrt::link
