// Parser throughput on a stream of mixed good frames and garbage, fed in HID-sized chunks.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "link/answers.h"
#include "link/device_state.h"
#include "link/frame.h"

namespace {

// Appends whole pieces until the size reaches target, so the result can run past target by up to
// one piece.
std::vector<std::uint8_t> make_stream(std::size_t target)
{
    // The fixed seed makes the stream identical on every run.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> stream;
    while (stream.size() < target) {
        std::vector<std::uint8_t> payload;
        // A quarter of the pieces are garbage. Kind 1 builds a write frame, and kinds 2 and 3
        // build read frames.
        const int kind = static_cast<int>(rng() % 4);
        if (kind == 0) {  // garbage, with some false starts
            // Forty bytes per garbage piece. Bytes 0, 9, 18, 27 and 36 are 0x80, and the rest are
            // random.
            for (int i = 0; i < 40; ++i)
                stream.push_back(static_cast<std::uint8_t>(i % 9 == 0 ? 0x80 : rng()));
            continue;
        }
        // Each frame carries 1 to 24 entries, with slot indices below 1934 and random values.
        const int entries = 1 + static_cast<int>(rng() % 24);
        for (int e = 0; e < entries; ++e)
            qrt::link::append_write_entry(payload, static_cast<int>(rng() % 1934), static_cast<std::uint16_t>(rng()));
        const auto frame = qrt::link::build_frame(kind == 1 ? qrt::link::cmd::kWrite : qrt::link::cmd::kRead, payload);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

void BM_ParserThroughput(benchmark::State& state)
{
    // The stream of about 1 MiB is built once. The parser also persists across iterations, so
    // leftover partial state carries over.
    const auto stream = make_stream(1 << 20);
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    auto device = std::make_unique<qrt::link::DeviceState>();
    device->initialise();
    qrt::link::FrameParser parser(*device);
    for (auto _ : state) {
        // The last piece can be short; std::min trims it to what remains.
        for (std::size_t off = 0; off < stream.size(); off += chunk)
            parser.feed(stream.data() + off, std::min(chunk, stream.size() - off));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ParserThroughput)->Arg(64)->Arg(4096);

}  // namespace
