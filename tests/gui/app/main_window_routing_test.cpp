// Item writes, linked-channel mirroring and display refresh of the main window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dsp/encodings.h"
#include "gui/app/main_window_routing.h"
#include "link/channel_slots.h"

namespace qrt::gui {
namespace {

// The fixture gives each test a parameter table that is initialised and has all marks cleared, so
// pending reflects only the test's own writes. notice appends each reported slot to notices in
// call order.
struct MainWindowTable : ::testing::Test {
    std::unique_ptr<link::ParamTable> table = std::make_unique<link::ParamTable>();
    std::vector<int> notices;
    SlotNotice notice = [this](int s) { notices.push_back(s); };
    void SetUp() override { table->initialise(); table->clear_all_marks(); }
    // pending is a counter, and any value above zero counts as an outstanding write.
    bool pending(int s) const { return (*table)[s].pending.load() > 0; }
};

// The case holds a window and item, the slots the item writes, and the channel and parameter it
// mirrors, with -1 for both when the item mirrors nothing.
struct ItemCase {
    int window, item;
    std::vector<int> slots;
    int channel, parameter;
};

TEST(MainWindowItems, ItemsWriteTheirSlotsAndMirrorTheirParameter)
{
    // Item 0 of window 8 writes eight slots at once and mirrors nothing. Items 1 and 13 of window
    // 8 both write slot 26 as channel 0's parameter 124, while item 18 writes slot 31 as channel
    // 5's.
    const ItemCase cases[] = {
        {0, 0, {147}, 0, 1},            {2, 14, {147 + 272 + 56}, 2, 57},
        {1, 31, {149 + 136}, 1, 3},     {5, 76, {148 + 680 + 56}, 5, 58},
        {3, 93, {139 + 408}, 3, 129},   {3, 94, {138 + 408}, 3, 130},
        {4, 96, {143 + 544}, 4, 126},   {4, 97, {142 + 544}, 4, 127},
        {1, 99, {107}, 1, 133},         {1, 100, {105}, 1, 134},
        {1, 101, {106}, 1, 135},        {8, 0, {12, 13, 18, 19, 14, 15, 16, 17}, -1, -1},
        {8, 1, {26}, 0, 124},           {8, 18, {31}, 5, 124},
        {8, 13, {26}, 0, 124},          {8, 9, {75}, -1, -1},
        {8, 19, {1}, -1, -1},           {8, 25, {7}, -1, -1},
        {8, 38, {60}, -1, -1},          {8, 39, {61}, -1, -1},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels every failure inside the loop with the case's window and item.
        SCOPED_TRACE(testing::Message() << "window " << c.window << " item " << c.item);
        const auto t = item_target(c.window, c.item);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->slot_list, c.slots);
        EXPECT_EQ(t->channel, c.channel);
        EXPECT_EQ(t->parameter, c.parameter);
        // A mirrored parameter's slot is the one written.
        if (c.channel >= 0) {
            // Only mirrored items are checked here, and only against their first slot.
            EXPECT_EQ(link::kChannelSlots[c.channel][c.parameter], c.slots[0]);
        }
    }
    // These pairs must map to no target: unassigned item numbers in windows 0 and 8, and the items
    // of windows 6, 7 and 9 tried here.
    for (auto [w, i] : {std::pair{0, 15}, {0, 95}, {0, 98}, {6, 0}, {7, 1}, {8, 26}, {8, 40}, {9, 0}})
        EXPECT_FALSE(item_target(w, i).has_value()) << w << "," << i;
}

struct MirrorCase {
    const char* name;
    ChannelLinks links;
    int source;
    std::vector<int> partners;
};

TEST(MainWindowMirroring, PartnersFollowTheLinkButtons)
{
    // Going by the case names, the flags are front, rear, all and bass. Front pairs 0 and 1, rear
    // pairs 2 and 3, bass pairs 4 and 5, and all spans 0 to 3. Partners start after the source and
    // wrap around, so source 2 gives 3, 0, 1. A channel outside 0 to 5 has no partners even with
    // every flag set.
    const MirrorCase cases[] = {
        {"none", {}, 0, {}},
        {"front from 0", {true, false, false, false}, 0, {1}},
        {"front from 1", {true, false, false, false}, 1, {0}},
        {"front does not reach rear", {true, false, false, false}, 2, {}},
        {"rear from 3", {false, true, false, false}, 3, {2}},
        {"all from 0", {false, false, true, false}, 0, {1, 2, 3}},
        {"all from 2", {false, false, true, false}, 2, {3, 0, 1}},
        {"all does not reach bass", {false, false, true, false}, 4, {}},
        {"bass from 5", {false, false, false, true}, 5, {4}},
        {"no channel 6", {true, true, true, true}, 6, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linked_partners(c.source, c.links), c.partners) << c.name;
}

TEST_F(MainWindowTable, OrdinaryParameterCopiesOnlyDifferingValues)
{
    // With only the all flag set, channel 0's partners are 1, 2 and 3.
    const ChannelLinks all{false, false, true, false};
    const int p = 4 * 3 + 2;  // band 3 gain
    // write_value marks the source pending, and the marks are cleared afterwards, so any pending
    // left later comes from the mirror. The direct store on the next line leaves no mark at all.
    table->write_value(link::kChannelSlots[0][p], 612);
    table->clear_all_marks();
    (*table)[link::kChannelSlots[2][p]].value.store(612);  // already equal: untouched
    mirror_parameter(*table, all, 0, p, notice);
    // Notices come in partner order and skip channel 2, whose value already matched; the source
    // itself is neither notified nor marked.
    EXPECT_EQ(notices, (std::vector<int>{link::kChannelSlots[1][p], link::kChannelSlots[3][p]}));
    for (int k : {1, 3}) {
        EXPECT_EQ(table->value(link::kChannelSlots[k][p]), 612);
        EXPECT_TRUE(pending(link::kChannelSlots[k][p]));
    }
    EXPECT_FALSE(pending(link::kChannelSlots[2][p]));
    EXPECT_FALSE(pending(link::kChannelSlots[0][p]));
}

TEST_F(MainWindowTable, OutputLevelKeepsThePartnersPolarityAndAlwaysCopies)
{
    const ChannelLinks front{true, false, false, false};
    // Each case is source, partner and expected value, and the result is the source's value below
    // 5000 plus the partner's 5000 part. For example, 5300 onto 100 gives 300, and 300 onto 5100
    // gives 5300. In the last two cases the value does not change, yet the slot is still written,
    // marked and notified.
    struct Case { int source, partner, expected; } cases[] = {
        {300, 100, 300}, {5300, 100, 300}, {300, 5100, 5300}, {5300, 5300, 5300}, {300, 300, 300},
    };
    for (const auto& c : cases) {
        notices.clear();
        // Marks and notices are reset per case, so each case checks only its own mirror.
        table->clear_all_marks();
        (*table)[26].value.store(static_cast<std::uint16_t>(c.source));
        (*table)[27].value.store(static_cast<std::uint16_t>(c.partner));
        // Mirroring from channel 0 over the front link writes slot 27, the partner of the source's
        // slot 26.
        mirror_parameter(*table, front, 0, link::param::kOutputLevel, notice);
        EXPECT_EQ(table->value(27), c.expected) << c.source << " -> " << c.partner;
        EXPECT_TRUE(pending(27));
        EXPECT_EQ(notices, std::vector<int>{27});
    }
}

TEST_F(MainWindowTable, MuteIsNeverMirroredAndCopyPromptSkipsTheDelay)
{
    // With front, rear and bass linked, mirroring the mute parameter still produces no notices,
    // even though a value was stored first.
    const ChannelLinks pairs{true, true, false, true};
    (*table)[2].value.store(1);
    mirror_parameter(*table, pairs, 0, link::param::kOutputMute, notice);
    EXPECT_TRUE(notices.empty());

    // The right channels 1, 3 and 5 get distinctive values for delay and for parameter 10. Copying
    // right to left then carries parameter 10 to channels 0, 2 and 4 but leaves their delay as it
    // was.
    for (int c : {1, 3, 5}) {
        (*table)[link::kChannelSlots[c][link::param::kOutputDelay]].value.store(77);
        (*table)[link::kChannelSlots[c][10]].value.store(999);
    }
    copy_linked_pairs(*table, pairs, 1, notice);  // right to left
    for (int c : {0, 2, 4}) {
        EXPECT_EQ(table->value(link::kChannelSlots[c][10]), 999);
        EXPECT_NE(table->value(link::kChannelSlots[c][link::param::kOutputDelay]), 77);
    }
}

TEST(MainWindowRefresh, ReportedSlotsReachTheirControls)
{
    using W = RefreshTarget::Window;
    // Each case maps a slot and the channel on display to the window and control that shows it,
    // with None and -1 when nothing on screen does. Slot 114 reaches EQ control 99 with channel 2
    // shown but nothing with channel 1 shown. Slots 14 and 19 both reach control 0, while slot 16
    // reaches nothing.
    struct Case { int slot, channel; W window; int control; } cases[] = {
        {1, 0, W::Channel, 19},  {7, 3, W::Channel, 25},   {14, 0, W::Channel, 0},  {19, 0, W::Channel, 0},
        {16, 0, W::None, -1},    {28, 0, W::Channel, 3},   {61, 0, W::Channel, 39}, {78, 0, W::Channel, 12},
        {98 + 14, 2, W::Eq, 100}, {99 + 14, 2, W::Eq, 101}, {100 + 14, 2, W::Eq, 99}, {100 + 14, 1, W::None, -1},
        {139 + 136, 1, W::Eq, 93}, {138, 0, W::Eq, 94},     {142, 0, W::Eq, 97},     {143, 0, W::Eq, 96},
        {147 + 136 + 8, 1, W::Eq, 2}, {148 + 56, 0, W::Eq, 76}, {149, 0, W::Eq, 31}, {150, 0, W::None, -1},
        {147, 1, W::None, -1},   {147 + 136 * 5, 6, W::None, -1}, {1554, 0, W::None, -1},
    };
    for (const auto& c : cases) {
        const auto t = refresh_target(c.slot, c.channel);
        EXPECT_EQ(t.window, c.window) << "slot " << c.slot;
        EXPECT_EQ(t.control, c.control) << "slot " << c.slot;
    }
}

TEST_F(MainWindowTable, DefaultBandCentresUseTheFrequencyEncodingWithoutPending)
{
    // From the two encoding checks below: values under 100 are stored as 32768 plus whole tenths,
    // so 99.99 gives 999. From 100 up the value is stored in whole units with the fraction
    // dropped, so 100.7 gives 100. Thus slot 147 holds 40.0 and 155 holds 125. The band slots step
    // by 4, up to channel 5's last band at 16000.
    write_default_band_frequencies(*table);
    EXPECT_EQ(table->value(147), 32768 + 400);
    EXPECT_EQ(table->value(151), 32768 + 630);
    EXPECT_EQ(table->value(155), 125);
    EXPECT_EQ(table->value(147 + 136 * 5 + 4 * 14), 16000);
    // The defaults are written without leaving a pending mark.
    EXPECT_FALSE(pending(147));
    EXPECT_EQ(dsp::encode_band_frequency(99.99), 32768 + 999);
    EXPECT_EQ(dsp::encode_band_frequency(100.7), 100);
}

}  // namespace
}  // namespace qrt::gui
