// The routing matrix: which block and inputs each input source shows, and the cell encoding.
#include <gtest/gtest.h>

#include "link/mixer_slots.h"

namespace qrt::link::mixer {
namespace {

TEST(MixerSlots, InputSourceChoosesInputsAndBlock)
{
    using N = InputNames;
    struct Case { int source; Source expected; } cases[] = {
        {1, {2, 0, 1482, N::Aux}},       {2, {8, 6, 1354, N::Bt}},        {7, {8, 6, 1354, N::Usb}},
        {5, {8, 6, 1418, N::Optical}},   {3, {4, 0, 1226, N::HighLevel}}, {4, {2, 0, 1226, N::HighLevel}},
        {6, {8, 6, 1226, N::HighLevel}}, {0, {4, 0, 1226, N::HighLevel}}, {99, {4, 0, 1226, N::HighLevel}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(source_for(c.source), c.expected) << "input source " << c.source;
}

TEST(MixerSlots, CellsOfEachBlockStayInsideIt)
{
    // Output 0's BT-L cell, and the last cell of each block.
    EXPECT_EQ(cell_slot(source_for(kSourceBt).block, 0, 6), 1360);
    for (int block : {kHighLevelBlock, kDigitalBlock, kOpticalBlock, kAuxBlock}) {
        EXPECT_EQ(cell_slot(block, 7, 7), block + kBlockSlots - 1);
        EXPECT_LT(cell_slot(block, kOutputs - 1, kInputs - 1), block + kBlockSlots);
    }
    EXPECT_EQ(kAuxBlock + kBlockSlots, 1546);  // the last block ends where the mode marker starts
}

TEST(MixerSlots, CellEncodingRemembersTheLevelWhileOff)
{
    EXPECT_EQ(cell_value(40, true), 10241);
    EXPECT_EQ(cell_value(0, false), 0);
    EXPECT_EQ(switched_on(0), kFullOn);
    EXPECT_EQ(shown_level(switched_on(0)), 100);
    const std::uint16_t off = switched_off(cell_value(37, true));
    EXPECT_EQ(off, 37 << 8);
    EXPECT_EQ(shown_level(off), 0);
    EXPECT_FALSE(cell_on(off));
    EXPECT_EQ(switched_on(off), cell_value(37, true));
    // A value with only the enable byte set has no level to remember.
    EXPECT_EQ(switched_on(1), kFullOn);
}

}  // namespace
}  // namespace qrt::link::mixer
