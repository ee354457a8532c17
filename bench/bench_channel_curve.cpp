// Cost of the response graph's curve work: six channels of crossovers and 15 active bands
// on a 1000-pixel plot, with and without rebuilding the grid.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "dsp/filter_design.h"
#include "dsp/section_kernel.h"

namespace {

using namespace qrt::dsp;

// The plot size builds the grid in two of the benchmarks, and grid.count() sizes each curve buffer
// there.
constexpr int kPlotWidth = 1000;
constexpr int kPlotHeight = 400;
constexpr int kChannels = 6;
constexpr std::array<double, kBandCount> kBandFrequencies{40,   63,   125,  250,  400,  630,  800,  1250,
                                                          2000, 3150, 5000, 6300, 8000, 12500, 16000};

// Crossovers on with 24 and 48 dB/Oct slopes of each family, every band boosted or cut.
std::array<ElementList, kChannels> realistic_channels() {
    // Crossover type codes for each channel, by channel index, so each of the six channels runs a
    // different high-pass and low-pass pair.
    constexpr std::array<int, kChannels> kHighPass{20, 24, 26, 30, 22, 28};
    constexpr std::array<int, kChannels> kLowPass{27, 31, 21, 25, 29, 23};
    std::array<ElementList, kChannels> channels{};
    for (int c = 0; c < kChannels; ++c) {
        ElementList& list = channels[static_cast<std::size_t>(c)];
        list = new_element_list();
        list[0].type = kHighPass[static_cast<std::size_t>(c)];
        // The crossover corners spread across channels: the high pass goes from 40 Hz (channel 0)
        // to 140 Hz (channel 5), and the low pass from 3000 Hz to 10500 Hz.
        list[0].frequency = 40.0 + 20.0 * c;
        list[1].type = kLowPass[static_cast<std::size_t>(c)];
        list[1].frequency = 3000.0 + 1500.0 * c;
        for (int b = 0; b < kBandCount; ++b) {
            // Band b is stored at kFirstBandElement + b, so the two crossover entries at indices 0
            // and 1 come first.
            FilterElement& band = list[static_cast<std::size_t>(kFirstBandElement + b)];
            band.frequency = kBandFrequencies[static_cast<std::size_t>(b)];
            // The sign flips with the parity of b + c, and the size runs from 1.5 to 4.5 in steps
            // of 0.5. For b = 3, c = 2: 5 is odd, 5 % 7 = 5, so the gain is -(1.5 + 2.5) = -4.0.
            band.gain = ((b + c) % 2 == 0 ? 1.0 : -1.0) * (1.5 + 0.5 * ((b + c) % 7));
            // Q runs from 0.7 to 3.9 in steps of 0.4. For b = 3, c = 2: (9 + 2) % 9 = 2, so q =
            // 1.5.
            band.q = 0.7 + 0.4 * ((b * 3 + c) % 9);
        }
    }
    return channels;
}

void compute_all(const std::array<ElementList, kChannels>& channels, const ResponseGrid& grid,
                 std::vector<std::vector<double>>& curves) {
    for (int c = 0; c < kChannels; ++c) {
        // Curve c is written into the already sized curves[c], so the timed loop does not
        // allocate.
        channel_curve(channels[static_cast<std::size_t>(c)], curves[static_cast<std::size_t>(c)], grid);
    }
}

void BM_ChannelCurveSixChannels(benchmark::State& state) {
    const auto channels = realistic_channels();
    const ResponseGrid grid(kPlotWidth, kPlotHeight);
    // Buffers are sized once, before timing, so each iteration measures only the curve
    // computation.
    std::vector<std::vector<double>> curves(kChannels, std::vector<double>(static_cast<std::size_t>(grid.count())));
    for (auto _ : state) {
        compute_all(channels, grid, curves);
        // Reading one sample through DoNotOptimize, then clobbering memory, keeps the compiler
        // from discarding the curve work.
        benchmark::DoNotOptimize(curves[5][500]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ChannelCurveSixChannels)->Unit(benchmark::kMicrosecond);

// A resize: the grid tables are rebuilt, then every channel recomputed.
void BM_ChannelCurveSixChannelsWithGrid(benchmark::State& state) {
    const auto channels = realistic_channels();
    // These buffers are allocated once, with room past kPlotWidth, for the two widths the loop
    // alternates between.
    std::vector<std::vector<double>> curves(kChannels, std::vector<double>(kPlotWidth + 20));
    ResponseGrid grid;
    int width = kPlotWidth;
    for (auto _ : state) {
        // Width goes 1000, 1001, 1000 and so on, so the geometry differs from the previous call on
        // every iteration.
        width = width == kPlotWidth ? kPlotWidth + 1 : kPlotWidth;  // forces a rebuild every time
        grid.set_geometry(width, kPlotHeight);
        compute_all(channels, grid, curves);
        benchmark::DoNotOptimize(curves[5][500]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ChannelCurveSixChannelsWithGrid)->Unit(benchmark::kMicrosecond);

// One section row per instruction set, to show what the dispatch buys.
void BM_SectionRow(benchmark::State& state) {
    // The argument carries a kernel::Isa value cast to int at registration. An instruction set
    // this CPU lacks is reported as skipped instead of being run.
    const auto isa = static_cast<kernel::Isa>(state.range(0));
    if (!kernel::isa_available(isa)) {
        state.SkipWithError("instruction set not available");
        return;
    }
    const ResponseGrid grid(kPlotWidth, kPlotHeight);
    const BiquadSection section = band_section(4.5, 1000.0, 2.0, kBandPeaking);
    std::vector<double> acc(static_cast<std::size_t>(grid.count()));
    // The trig tables are derived from the grid once, outside the loop, so only add_section_db is
    // timed.
    const kernel::Trig trig = kernel::trig_of(grid);
    for (auto _ : state) {
        kernel::add_section_db(isa, section, trig, grid.count(), acc.data());
        benchmark::DoNotOptimize(acc.data());
        benchmark::ClobberMemory();
    }
    // Items are grid points, so the rate reads as points per second and compares across
    // instruction sets.
    state.SetItemsProcessed(state.iterations() * grid.count());
}
// One run per instruction set, labelled "isa" in the output.
BENCHMARK(BM_SectionRow)
    ->ArgName("isa")
    ->Arg(static_cast<int>(kernel::Isa::Scalar))
    ->Arg(static_cast<int>(kernel::Isa::Sse2))
    ->Arg(static_cast<int>(kernel::Isa::Avx))
    ->Arg(static_cast<int>(kernel::Isa::Avx512))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
