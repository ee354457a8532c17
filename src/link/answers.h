// The PC side of the protocol: every good frame from the amplifier is stored into the
// device state here, and the link is told about activity and answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/device_state.h"
#include "link/frame.h"
#include "link/frame_scanner.h"

namespace qrt::link {

// What the link engine hooks into the parser.
class LinkSignals {
public:
    virtual ~LinkSignals() = default;
    // Every good frame: the device is alive (miss count 0, last-receive time now).
    virtual void on_good_frame() {}
    // After a known answer was handled: wake the sender if one is waiting.
    virtual void on_answer() {}
    // Text replies of the WiFi module tunnelled in command 87 (less the 2 trailing bytes).
    virtual void on_wifi_reply(std::span<const std::uint8_t> /*text*/) {}
};

// Stores one answer; returns false for command codes the PC does not expect.
bool handle_answer(DeviceState& state, const FrameView& frame);

// Receive accumulator plus answer handling, as every transport's receive path feeds it.
class FrameParser {
public:
    explicit FrameParser(DeviceState& state, LinkSignals* hooks = nullptr);

    void feed(const std::uint8_t* bytes, std::size_t count) { scanner_.feed(bytes, count); }
    void clear() { scanner_.clear(); }
    std::size_t buffered() const { return scanner_.buffered(); }

private:
    void on_frame(const FrameView& frame);

    DeviceState& state_;
    LinkSignals* signals_;
    FrameScanner scanner_;
};

}  // namespace qrt::link
