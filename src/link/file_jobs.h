// Jobs that move mode files and whole-machine scenes between the PC and the amplifier.
#pragma once

#include <string_view>
#include <vector>

namespace qrt::link {

class LinkEngine;

// The slots a partial mode file load writes when the caller has no list of its own: every
// slot of the six output channels' parameter layout except the mutes.
std::vector<int> default_partial_slots();

// Command 16 with the mode number and the name's first 20 bytes (zero-padded), up to 3
// attempts of 2 s; true once the device acknowledged it.
bool store_mode_name_on_device(LinkEngine& link, int mode, std::string_view name);
// The same for the mode register's mode and the name bytes of the last mode information
// answer: both come from that one answer, so the name goes back to its own mode.
bool store_current_mode_name(LinkEngine& link);

// Slots of the mode transfer table a whole-machine load sends for each mode (runs of 50
// from slot 0 up to the run starting at 1500), and the one marking the mode complete.
inline constexpr int kSceneRunLength = 50;
inline constexpr int kSceneLoadEnd = 1550;
inline constexpr int kSceneModeSteps = 1546;  // progress steps per mode of a scene load

}  // namespace qrt::link
