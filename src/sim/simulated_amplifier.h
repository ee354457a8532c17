// The simulated amplifier: the device's side of every frame command, with fault
// switches, so that the console, the command line and the tests run without hardware.
//
// Bytes go in through receive(); every answer frame goes out through the sink. All
// device state sits behind one mutex: the simulator is a peer, not the PC's lock-free
// table, and any thread may call any member.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "link/frame_scanner.h"
#include "platform/clock.h"
#include "sim/answer_pipe.h"
#include "sim/device_model.h"
#include "sim/wifi_module.h"

namespace qrt::sim {

inline constexpr int kEntriesPerBulkFrame = 60;  // command 240 answers: 240 payload bytes each

struct FirmwareState {
    int kind = 0;                    // from the last start (command 254); 0: no upgrade started
    std::uint64_t chunks = 0;        // chunks received since the start
    bool complete = false;           // the end (command 252) arrived
};

class SimulatedAmplifier {
public:
    explicit SimulatedAmplifier(std::uint32_t seed = 1, platform::Clock& clock = platform::real_clock());
    ~SimulatedAmplifier();
    SimulatedAmplifier(const SimulatedAmplifier&) = delete;
    SimulatedAmplifier& operator=(const SimulatedAmplifier&) = delete;

    // Who serves the simulator sets this; it is called once per answer frame, on the
    // receiving thread or (with latency) on the delivery thread. It must not call
    // receive(). After set_sink returns the old sink is no longer called.
    void set_sink(Sink sink);
    // Any chunking of the byte stream; the answers are produced before this returns
    // (and delivered too, unless latency is set).
    void receive(const std::uint8_t* bytes, std::size_t n);
    void receive(std::span<const std::uint8_t> bytes) { receive(bytes.data(), bytes.size()); }
    // Waits until delayed answers have all gone to the sink.
    bool wait_delivered(std::chrono::milliseconds timeout) { return pipe_.wait_idle(timeout); }

    // A WiFi text command as a datagram brings it; own_ip is the address the asker
    // reaches the module on. Nothing for texts the module does not know.
    std::optional<std::string> wifi_reply(std::string_view text, std::optional<std::uint32_t> own_ip = std::nullopt);

    // Fault switches; usable while serving.
    void set_latency_ms(std::uint32_t ms) { pipe_.set_latency_ms(ms); }
    void set_drop_probability(double p) { pipe_.set_drop_probability(p); }
    void set_corrupt_probability(double p) { pipe_.set_corrupt_probability(p); }
    void set_silent_after(long long frames) { pipe_.set_silent_after(frames); }
    void set_seed(std::uint32_t seed) { pipe_.set_seed(seed); }
    void set_no_ack(bool on);
    void protect_active_mode();
    void set_protected_mask(std::uint32_t mask);
    void fail_next_chunk_address();
    PipeCounters answer_counters() const { return pipe_.counters(); }

    // State, for tests and tools.
    std::uint16_t slot(int s) const;
    // A change made on the amplifier itself (its own controls, another console); the PC
    // sees it at its next read-back.
    void set_slot(int s, std::uint16_t value);
    SlotValues slot_values() const;
    SlotValues mode_values(int mode) const;
    std::string mode_name(int mode) const;   // up to the first zero byte
    ModeName mode_name_bytes(int mode) const;
    int active_mode() const;
    std::uint16_t device_type() const;
    std::uint32_t protected_mask() const;
    std::uint64_t frames_received(std::uint8_t command) const;
    std::string last_wifi_text() const;
    WifiSettings wifi_settings() const;
    void set_wifi_address(std::uint32_t ip);
    std::vector<std::uint8_t> firmware_image(int kind) const;
    FirmwareState firmware() const;

    // JSON: {"device_type","active_mode","slots":[1934],"modes":[{"name","values"} x8],
    // "protected_mask"}. A missing file loads nothing and succeeds; a damaged one
    // changes nothing and fails with a message. Saving replaces the file atomically.
    bool load_state(const std::string& json_path, std::string* error);
    bool save_state(const std::string& json_path, std::string* error) const;

private:
    void on_frame(const link::FrameView& frame);
    void answer(std::uint8_t command, std::span<const std::uint8_t> payload);

    // One per command; each runs with mutex_ held and queues its answers in out_.
    void on_device_info();
    void on_read(std::span<const std::uint8_t> p);
    void on_write(std::span<const std::uint8_t> p);
    bool on_action_write(const std::uint8_t* entry);
    void on_send_all();
    void on_recall(std::span<const std::uint8_t> p);
    void on_mode_info(std::span<const std::uint8_t> p);
    void on_store_name(std::uint8_t command, std::span<const std::uint8_t> p);
    void on_modes_store();
    void on_wifi(std::span<const std::uint8_t> p);
    void on_transfer_read(std::span<const std::uint8_t> p);
    void on_transfer_write(std::span<const std::uint8_t> p);
    void on_upgrade_start(std::span<const std::uint8_t> p);
    void on_upgrade_chunk(std::span<const std::uint8_t> p);
    void on_upgrade_end(std::span<const std::uint8_t> p);

    mutable std::mutex mutex_;  // everything below up to pipe_
    DeviceModel model_;
    WifiModule wifi_;
    std::string last_wifi_text_;
    std::array<std::uint64_t, 256> received_{};
    bool no_ack_ = false;
    bool wrong_chunk_address_ = false;
    FirmwareState firmware_;
    std::map<int, std::vector<std::uint8_t>> images_;

    std::mutex receive_mutex_;  // one receive at a time keeps answers in request order
    std::vector<Frame> out_;    // answers of the frames of the current receive
    link::FrameScanner scanner_;
    AnswerPipe pipe_;
};

}  // namespace qrt::sim
