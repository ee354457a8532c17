// The device's slot space and the slots the link gives fixed roles.
#pragma once

namespace qrt::link {

inline constexpr int kSlotCount = 1934;       // slots 0..1933; every walk covers exactly these
inline constexpr int kTableRecords = 1944;    // records 1934..1943 are room, never slots

namespace slot {
inline constexpr int kIdentity = 0;           // handshake done when the device reports 0x0FFF
inline constexpr int kMasterMute = 1;
inline constexpr int kMasterLevel = 12;       // polled by the idle link; the first of the eight below
inline constexpr int kSurround = 60;          // 3D on/off
inline constexpr int kBassBoost = 61;         // DBB on/off
inline constexpr int kModeComplete = 1546;    // transfer table only: end marker of a mode load
inline constexpr int kInputSource = 1554;     // polled by the idle link
inline constexpr int kDeviceOwnedA = 1559;    // device-owned: file loads leave it alone
inline constexpr int kDeviceOwnedB = 1560;
inline constexpr int kActiveMode = 1562;      // protection is re-checked on every report
inline constexpr int kModeRegister = 1563;    // low byte mode 1..8, high byte request state
inline constexpr int kControllerPresence = 1564;
inline constexpr int kNoiseGate = 1565;
inline constexpr int kDeviceAction = 1566;
inline constexpr int kPolledC = 1568;
// The master level is written to all eight of these slots at once.
inline constexpr int kMasterLevelSlots[8] = {12, 13, 18, 19, 14, 15, 16, 17};
}  // namespace slot

inline constexpr unsigned kIdentityReady = 0x0FFF;

// Slots the amplifier reports and no write changes: its identity, and its active mode
// (recalling a mode changes that).
constexpr bool is_read_only_slot(int s) { return s == slot::kIdentity || s == slot::kActiveMode; }

}  // namespace qrt::link
