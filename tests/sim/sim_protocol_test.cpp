// The simulated amplifier's answers, read back through the PC's own parser: identity,
// reads, writes and their echo, the bulk send, recall, names and the action writes.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/default_values.h"
#include "sim_harness.h"

using namespace qrt::link;
using namespace qrt::sim;
using namespace qrt::sim::test;

namespace {

// The payload is the mode byte followed by a name field of kNameBytes, zero-padded. A name of
// kNameBytes or more fills the field with no terminating zero, and any excess is cut off.
Bytes name_payload(int mode, const std::string& name)
{
    Bytes p(1 + kNameBytes, 0);
    p[0] = static_cast<std::uint8_t>(mode);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kNameBytes), p.begin() + 1);
    return p;
}

}  // namespace

TEST(SimIdentity, DeviceInfoGivesProtectionThenIdentity)
{
    Bench b;
    // Bits 1, 8 and 31 are set, so each byte of the mask is distinct and the order it travels in
    // shows.
    b.sim.set_protected_mask(0x80000102);  // bytes in every position show the byte order
    b.send(cmd::kDeviceInfo);
    const auto answers = b.answers();
    ASSERT_EQ(answers.size(), 2u);
    // The first answer carries the mask low byte first: 0x02, 0x01, 0x00, 0x80.
    EXPECT_EQ(answers[0].payload, (Bytes{1, 8, 0x02, 0x01, 0x00, 0x80}));
    const DeviceState& s = *b.pc.state;
    EXPECT_EQ(s.identity.device_type.load(), kSimDeviceType);
    EXPECT_EQ(s.identity.info_a.load(), kSimInfoA);
    EXPECT_EQ(s.identity.info_b.load(), kSimInfoB);
    EXPECT_EQ(s.protection.protected_count.load(), 8);
    EXPECT_EQ(s.protection.mask.load(), 0x80000102u);
}

TEST(SimIdentity, ProtectedActiveModeIsSeenByThePcAfterRecall)
{
    Bench b;
    b.send(cmd::kRecall, {3});
    b.sim.protect_active_mode();
    // Protecting the active mode after the recall to mode 3 sets bit 3, giving 8.
    EXPECT_EQ(b.sim.protected_mask(), 1u << 3);
    b.send(cmd::kDeviceInfo);
    b.send(cmd::kRead, read_entries({slot::kActiveMode}));
    // The PC learns that the active mode is protected by combining the mask from the device info
    // with the active-mode slot it reads.
    EXPECT_EQ(b.pc.state->protection.active_mode_protected.load(), 1);
    b.send(cmd::kRecall, {2});
    b.send(cmd::kRead, read_entries({slot::kActiveMode}));
    EXPECT_EQ(b.pc.state->protection.active_mode_protected.load(), 0);
}

TEST(SimRead, AnswersEveryRequestedSlotAndSkipsOthers)
{
    Bench b;
    // Slots 1934 and 0xFFFF lie outside the table and get no answer entry.
    Bytes request = read_entries({0, 12, slot::kActiveMode, 1933, 1934, 0xFFFF});
    request.push_back(0x00);  // half an entry is not a request
    b.send(cmd::kRead, request);
    const auto answers = b.answers();
    ASSERT_EQ(answers.size(), 1u);
    // The known slots are answered in request order: slot 0 reads 0x0FFF, slot 12 reads 6000, the
    // active mode reads 1, and slot 1933 reads 0.
    EXPECT_EQ(answers[0].payload, write_entries({{0, 0x0FFF}, {12, 6000}, {slot::kActiveMode, 1}, {1933, 0}}));
    const ParamTable& t = b.pc.state->table;
    EXPECT_EQ(t.value(0), kIdentityReady);
    EXPECT_EQ(t.count_received(), 4);
}

TEST(SimRead, LongRequestIsAnsweredInFramesThePcAccepts)
{
    Bench b;
    Bytes request;
    // 70 read entries are more than one short answer frame holds, so the answer must be split.
    for (int s = 100; s < 170; ++s)
        append_read_entry(request, s);
    b.send(cmd::kRead, request);
    const auto raw = b.raw();
    // The 70 answers arrive in 2 frames, and each frame's payload stays within what the PC accepts
    // as a short frame.
    ASSERT_EQ(raw.size(), 2u);
    for (const auto& f : raw)
        EXPECT_LE(f.size() - kFrameOverhead, kMaxShortPayload);
    EXPECT_EQ(b.pc.state->table.count_received(), 70);
}

