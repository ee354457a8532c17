// What the PC knows of the connected amplifier, shared by windows, the link worker and
// the receive thread: the slot mirror, the mode transfer table, mode names, identity,
// protection state and the markers that answers set for the jobs waiting on them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "link/mode_names.h"
#include "link/param_table.h"

namespace qrt::link {

struct Identity {
    std::atomic<std::uint16_t> device_type{0};
    std::atomic<std::uint8_t> info_a{0};  // stored, not used
    std::atomic<std::uint8_t> info_b{0};
};

struct Protection {
    std::atomic<std::uint8_t> protected_count{8};  // 8 until the device reports otherwise
    std::atomic<std::uint32_t> mask{0};
    std::atomic<std::uint8_t> active_mode_protected{0};
    std::atomic<std::uint16_t> last_active_mode{0};

    void reset();
    // Re-evaluated whenever the device reports its active mode.
    void check_active_mode(std::uint16_t mode);
};

// Answers that jobs wait for set these to their command code; the job clears them.
struct AnswerMarkers {
    std::atomic<std::int32_t> recall{0};       // command 1
    std::atomic<std::int32_t> mode_info{0};    // command 4
    std::atomic<std::int32_t> name_stored{0};  // command 16
    std::atomic<std::int32_t> modes_recall{0}; // command 32
    std::atomic<std::int32_t> modes_store{0};  // command 33
    std::atomic<std::uint8_t> mode_info_arrived{0};
    // The last write entry the device echoed, slot << 16 | value. The device action
    // writes confirm their own entry by it (factory reset names no table slot at all).
    std::atomic<std::uint32_t> write_echo{0};

    void clear();
};

struct DeviceState {
    ParamTable table;
    ParamTable transfer;   // whole-machine transfers only
    ModeNameTable mode_names;
    // Raw name bytes of the last mode information answer (what a name store sends back).
    std::array<std::atomic<std::uint8_t>, kModeNameBytes> last_mode_name{};
    Identity identity;
    Protection protection;
    AnswerMarkers markers;
    std::atomic<std::int32_t> upgrade_status{0};

    // Defaults in the table, everything else back to its start value.
    void initialise();
};

}  // namespace qrt::link
