// Frame bytes, stream scanning (split, joined, garbage) and the handling of answers.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "link/answers.h"
#include "link/device_state.h"
#include "link/frame.h"
#include "link/frame_scanner.h"
#include "platform/crc16.h"

using namespace qrt::link;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Builds a complete frame. For a 2-byte payload the result is start byte 0x80, length byte 5, the
// command, the payload and a two-byte check value (see GoldenBytes).
Bytes frame(std::uint8_t command, const Bytes& payload) { return build_frame(command, payload); }

// Concatenates the parts in the given order. An empty list gives an empty vector.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Copies the command and payload of every frame the scanner dispatches into owned vectors. Tests
// can then inspect them after feeding.
struct Recorder {
    std::vector<std::pair<int, Bytes>> frames;
    FrameScanner scanner{[this](const FrameView& f) {
        frames.emplace_back(f.command, Bytes(f.payload.begin(), f.payload.end()));
    }};
    void feed(const Bytes& b) { scanner.feed(b.data(), b.size()); }
};

// Counts good frames and answer wake-ups, and keeps the last wifi reply text. The answer tests
// assert on these counts.
struct Signals : LinkSignals {
    int good = 0, answers = 0;
    Bytes wifi;
    void on_good_frame() override { ++good; }
    void on_answer() override { ++answers; }
    void on_wifi_reply(std::span<const std::uint8_t> t) override { wifi.assign(t.begin(), t.end()); }
};

// State is initialised before the parser is built, because the parser takes the state by
// reference. Members are destroyed in reverse order, so the parser goes before the signals and the
// state it points to.
struct Fixture {
    std::unique_ptr<DeviceState> state = std::make_unique<DeviceState>();
    Signals signals;
    std::unique_ptr<FrameParser> parser;
    Fixture()
    {
        state->initialise();
        parser = std::make_unique<FrameParser>(*state, &signals);
    }
    void feed(const Bytes& b) { parser->feed(b.data(), b.size()); }
};

}  // namespace

TEST(Frame, GoldenBytes)
{
    // Length byte 5 is payload size 2 plus 3. The check value is stored high byte first: 0x13 then
    // 0xC5.
    EXPECT_EQ(frame(cmd::kRead, {0x00, 0x00}), (Bytes{0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5}));
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(qrt::platform::crc16(check, sizeof check), 0x4B37);  // the Modbus check value
    Bytes p;
    // A write entry is the slot and then the value, each big-endian. 1563 = 0x061B, so the bytes
    // are 06 1B B5 01.
    append_write_entry(p, 1563, 0xB501);
    EXPECT_EQ(p, (Bytes{0x06, 0x1B, 0xB5, 0x01}));
}

TEST(Frame, LengthByteAndSize)
{
    struct Case { std::size_t payload; std::uint8_t length_byte; };
    // Up to 249 payload bytes the length byte is payload + 3 (1 → 4, 249 → 252). From 250 on it
    // stays 255, yet the frame keeps growing with the payload.
    for (const Case c : {Case{1, 4}, Case{249, 252}, Case{250, 255}, Case{259, 255}}) {
        const Bytes f = frame(cmd::kUpgradeChunk, Bytes(c.payload, 0x11));
        // Start byte, length byte, command and two check bytes: 5 bytes of overhead. A 259-byte
        // payload gives a 264-byte frame.
        EXPECT_EQ(f.size(), c.payload + 5);
        EXPECT_EQ(f[1], c.length_byte) << c.payload;
        const std::uint16_t crc = qrt::platform::crc16(f.data(), f.size() - 2);  // covers the whole frame
        // The check value is stored high byte first, then low byte.
        EXPECT_EQ(f[f.size() - 2], crc >> 8);
        EXPECT_EQ(f[f.size() - 1], crc & 0xFF);
    }
}