TEST(SimWrite, EchoClearsThePcPendingMarksAndStores)
{
    Bench b;
    ParamTable& t = b.pc.state->table;
    // Writing on the PC marks these slots pending until the device echoes the same value.
    t.write_value(100, 1234);
    t.write_value(1933, 7);
    b.send(cmd::kWrite, write_entries({{100, 1234}, {1933, 7}}));
    EXPECT_EQ(t[100].pending.load(), 0);
    EXPECT_EQ(t[1933].pending.load(), 0);
    EXPECT_EQ(b.sim.slot(100), 1234);
    EXPECT_EQ(b.sim.slot(1933), 7);
    // Only the active mode's stored copy follows the live slots; mode 2 still holds its default.
    EXPECT_EQ(b.sim.mode_values(1)[100], 1234);  // the active mode keeps the change
    EXPECT_EQ(b.sim.mode_values(2)[100], kDefaultValues[100]);
}

TEST(SimWrite, DeviceOwnedSlotsKeepTheirValueAndSayWhatTheyHold)
{
    Bench b;
    ParamTable& t = b.pc.state->table;
    t.write_value(0, 0x2320);
    t.write_value(slot::kActiveMode, 5);
    b.send(cmd::kWrite, write_entries({{0, 0x2320}, {slot::kActiveMode, 5}, {1934, 9}}));
    const auto answers = b.answers();
    ASSERT_EQ(answers.size(), 1u);
    // Slot 0 and the active-mode slot keep their values, and the echo reports what they hold
    // (0x0FFF and 1). Slot 1934 is echoed back exactly as it was sent.
    EXPECT_EQ(answers[0].payload, write_entries({{0, 0x0FFF}, {slot::kActiveMode, 1}, {1934, 9}}));
    EXPECT_EQ(b.sim.slot(0), kIdentityReady);
    EXPECT_EQ(b.sim.active_mode(), 1);
    // A refused write stays pending on the PC instead of passing for stored.
    EXPECT_EQ(t[0].pending.load(), 1);
    EXPECT_EQ(t[slot::kActiveMode].pending.load(), 1);
}

TEST(SimBulk, SendAllDeliversEverySlotInShortFrames)
{
    Bench b;
    // Slot 500 is changed first so the bulk send can be seen to carry live values, not defaults;
    // clear then discards the echo.
    b.send(cmd::kWrite, write_entries({{500, 4242}}));
    b.clear();
    b.send(cmd::kSendAll);
    const auto raw = b.raw();
    // The slot count is rounded up to whole frames; the pty test shows this is 33 frames.
    EXPECT_EQ(raw.size(), (kSlotCount + kEntriesPerBulkFrame - 1) / kEntriesPerBulkFrame);
    for (const auto& f : raw) {
        // Bulk frames use the read command code, so the PC stores them like answers to reads.
        EXPECT_EQ(f[2], cmd::kRead);
        EXPECT_LT(f.size() - kFrameOverhead, 250u);
    }
    const ParamTable& t = b.pc.state->table;
    EXPECT_EQ(t.count_received(), kSlotCount);
    const auto live = b.sim.slot_values();
    for (int s = 0; s < kSlotCount; ++s)
        ASSERT_EQ(t.value(s), live[s]) << "slot " << s;
    EXPECT_EQ(t.value(500), 4242);
}

TEST(SimModes, RecallSwapsLiveSlotsAndKeepsEachModesChanges)
{
    Bench b;
    // This write lands in mode 1, the active mode, and the recall to mode 2 loads mode 2's own
    // values.
    b.send(cmd::kWrite, write_entries({{12, 1111}}));
    b.send(cmd::kRecall, {2});
    EXPECT_EQ(b.pc.state->markers.recall.load(), cmd::kRecall);
    EXPECT_EQ(b.sim.active_mode(), 2);
    EXPECT_EQ(b.sim.slot(slot::kActiveMode), 2);
    EXPECT_EQ(b.sim.slot(12), kDefaultValues[12]);
    b.send(cmd::kWrite, write_entries({{12, 2222}}));
    b.send(cmd::kRecall, {1});
    // Returning to mode 1 brings back 1111, so each mode keeps the changes made while it was
    // active.
    EXPECT_EQ(b.sim.slot(12), 1111);
    b.send(cmd::kRecall, {2});
    EXPECT_EQ(b.sim.slot(12), 2222);
}

TEST(SimModes, BadModeNumbersAreIgnored)
{
    Bench b;
    // Modes 0, 9 and 255 are each refused by every command that takes a mode number.
    for (std::uint8_t m : {0, 9, 255}) {
        b.send(cmd::kRecall, {m});
        b.send(cmd::kModeInfo, {m});
        b.send(cmd::kStoreName, name_payload(m, "X"));
        b.send(cmd::kTransferRead, {m, 10, 0, 0});
        b.send(cmd::kTransferWrite, {m, 1, 0, 12, 0, 1});
    }
    // A refused mode number gets no answer at all and changes nothing on the device.
    EXPECT_TRUE(b.answers().empty());
    EXPECT_EQ(b.sim.active_mode(), 1);
    EXPECT_EQ(b.sim.slot_values(), device_defaults());
}

