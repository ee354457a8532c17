// Element lists built from device slot values.
#include "dsp/channel_elements.h"

#include "link/channel_slots.h"
#include "link/slot_space.h"

#include <gtest/gtest.h>

#include <vector>

namespace qrt::dsp {
namespace {

using link::band_slot;
using link::high_pass_frequency_slot;
using link::high_pass_type_slot;
using link::kSlotCount;
using link::low_pass_frequency_slot;
using link::low_pass_type_slot;

TEST(ChannelElements, DecodesTheCrossoverAndBandRecordsOfOneChannel) {
    std::vector<std::uint16_t> slots(kSlotCount, 0);
    const int c = 5;  // the last channel's records end furthest into the table
    slots[static_cast<std::size_t>(high_pass_type_slot(c))] = 26;
    slots[static_cast<std::size_t>(high_pass_frequency_slot(c))] = 33223;  // 45.5 Hz
    slots[static_cast<std::size_t>(low_pass_type_slot(c))] = 69;
    slots[static_cast<std::size_t>(low_pass_frequency_slot(c))] = 23000;
    for (int b = 0; b < kBandCount; ++b) {
        const auto s = static_cast<std::size_t>(band_slot(c, b));
        slots[s] = 7;
        slots[s + 1] = static_cast<std::uint16_t>(100 + b);
        // Band b holds frequency 100 + b, raw gain 500 − b and raw Q 570 + b, which decode to
        // −b/10 dB and 5.7 + b/100, e.g. band 4 gives −0.4 dB and Q 5.74.
        slots[s + 2] = static_cast<std::uint16_t>(500 - b);
        slots[s + 3] = static_cast<std::uint16_t>(570 + b);
    }
    // Band 3 alone gets type 5, showing each band's type is read from its own slot.
    slots[static_cast<std::size_t>(band_slot(c, 3))] = 5;
    // Neighbouring channel data must not leak in.
    slots[static_cast<std::size_t>(high_pass_type_slot(4))] = 8;

    const ElementList list = element_list_from_slots(slots.data(), c);
    EXPECT_EQ(list[0].type, 26);
    EXPECT_EQ(list[0].frequency, 45.5);
    // Both crossover elements get −10 dB though no gain slot was written for them.
    EXPECT_EQ(list[0].gain, -10.0);
    EXPECT_EQ(list[1].type, 69);
    EXPECT_EQ(list[1].frequency, 23000.0);
    EXPECT_EQ(list[1].gain, -10.0);
    for (int b = 0; b < kBandCount; ++b) {
        const FilterElement& e = list[static_cast<std::size_t>(kFirstBandElement + b)];
        EXPECT_EQ(e.type, b == 3 ? 5 : 7);
        EXPECT_EQ(e.frequency, 100.0 + b);
        EXPECT_DOUBLE_EQ(e.gain, -b / 10.0);
        EXPECT_DOUBLE_EQ(e.q, 5.7 + b / 100.0);
    }
    // Pins the last slot of channel 5's final band at 885.
    EXPECT_EQ(band_slot(5, 14) + 3, 885);
}

TEST(ChannelElements, ChannelOutsideTheSixGivesTheDefaults) {
    const std::vector<std::uint16_t> slots(kSlotCount, 1234);
    // Channels below 0 or above 5 ignore the table, here filled with 1234, and give the default
    // list.
    for (int c : {-1, 6, 19}) {
        const ElementList list = element_list_from_slots(slots.data(), c);
        EXPECT_EQ(list[0].type, 7);
        EXPECT_EQ(list[5].frequency, 0.0);
    }
    // A null table also yields the defaults instead of being read.
    EXPECT_EQ(element_list_from_slots(nullptr, 0)[0].gain, -10.0);
}

}  // namespace
}  // namespace qrt::dsp