TEST(FrameScanner, SplitJoinedAndGarbage)
{
    const Bytes a = frame(cmd::kRead, {0x06, 0x1A, 0x00, 0x02});
    const Bytes b = frame(cmd::kWrite, {0x00, 0x0C, 0x17, 0x70});
    // The garbage holds stray 0x80 start bytes, so the scanner must reject false starts and
    // resynchronise on the real frame.
    const Bytes garbage = {0x01, 0x80, 0x02, 0x80, 0x80, 0xFF};

    Recorder joined;
    joined.feed(join({a, b}));
    ASSERT_EQ(joined.frames.size(), 2u);
    EXPECT_EQ(joined.frames[0].first, cmd::kRead);
    EXPECT_EQ(joined.frames[1].first, cmd::kWrite);

    // Every split point of garbage + frame + frame gives the same two frames.
    const Bytes stream = join({garbage, a, b});
    // The cut runs from 0 to the full size inclusive, so one of the two feeds is empty at each
    // end. Every split inside the garbage or a frame is covered.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        Recorder r;
        r.feed(Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
        r.feed(Bytes(stream.begin() + static_cast<long>(cut), stream.end()));
        ASSERT_EQ(r.frames.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(r.frames[0].second, (Bytes{0x06, 0x1A, 0x00, 0x02}));
        // After the second frame nothing may stay buffered, whatever the split.
        EXPECT_EQ(r.scanner.buffered(), 0u) << "cut at " << cut;
    }
}

TEST(FrameScanner, StartByteInsidePayloadIsNotASecondFrame)
{
    // The payload itself holds a complete, valid frame: it must not be dispatched again.
    const Bytes inner = frame(cmd::kRecall, {0x01});
    // The two leading 0x80 bytes and the embedded frame give the scanner start bytes inside the
    // outer payload. It must skip past the whole outer frame once it is dispatched.
    Bytes payload = {0x80, 0x80};
    payload.insert(payload.end(), inner.begin(), inner.end());
    Recorder r;
    r.feed(frame(cmd::kWifiText, payload));
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].first, cmd::kWifiText);
}

TEST(FrameScanner, BufferStaysBoundedOnGarbage)
{
    // The seed is fixed, so the garbage is the same on every run. About one byte in three is 0x80,
    // which gives many candidate frame starts.
    std::mt19937 rng(1);
    Recorder r;
    for (int i = 0; i < 20000; ++i) {
        Bytes chunk(64);
        for (auto& b : chunk)
            b = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0x80 : rng());
        r.feed(chunk);
        ASSERT_LE(r.scanner.buffered(), 257u + 64u);  // at most one frame could still be in flight
    }
    // A good frame after all that garbage still arrives.
    r.frames.clear();
    // None of these 300 zero bytes is a start byte. They come before the good frame that follows.
    r.feed(Bytes(300, 0x00));
    r.feed(frame(cmd::kRecall, {0x01}));
    EXPECT_EQ(r.frames.size(), 1u);
}

TEST(FrameScanner, BadCheckValueAndShortLengthAreSkipped)
{
    Bytes bad = frame(cmd::kRead, {0x00, 0x00});
    // Index 5 of this 7-byte frame is the high byte of the check value. Flipping one bit makes the
    // frame invalid.
    bad[5] ^= 0x01;
    Recorder r;
    // The middle piece announces length 3, which is below the 4 of a one-byte payload. Only the
    // last, intact frame may be dispatched.
    r.feed(join({bad, Bytes{0x80, 0x03, 0x06, 0x00, 0x00, 0x00}, frame(cmd::kRead, {0x00, 0x00})}));
    ASSERT_EQ(r.frames.size(), 1u);
}

TEST(FrameScanner, DeviceSideAcceptsFirmwareChunks)
{
    std::vector<int> seen;
    // The second constructor argument selects the device-side scanner, which is the one that
    // receives firmware chunks.
    FrameScanner device([&](const FrameView& f) { seen.push_back(static_cast<int>(f.payload.size())); }, true);
    const Bytes chunk = frame(cmd::kUpgradeChunk, Bytes(kFirmwareChunkPayload, 0x80));
    device.feed(chunk.data(), chunk.size());
    ASSERT_EQ(seen.size(), 1u);
    // At the host-side length rules a 259-byte payload carries length byte 255, yet all 259 bytes
    // are delivered here.
    EXPECT_EQ(seen[0], 259);
}