TEST(SimModes, ModeInfoAndNameStoreReachThePcNameTable)
{
    Bench b;
    b.send(cmd::kModeInfo, {3});
    const DeviceState& s = *b.pc.state;
    // The PC's name table is indexed from zero, so mode 3's name "Mode3" sits at index 2.
    EXPECT_EQ(s.mode_names.name(2), "Mode3");
    EXPECT_EQ(s.table.value(slot::kModeRegister), 3);
    EXPECT_EQ(s.markers.mode_info.load(), cmd::kModeInfo);

    struct Case { std::uint8_t command; int mode; std::string name; };
    const Case cases[] = {
        {cmd::kStoreName, 3, "Bass Boost"},
        {cmd::kTransferName, 5, "12345678901234567890"},  // all 20 bytes
        {cmd::kStoreName, 6, "A"},
    };
    for (const auto& c : cases) {
        b.send(c.command, name_payload(c.mode, c.name));
        EXPECT_EQ(b.sim.mode_name(c.mode), c.name);
        b.send(cmd::kModeInfo, {static_cast<std::uint8_t>(c.mode)});
        EXPECT_EQ(s.mode_names.name(c.mode - 1), c.name);
    }
    EXPECT_EQ(s.markers.name_stored.load(), cmd::kStoreName);
    // A payload holding only the mode byte carries no name bytes.
    b.send(cmd::kStoreName, {7});  // a name store without name bytes clears the name
    EXPECT_EQ(b.sim.mode_name(7), "");
}

TEST(SimModes, ModesWindowRequestsAreAcknowledged)
{
    Bench b;
    b.send(cmd::kModesRecall, {1, 1});
    b.send(cmd::kModesStore, {1, 1});
    EXPECT_EQ(b.pc.state->markers.modes_recall.load(), cmd::kModesRecall);
    EXPECT_EQ(b.pc.state->markers.modes_store.load(), cmd::kModesStore);
}

TEST(SimActions, FactoryResetRestoresEverythingAndIsEchoed)
{
    Bench b;
    b.send(cmd::kWrite, write_entries({{100, 1}}));
    b.send(cmd::kRecall, {3});
    b.send(cmd::kWrite, write_entries({{200, 2}}));
    b.send(cmd::kStoreName, name_payload(4, "Mine"));
    b.sim.protect_active_mode();
    b.clear();
    // This exact write payload works as a factory reset and is echoed back unchanged.
    b.send(cmd::kWrite, {0x83, 0x4F, 0xD7, 0xF3});
    const auto answers = b.answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].payload, (Bytes{0x83, 0x4F, 0xD7, 0xF3}));
    EXPECT_EQ(b.sim.active_mode(), 1);
    // The reset also clears protection and makes mode 1 active again.
    EXPECT_EQ(b.sim.protected_mask(), 0u);
    EXPECT_EQ(b.sim.slot_values(), device_defaults());
    for (int m = 1; m <= kModeCount; ++m) {
        EXPECT_EQ(b.sim.mode_values(m), device_defaults()) << m;
        // After a factory reset every mode gets its default name, "Mode" followed by its number.
        EXPECT_EQ(b.sim.mode_name(m), "Mode" + std::to_string(m));
    }
}

TEST(SimActions, DeleteModeClearsOnlyThatMode)
{
    Bench b;
    // Slot 12 of modes 4 and 3 is given distinct values so the test can show that deleting mode 4
    // leaves mode 3 alone.
    b.send(cmd::kTransferWrite, {4, 1, 0, 12, 0x11, 0x22});
    b.send(cmd::kTransferWrite, {3, 1, 0, 12, 0x33, 0x44});
    b.send(cmd::kWrite, write_entries({{12, 999}}));  // mode 1, active
    const std::uint16_t action_before = b.sim.slot(slot::kDeviceAction);
    b.clear();
    // The last byte of this action write, 4, picks the mode to delete.
    b.send(cmd::kWrite, {0x06, 0x1E, 0xB5, 4});
    ASSERT_EQ(b.answers().size(), 1u);
    EXPECT_EQ(b.answers()[0].payload, (Bytes{0x06, 0x1E, 0xB5, 4}));
    EXPECT_EQ(b.sim.mode_values(4), device_defaults());
    // Unlike a factory reset, deleting a mode leaves its name empty rather than giving it a
    // default name.
    EXPECT_EQ(b.sim.mode_name(4), "");
    EXPECT_EQ(b.sim.mode_values(3)[12], 0x3344);
    EXPECT_EQ(b.sim.slot(12), 999);
    // The action write is echoed but does not change the device-action slot.
    EXPECT_EQ(b.sim.slot(slot::kDeviceAction), action_before);
    b.send(cmd::kModeInfo, {4});
    // Mode 4 appears at index 3 of the PC's zero-based name table.
    EXPECT_EQ(b.pc.state->mode_names.name(3), "");
    // Deleting the active mode also resets the live slots, its working copy.
    b.send(cmd::kWrite, {0x06, 0x1E, 0xB5, 1});
    EXPECT_EQ(b.sim.slot(12), kDefaultValues[12]);
}
