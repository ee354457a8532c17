// The routing matrix: for each input source a block of cell slots, one per (output, input),
// each holding how much of the input goes to the output. Every window, test and tool that
// touches a mixer cell uses these definitions.
#pragma once

#include <cstdint>

#include "link/channel_slots.h"

namespace qrt::link::mixer {

inline constexpr int kOutputs = kOutputChannels;
inline constexpr int kInputs = 8;        // inputs of a block; a block row is 8 consecutive slots
inline constexpr int kMaxLevel = 100;
inline constexpr int kFullOn = 25601;    // level 100, on: a cell switched on from nothing

// Input-source slot values (slot::kInputSource).
inline constexpr int kSourceAux = 1;
inline constexpr int kSourceBt = 2;
inline constexpr int kSourceHighLevel = 3;
inline constexpr int kSourceOptical = 5;
inline constexpr int kSourceUsb = 7;

// First slots of the four blocks, 64 slots each; BT and USB share one.
inline constexpr int kHighLevelBlock = 1226;
inline constexpr int kDigitalBlock = 1354;
inline constexpr int kOpticalBlock = 1418;
inline constexpr int kAuxBlock = 1482;
inline constexpr int kBlockSlots = 8 * kInputs;  // 8 output rows of which the outputs use 6

// What the inputs of a source are called.
enum class InputNames { HighLevel, Aux, Bt, Usb, Optical };

// The matrix the mixer shows for one input source: inputs first .. count-1 are visible.
struct Source {
    int count;
    int first;
    int block;
    InputNames names;
    bool operator==(const Source&) const = default;
};

// AUX shows its two inputs, the digital sources their last two of eight, the high-level
// input its four; values 4 and 6 keep the high-level block with two and eight inputs.
constexpr Source source_for(int input_source)
{
    switch (input_source) {
    case kSourceAux: return {2, 0, kAuxBlock, InputNames::Aux};
    case kSourceBt: return {8, 6, kDigitalBlock, InputNames::Bt};
    case kSourceUsb: return {8, 6, kDigitalBlock, InputNames::Usb};
    case kSourceOptical: return {8, 6, kOpticalBlock, InputNames::Optical};
    case 4: return {2, 0, kHighLevelBlock, InputNames::HighLevel};
    case 6: return {8, 6, kHighLevelBlock, InputNames::HighLevel};
    default: return {4, 0, kHighLevelBlock, InputNames::HighLevel};
    }
}

constexpr int cell_slot(int block, int output, int input) { return block + kInputs * output + input; }

// A cell's value: level 0..100 in the high byte, 1 in the low byte when the cell is on.
constexpr std::uint16_t cell_value(int level, bool on)
{
    return static_cast<std::uint16_t>(level << 8 | (on ? 1 : 0));
}
constexpr bool cell_on(std::uint16_t value) { return (value & 0xFF) != 0; }
constexpr int cell_level(std::uint16_t value) { return value >> 8; }
// The level shown: an off cell shows 0 although it remembers its level.
constexpr int shown_level(std::uint16_t value) { return cell_on(value) ? cell_level(value) : 0; }
// Switching on keeps a remembered level; a cell with none comes on at full level.
constexpr std::uint16_t switched_on(std::uint16_t value)
{
    return value > 0xFF ? static_cast<std::uint16_t>((value & 0xFF00) | 1) : kFullOn;
}
constexpr std::uint16_t switched_off(std::uint16_t value) { return static_cast<std::uint16_t>(value & 0xFF00); }

}  // namespace qrt::link::mixer