TEST(Answers, AcknowledgementsAndValues)
{
    Fixture f;
    // Writing a value leaves the slot pending until an acknowledgement echoes that same value.
    f.state->table.write_value(300, 0x1234);
    f.state->table.write_value(301, 0x2222);
    Bytes ack;
    append_write_entry(ack, 300, 0x1234);
    append_write_entry(ack, 301, 0x1111);  // stale
    append_write_entry(ack, 1934, 0x0001);  // outside the slot space
    f.feed(frame(cmd::kWrite, ack));
    // Slot 300's echo matches 0x1234, so its pending flag clears. Slot 301's echo 0x1111 differs
    // from 0x2222, so it stays pending.
    EXPECT_EQ(f.state->table[300].pending.load(), 0);
    EXPECT_EQ(f.state->table[301].pending.load(), 1);
    // One wake-up per answer frame, not one per entry.
    EXPECT_EQ(f.signals.answers, 1);

    Bytes values;
    append_write_entry(values, 12, 5000);
    append_write_entry(values, 2000, 1);
    values.push_back(0x00);  // half an entry: ignored, not read past the payload
    values.push_back(0x0D);
    f.feed(frame(cmd::kRead, values));
    // Slot 12 takes 5000 and is marked received. Slot 2000 is dropped. The trailing two bytes 00
    // 0D would start an entry for slot 13 but are not applied.
    EXPECT_EQ(f.state->table.value(12), 5000);
    EXPECT_EQ(f.state->table[12].received.load(), 1);
    EXPECT_EQ(f.state->table[13].received.load(), 0);
    EXPECT_EQ(f.state->table.count_received(), 1);
}

TEST(Answers, IdentityProtectionAndShortAnswers)
{
    Fixture f;
    f.feed(frame(cmd::kDeviceInfo, {0x10, 0x02, 0xAA, 0xBB}));
    EXPECT_EQ(f.state->identity.device_type.load(), 0x1002);
    EXPECT_EQ(f.state->identity.info_a.load(), 0xAA);

    // Leading byte 0x01: the protection count is taken from the next byte (8). The mask is built
    // low byte first from 04 00 00 80, giving 0x80000004.
    f.feed(frame(cmd::kDeviceInfo, {0x01, 0x08, 0x04, 0x00, 0x00, 0x80}));
    EXPECT_EQ(f.state->protection.protected_count.load(), 8);
    EXPECT_EQ(f.state->protection.mask.load(), 0x80000004u);
    EXPECT_EQ(f.state->identity.device_type.load(), 0x1002);  // protection answers leave it

    f.feed(frame(cmd::kDeviceInfo, {0x02, 0x03, 0x01, 0x01}));  // 4 bytes: the rest reads as 0
    // The mask bytes present are 01 01; the missing upper bytes count as zero, giving 0x00000101.
    EXPECT_EQ(f.state->protection.mask.load(), 0x0101u);

    // Active mode 2 reported: bit 2 of the mask decides.
    f.state->protection.mask = 0b100;
    Bytes v;
    // Slot 1562 carries the reported active mode. Mode 2 tests bit 2 of the mask, which is set in
    // 0b100.
    append_write_entry(v, 1562, 2);
    f.feed(frame(cmd::kRead, v));
    EXPECT_EQ(f.state->protection.active_mode_protected.load(), 1);
}

