// Mode transfer runs (90, 91, 92 and the mode-complete slot), the WiFi module's text
// commands in command 87, and the firmware upgrade exchange.
#include <gtest/gtest.h>

#include "link/default_values.h"
#include "sim_harness.h"

using namespace qrt::link;
using namespace qrt::sim;
using namespace qrt::sim::test;

namespace {

// Builds the four-byte run header: mode byte, count byte, then the start slot as a big-endian
// 16-bit number. For example, run_request(6, 50, 1900) gives {6, 50, 0x07, 0x6C}. The casts keep
// only the low byte of mode and n.
Bytes run_request(int mode, int n, int start)
{
    return {static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(start >> 8),
            static_cast<std::uint8_t>(start & 0xFF)};
}

Bytes run_write(int mode, int start, const std::vector<int>& values)
{
    // The header's count comes from values.size(). Each value then follows as a big-endian pair,
    // so {1, 2, 3} adds the six bytes 0,1,0,2,0,3.
    Bytes p = run_request(mode, static_cast<int>(values.size()), start);
    for (int v : values) {
        p.push_back(static_cast<std::uint8_t>(v >> 8));
        p.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return p;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Returns 259 bytes: a 24-bit big-endian address, then 256 data bytes fill, fill+1, … that wrap
// modulo 256. For address 256 and fill 1 this is {0, 1, 0} followed by 1..255 and then 0.
Bytes chunk_payload(std::uint32_t address, std::uint8_t fill)
{
    Bytes p{static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address)};
    for (int i = 0; i < 256; ++i)
        p.push_back(static_cast<std::uint8_t>(fill + i));
    return p;
}

}  // namespace

// Writes slots 40–42 of mode 6, empties the PC's transfer table and reads the whole mode back in
// runs of 50. Only the reads can mark slots as received.
TEST(SimTransfer, RunsReadTheStoredModeIntoTheTransferTable)
{
    Bench b;
    b.send(cmd::kTransferWrite, run_write(6, 40, {1, 2, 3}));
    b.pc.state->transfer.clear();
    // The starts go 0, 50, 100, …, and the last start below kSlotCount asks for more slots than
    // remain.
    for (int start = 0; start < kSlotCount; start += 50)
        b.send(cmd::kTransferRead, run_request(6, 50, start));
    const ParamTable& t = b.pc.state->transfer;
    EXPECT_EQ(t.count_received(), kSlotCount);  // the last run is cut at slot 1933
    // Slot 41 got the second value of the run written at slot 40.
    EXPECT_EQ(t.value(41), 2);
    EXPECT_EQ(t.value(1933), kDefaultValues[1933]);
    EXPECT_EQ(t.value(1560), kDefaultValues[1560]);
    EXPECT_EQ(b.sim.slot(41), kDefaultValues[41]);  // mode 6 is not the active mode
}

TEST(SimTransfer, RunLengthsAreClippedToWhatExists)
{
    struct Case { int n; int start; int answered; };
    // The cases show kSlotCount is 1934: 1900 leaves 34 slots, 1933 leaves one and 1934 leaves
    // none. A request for 60 is answered with at most 50 values, and a count of zero answers zero.
    const Case cases[] = {{50, 1900, 34}, {50, 1933, 1}, {50, 1934, 0}, {60, 0, 50}, {0, 0, 0}};
    for (const auto& c : cases) {
        Bench b;
        b.send(cmd::kTransferRead, run_request(2, c.n, c.start));
        const auto a = b.answers();
        // Even a run clipped to nothing gets exactly one answer.
        ASSERT_EQ(a.size(), 1u) << c.start;
        EXPECT_EQ(a[0].payload[1], c.answered) << c.start;
        // An answer is the four-byte header plus two bytes per value, so 34 values make 72 bytes.
        EXPECT_EQ(a[0].payload.size(), 4u + 2u * static_cast<unsigned>(c.answered)) << c.start;
    }
}

TEST(SimTransfer, WriteRunsStoreAndAcknowledgeOnlyWhatArrived)
{
    Bench b;
    ParamTable& t = b.pc.state->transfer;
    // The PC's pending flags are set on the last four slots so the test can see which of them the
    // acknowledgement clears.
    for (int s = 1930; s < kSlotCount; ++s)
        t[s].pending = 1;
    b.send(cmd::kTransferWrite, run_write(3, 1930, {7, 8, 9, 10, 11}));  // 1934 is no slot
    // The acknowledgement echoes the header with the count cut to the four slots that exist: {3,
    // 4, 0x07, 0x8A}.
    EXPECT_EQ(b.answers().back().payload, run_request(3, 4, 1930));
    for (int s = 1930; s < kSlotCount; ++s)
        EXPECT_EQ(t[s].pending.load(), 0) << s;
    // Slot 1933 holds the fourth value, 10, and the fifth value, 11, is dropped.
    EXPECT_EQ(b.sim.mode_values(3)[1933], 10);

    // A run that announces more values than it carries stores and acknowledges the part.
    Bytes short_run = run_write(3, 100, {5, 6});
    // Claims ten values while only two follow the header.
    short_run[1] = 10;
    b.send(cmd::kTransferWrite, short_run);
    EXPECT_EQ(b.answers().back().payload[1], 2);
    EXPECT_EQ(b.sim.mode_values(3)[101], 6);
    // Slot 102 lies beyond the two values that arrived, so it keeps its default.
    EXPECT_EQ(b.sim.mode_values(3)[102], kDefaultValues[102]);
}

TEST(SimTransfer, ActiveModeRunsReachTheLiveSlotsAndTheCompleteMarkerIsKept)
{
    Bench b;
    // A mode 1 write shows up in the simulator's live slots, unlike the mode 6 write in the first
    // test.
    b.send(cmd::kTransferWrite, run_write(1, 12, {4321}));
    EXPECT_EQ(b.sim.slot(12), 4321);
    b.send(cmd::kTransferWrite, run_write(2, slot::kModeComplete, {1}));
    EXPECT_EQ(b.sim.mode_values(2)[slot::kModeComplete], 1);
    // Slot 0 of mode 2 reads back as kIdentityReady, not 0x2320.
    b.send(cmd::kTransferWrite, run_write(2, 0, {0x2320}));  // the identity survives a scene load
    EXPECT_EQ(b.sim.mode_values(2)[0], kIdentityReady);
}

TEST(SimWifi, TextCommandsAnswerWithTheirWord)
{
    Bench b;
    struct Case { std::string sent; std::string reply; };
    // The cases share one Bench and run in order, so a Set_ case changes what a later Get_ returns
    // (HotSSID, RoutePW, WiFiMode). The closing Get_RouteSSID, sent after Set_Restart and
    // Set_Restore, answers with an empty value although a route SSID was set earlier.
    const Case cases[] = {
        {"Get_IP:", "Get_IP:7F000001"},
        {"Get_LinkIP:", "Get_LinkIP:0"},
        {"Get_WiFiMode:", "Get_WiFiMode:1"},
        {"Get_TCPPort:", "Get_TCPPort:1010"},
        {"Get_UDPPort:", "Get_UDPPort:1010"},
        {"Get_HotSSID:", "Get_HotSSID:QRT812-XE"},
        {"Set_HotSSID:CarAudio", "Set_HotSSID:"},
        {"Get_HotSSID:", "Get_HotSSID:CarAudio"},
        {"Set_RouteSSID:home", "Set_RouteSSID:"},
        {"Set_RoutePW:secret123", "Set_RoutePW:"},
        {"Get_RoutePW:", "Get_RoutePW:secret123"},
        {"Set_WiFiMode:A", "Set_WiFiMode:"},
        {"Get_WiFiMode:", "Get_WiFiMode:A"},
        {"Set_Restart:", "Set_Restart:"},
        {"Set_Restore:", "Set_Restore:"},
        {"Get_RouteSSID:", "Get_RouteSSID:"},
    };
    for (const auto& c : cases) {
        // Clearing first leaves only this case's reply in answers().
        b.clear();
        b.send(cmd::kWifiText, text(c.sent));
        const auto a = b.answers();
        ASSERT_EQ(a.size(), 1u) << c.sent;
        // On the wire the reply ends in CR LF, while pc.wifi_text() yields it without them.
        EXPECT_EQ(a[0].payload, text(c.reply + "\r\n")) << c.sent;
        EXPECT_EQ(b.pc.wifi_text(), c.reply) << c.sent;  // what the PC's WiFi parser gets
        EXPECT_EQ(b.sim.last_wifi_text(), c.sent);
    }
    b.clear();
    // Text that starts with no known command word gets no answer at all.
    b.send(cmd::kWifiText, text("Hello"));
    EXPECT_TRUE(b.answers().empty());
}

TEST(SimWifi, LongValuesAreClippedSoTheReplyFitsOneFrame)
{
    Bench b;
    b.send(cmd::kWifiText, text("Set_HotPW:" + std::string(200, 'x')));
    b.send(cmd::kWifiText, text("Get_HotPW:"));
    // The 200-character value comes back cut to kMaxWifiValue characters.
    EXPECT_EQ(b.pc.wifi_text(), "Get_HotPW:" + std::string(kMaxWifiValue, 'x'));
}

TEST(SimFirmware, StartChunksAndEndAreConfirmed)
{
    Bench b;
    b.send(cmd::kUpgradeStart, {3});
    // After the start for part 3 the PC's upgrade_status reads 0x83.
    EXPECT_EQ(b.pc.state->upgrade_status.load(), 0x83);
    for (std::uint32_t address : {0u, 256u, 512u}) {
        // The fill is address / 256, so chunk k's bytes begin at k, which makes each chunk's place
        // in the image checkable.
        const Bytes p = chunk_payload(address, static_cast<std::uint8_t>(address / 256));
        const Bytes frame = build_frame(cmd::kUpgradeChunk, p);
        // A 259-byte payload needs the long frame form, whose second byte is 255. The frame is
        // handed to the simulator exactly as built.
        ASSERT_EQ(frame[1], 255);  // the long frame of the protocol
        b.sim.receive(frame);
        // Each chunk's confirmation puts the chunk's own address into upgrade_status.
        EXPECT_EQ(b.pc.state->upgrade_status.load(), static_cast<std::int32_t>(address));
    }
    b.send(cmd::kUpgradeEnd, {0xFF});
    EXPECT_EQ(b.pc.state->upgrade_status.load(), 0xFF);
    const auto fw = b.sim.firmware();
    EXPECT_EQ(fw.kind, 3);
    EXPECT_EQ(fw.chunks, 3u);
    EXPECT_TRUE(fw.complete);
    const auto image = b.sim.firmware_image(3);
    // Three chunks of 256 bytes make 768 bytes. Byte i of chunk k is (k + i) mod 256, so
    // image[261] is 6 and image[767] wraps to 1.
    ASSERT_EQ(image.size(), 768u);
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(image[256 + 5], 1 + 5);
    EXPECT_EQ(image[767], static_cast<std::uint8_t>(2 + 255));
}

TEST(SimFirmware, WrongAddressFaultHitsOneChunkOnly)
{
    Bench b;
    b.send(cmd::kUpgradeStart, {1});
    b.sim.fail_next_chunk_address();
    // With the fault armed, the first chunk at 0x10000 is confirmed as 0x10100, 256 above the
    // address sent. The resent chunk is confirmed correctly, so the fault covers one chunk only.
    b.send(cmd::kUpgradeChunk, chunk_payload(0x10000, 0));
    EXPECT_EQ(b.pc.state->upgrade_status.load(), 0x10100);
    b.send(cmd::kUpgradeChunk, chunk_payload(0x10000, 0));
    EXPECT_EQ(b.pc.state->upgrade_status.load(), 0x10000);
}

TEST(SimFirmware, OutOfOrderOrMalformedUpgradeFramesGetNoAnswer)
{
    Bench b;
    // A chunk and an end before any start, then starts for parts 0 and 9, all go unanswered.
    b.send(cmd::kUpgradeChunk, chunk_payload(0, 0));  // no start yet
    b.send(cmd::kUpgradeEnd, {0xFF});
    b.send(cmd::kUpgradeStart, {0});                   // no such part
    b.send(cmd::kUpgradeStart, {9});
    EXPECT_TRUE(b.answers().empty());
    b.send(cmd::kUpgradeStart, {2});
    b.clear();
    // After a valid start, a 100-byte chunk (not 259) and an end byte of 0x00 (not 0xFF) are also
    // ignored, and no chunk is counted.
    b.send(cmd::kUpgradeChunk, Bytes(100, 0));         // a short chunk
    b.send(cmd::kUpgradeEnd, {0x00});
    EXPECT_TRUE(b.answers().empty());
    EXPECT_EQ(b.sim.firmware().chunks, 0u);
}
