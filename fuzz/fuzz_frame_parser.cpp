// libFuzzer target: arbitrary bytes, cut into arbitrary chunks, through the PC's frame
// parser and the amplifier-side scanner. Nothing may crash, read out of bounds or let the
// receive buffer grow past one frame in flight.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "link/answers.h"
#include "link/device_state.h"
#include "link/frame_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto state = [] {
        auto s = std::make_unique<qrt::link::DeviceState>();
        s->initialise();
        return s;
    }();
    qrt::link::FrameParser parser(*state);
    qrt::link::FrameScanner device([](const qrt::link::FrameView&) {}, true);

    // The first byte picks the chunk size, so split frames get exercised too.
    const std::size_t chunk = size > 0 ? 1 + data[0] % 80 : 1;
    for (std::size_t off = size > 0 ? 1 : 0; off < size; off += chunk) {
        const std::size_t n = off + chunk <= size ? chunk : size - off;
        parser.feed(data + off, n);
        device.feed(data + off, n);
        if (parser.buffered() > 257 + chunk || device.buffered() > 264 + chunk)
            std::abort();
    }
    return 0;
}