TEST(Answers, ModeInformation)
{
    Fixture f;
    // Writing the slot first leaves it pending, so the test can see the mode answer clear it.
    f.state->table.write_value(1563, 0x0503);
    Bytes p = {3, 'S', 'u', 'b', ' ', 0x01, 0x00, 0xFF};
    // Mode 3 is stored in name entry 2. The trailing space and the bytes from 0x01 onward do not
    // appear in the stored name.
    f.feed(frame(cmd::kModeInfo, p));
    EXPECT_EQ(f.state->mode_names.name(2), "Sub");
    EXPECT_TRUE(f.state->mode_names.received(3));
    // The mode register takes the mode number from the answer, 3, replacing the pending 0x0503.
    // The slot is then neither pending nor awaiting a value.
    EXPECT_EQ(f.state->table.value(1563), 3);
    EXPECT_EQ(f.state->table[1563].pending.load(), 0);
    EXPECT_EQ(f.state->table[1563].received.load(), 1);
    EXPECT_EQ(f.state->markers.mode_info.load(), 4);
    EXPECT_EQ(f.signals.answers, 1);

    f.feed(frame(cmd::kModeInfo, {0, 'X'}));  // mode 0: ignored, no wake-up
    EXPECT_EQ(f.signals.answers, 1);
    // Two good frames so far: the mode 3 answer and the ignored mode 0 answer.
    EXPECT_EQ(f.signals.good, 2);

    f.feed(frame(cmd::kModeInfo, {9, 'N'}));  // mode 9 lands in entry 0
    // Modes 3 → entry 2 and 9 → entry 0 both match entry (mode − 1) mod 8.
    EXPECT_EQ(f.state->mode_names.name(0), "N");
}

TEST(Answers, TransferRunsNeverReadPastThePayload)
{
    Fixture f;
    // Claims 50 values from slot 1930 but carries 3: only those are stored, and only
    // slots up to 1933.
    f.feed(frame(cmd::kTransferRead, {1, 50, 0x07, 0x8A, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03}));
    EXPECT_EQ(f.state->transfer.value(1930), 1);
    EXPECT_EQ(f.state->transfer.value(1932), 3);
    EXPECT_EQ(f.state->transfer.count_received(), 3);

    for (int s = 1920; s < 1934; ++s)
        f.state->transfer[s].pending = 1;
    // 0x0780 = 1920. Fifty slots from there would reach 1969.
    f.feed(frame(cmd::kTransferWrite, {1, 50, 0x07, 0x80}));  // 1920.. clears up to 1933
    for (int s = 1920; s < 1934; ++s)
        EXPECT_EQ(f.state->transfer[s].pending.load(), 0);
}

TEST(Answers, MarkersStatusWifiAndUnknownCommands)
{
    Fixture f;
    f.feed(frame(cmd::kRecall, {0}));
    f.feed(frame(cmd::kStoreName, {0}));
    f.feed(frame(cmd::kModesRecall, {0}));
    f.feed(frame(cmd::kModesStore, {0}));
    EXPECT_EQ(f.state->markers.recall.load(), 1);
    EXPECT_EQ(f.state->markers.name_stored.load(), 16);
    EXPECT_EQ(f.state->markers.modes_recall.load(), 32);
    EXPECT_EQ(f.state->markers.modes_store.load(), 33);

    f.feed(frame(cmd::kUpgradeChunk, {0x01, 0x02, 0x03}));
    // The three status bytes are combined high byte first: 01 02 03 → 0x010203.
    EXPECT_EQ(f.state->upgrade_status.load(), 0x010203);
    f.feed(frame(cmd::kUpgradeStart, {0x05}));
    EXPECT_EQ(f.state->upgrade_status.load(), 5);

    f.feed(frame(cmd::kWifiText, {'O', 'K', 0x0D, 0x0A}));
    // The trailing CR LF is stripped before the text is handed on.
    EXPECT_EQ(f.signals.wifi, (Bytes{'O', 'K'}));

    const int answers = f.signals.answers;
    f.feed(frame(0x42, {0x01}));
    EXPECT_EQ(f.signals.answers, answers);  // counts as activity, wakes nobody
    // Eight good frames: four markers, two upgrade answers, the wifi text and the unknown command
    // 0x42.
    EXPECT_EQ(f.signals.good, 8);
}
