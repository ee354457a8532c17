// The slot mirror: defaults, marks, acknowledgements, device values, names, channel slots.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/channel_slots.h"
#include "link/default_values.h"
#include "link/device_state.h"
#include "link/mode_names.h"
#include "link/param_table.h"

using namespace qrt::link;

namespace {
// Builds a table on the heap and initialises it, so every test starts from the default values with
// no marks set.
std::unique_ptr<ParamTable> fresh_table()
{
    auto t = std::make_unique<ParamTable>();
    t->initialise();
    return t;
}
}  // namespace

// Each row pins one slot's default value, and the streamed slot number tells which row failed.
TEST(Defaults, TellingRows)
{
    struct Row { int slot; unsigned value; };
    const Row rows[] = {
        {0, 0x2320}, {1, 0}, {11, 0}, {12, 6000}, {19, 6000}, {26, 6000}, {33, 6000},
        {50, 6}, {51, 12}, {52, 15}, {53, 18}, {54, 22}, {55, 23},
        {1554, 7}, {1555, 1}, {1556, 3}, {1559, 18}, {1560, 0x3456}, {1562, 1}, {1563, 0x0601},
        {1565, 9}, {1567, 2}, {1568, 55}, {1569, 500}, {1571, 0x2320},
        {1572, 7}, {1573, 33405}, {1574, 500}, {1575, 119}, {1577, 360}, {1609, 20000},
        {1613, 33405}, {1889, 20000}, {1891, 119},
        {1892, 600}, {1899, 600}, {1900, 550}, {1915, 550}, {1916, 600}, {1923, 600}, {1924, 0}, {1933, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(kDefaultValues[r.slot], r.value) << "slot " << r.slot;
}

TEST(Defaults, EverySlotIsSixteenBitsAndEqBandsAreValid)
{
    // The 15 band frequencies a reset gives every output channel, in band order.
    const unsigned reset[15] = {40, 63, 125, 250, 400, 630, 800, 1250, 2000, 3150, 5000, 6300, 8000, 12500, 16000};
    for (unsigned v : kDefaultValues)
        EXPECT_LE(v, 0xFFFFu);
    for (int c = 0; c < kOutputChannels; ++c) {
        for (int b = 0; b < 15; ++b) {
            EXPECT_EQ(kDefaultValues[band_slot(c, b, 0)], 7u);
            // A frequency below 100 is stored as 32768 plus ten times the frequency, and any other
            // as it is: 40 becomes 33168, 63 becomes 33398, and 125 stays 125.
            const unsigned f = reset[b] < 100 ? 32768 + reset[b] * 10 : reset[b];
            EXPECT_EQ(kDefaultValues[band_slot(c, b, 1)], f);
            EXPECT_EQ(kDefaultValues[band_slot(c, b, 2)], 500u);
            EXPECT_EQ(kDefaultValues[band_slot(c, b, 3)], 570u);
        }
        const unsigned hp = kDefaultValues[channel_param_slot(c, param::kHighPassType)];
        const unsigned lp = kDefaultValues[channel_param_slot(c, param::kLowPassType)];
        // Only 64, 66 and 68 pass, and the low-pass type must be the next number, as in 66 and 67.
        EXPECT_TRUE(hp >= 64 && hp <= 69 && hp % 2 == 0) << hp;  // an OFF high-pass code
        EXPECT_EQ(lp, hp + 1);
    }
}

TEST(ParamTable, InitialiseGivesDefaultsAndNoMarks)
{
    auto t = fresh_table();
    // ASSERT stops at the first wrong slot instead of reporting every slot of a table this size.
    for (int s = 0; s < kSlotCount; ++s) {
        ASSERT_EQ(t->value(s), kDefaultValues[s]);
        // OR-ing the four marks gives zero only when pending, received, read_request and retry are
        // all zero.
        ASSERT_EQ((*t)[s].pending.load() | (*t)[s].received.load() | (*t)[s].read_request.load() | (*t)[s].retry.load(), 0);
    }
    EXPECT_EQ(t->count_received(), 0);
}

TEST(ParamTable, AcknowledgementClearsOnlyWhenEchoMatches)
{
    auto t = fresh_table();
    t->write_value(100, 1234);
    (*t)[100].retry = 3;
    // The echo 999 differs from the written 1234, so both the pending mark and the retry count of
    // 3 stay.
    t->store_acknowledgement(100, 999);  // stale echo of an older value
    EXPECT_EQ((*t)[100].pending.load(), 1);
    EXPECT_EQ((*t)[100].retry.load(), 3);
    t->store_acknowledgement(100, 1234);
    EXPECT_EQ((*t)[100].pending.load(), 0);
    EXPECT_EQ((*t)[100].retry.load(), 0);
}

TEST(ParamTable, DeviceValueReplacesShownValueButKeepsPendingWrite)
{
    auto t = fresh_table();
    t->write_value(200, 42);
    // The device's 7 overwrites the 42 that was written, yet the write stays pending and the slot
    // is also marked received.
    t->store_device_value(200, 7);
    EXPECT_EQ(t->value(200), 7);
    EXPECT_EQ((*t)[200].pending.load(), 1);
    EXPECT_EQ((*t)[200].received.load(), 1);
}

TEST(ParamTable, OutOfRangeSlotsChangeNothing)
{
    auto t = fresh_table();
    // Covers a negative slot, the first slot past the end, and slots further out up to 0xFFFF.
    for (int slot : {-1, kSlotCount, kSlotCount + 5, 0xFFFF}) {
        t->write_value(slot, 1);
        t->store_device_value(slot, 1);
        t->store_acknowledgement(slot, 1);
    }
    // The table holds records beyond kSlotCount, and none of them may take the value or marks
    // aimed at out-of-range slots.
    for (int r = kSlotCount; r < kTableRecords; ++r)
        EXPECT_EQ((*t)[r].value.load() | (*t)[r].pending.load() | (*t)[r].received.load(), 0);
    EXPECT_EQ(t->count_received(), 0);
}

TEST(ParamTable, CopyOutClearsReceivedMarksAndCountsThem)
{
    auto t = fresh_table();
    // Each slot gets its own number plus one, so slot 1933 must read back 1934.
    for (int s : {0, 5, 1933})
        t->store_device_value(s, static_cast<std::uint16_t>(s + 1));
    EXPECT_EQ(t->count_received(), 3);
    std::vector<std::uint16_t> out(kSlotCount);
    t->copy_out(out.data());
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[5], 6);
    EXPECT_EQ(out[1933], 1934);
    // Slot 12 was never touched and still copies out its default of 6000.
    EXPECT_EQ(out[12], 6000);
    EXPECT_EQ(t->count_received(), 0);
}

TEST(ModeNames, TrailingNonPrintableBytesAreZeroedOnly)
{
    struct Case { std::vector<std::uint8_t> in; std::vector<std::uint8_t> out; };
    const Case cases[] = {
        {{'A', 'B', ' ', 0x01, 0xF5}, {'A', 'B', 0, 0, 0}},
        {{'A', 0xF0, 'B', 0x20}, {'A', 0xF0, 'B', 0}},   // 0xF0 in the middle stays
        {{'A', ' ', 'B'}, {'A', ' ', 'B'}},              // 0x20 in the middle stays
        {{0x10, 0x20, 0xFF}, {0, 0, 0}},
        // GBK "低音": the last character's second byte is 0xF4 and belongs to the name.
        {{0xB5, 0xCD, 0xD2, 0xF4, 0xFF, 0x20}, {0xB5, 0xCD, 0xD2, 0xF4, 0, 0}},
        {{0xD6, 0xD0, 0xF5}, {0xD6, 0xD0, 0}},  // after a whole character it is padding
    };
    for (const auto& c : cases) {
        // trim_mode_name works in place, so each case trims a copy of its input.
        auto bytes = c.in;
        trim_mode_name(bytes.data(), bytes.size());
        EXPECT_EQ(bytes, c.out);
    }
}

TEST(ModeNames, StoreLimitsToBufferAndFlagsByModeNumber)
{
    ModeNameTable names;
    std::vector<std::uint8_t> long_name(40, 'x');
    // A 40-byte name is cut to kModeNameBytes.
    names.store(7, long_name.data(), long_name.size());
    EXPECT_EQ(names.name(7), std::string(kModeNameBytes, 'x'));
    // Received flags are kept per mode number: setting mode 8 leaves modes 1 and 9 clear.
    names.set_received(8, true);
    EXPECT_TRUE(names.received(8));
    EXPECT_FALSE(names.received(1));
    EXPECT_FALSE(names.received(9));
}

TEST(ChannelSlots, LayoutRows)
{
    struct Row { int c, p, slot; };
    // Parameters 0 to 123 run from slot 146 in steps of 136 per channel, so channel 1 starts at
    // 282 and channel 5's parameter 59 is 146 + 680 + 59. Parameters 124 and up sit elsewhere,
    // such as 26 plus the channel for parameter 124.
    const Row rows[] = {
        {0, 0, 146}, {0, 123, 269}, {1, 0, 282}, {5, 59, 146 + 680 + 59},
        {0, 124, 26}, {5, 124, 31}, {3, 125, 5},
        {0, 126, 143}, {0, 127, 142}, {0, 128, 144}, {2, 129, 139 + 272}, {2, 130, 138 + 272}, {2, 131, 140 + 272},
        {4, 132, 77}, {1, 133, 107}, {1, 134, 105}, {1, 135, 106},
    };
    for (const auto& r : rows)
        EXPECT_EQ(kChannelSlots[r.c][r.p], r.slot) << "c=" << r.c << " p=" << r.p;
}

TEST(Protection, ActiveModeBitIsReadWhenCountCoversIt)
{
    Protection p;
    // reset comes first, so the flag and fields start from known values before the test sets the
    // count and the mask.
    p.reset();
    p.protected_count = 3;
    p.mask = 0b0100;
    // Mode 2 is within the count of 3 and bit 2 of the mask is set, so the flag becomes 1. For
    // mode 1, bit 1 is clear and the flag returns to 0.
    p.check_active_mode(2);
    EXPECT_EQ(p.active_mode_protected.load(), 1);
    p.check_active_mode(1);
    EXPECT_EQ(p.active_mode_protected.load(), 0);
    p.mask = 0xFFFFFFFF;
    p.check_active_mode(5);  // beyond the protected count: flag keeps its value
    EXPECT_EQ(p.active_mode_protected.load(), 0);
}
