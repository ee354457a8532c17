// A demonstration tuning for the simulated amplifier: crossovers on every output, a few
// equaliser corrections, output levels and a time alignment for the driver's seat, of the
// kind an installer makes in a car.
#include "sim/demo_tuning.h"

#include "dsp/cabin_delays.h"
#include "dsp/channel_elements.h"
#include "dsp/encodings.h"
#include "dsp/filter_types.h"
#include "link/channel_slots.h"
#include "sim/simulated_amplifier.h"

namespace qrt::sim {

namespace {

struct Band {
    int band;
    double frequency, gain, q;
};

struct Output {
    int high_pass_code;  // 0: leave the amplifier's own
    double high_pass;
    int low_pass_code;
    double low_pass;
    Band bands[3];
};

// Linkwitz-Riley 24 dB/Oct is the usual active crossover; Butterworth 12 dB/Oct as a
// subsonic filter under the subwoofers.
constexpr int kLr24High = 24, kLr24Low = 25, kBw12High = 8, kBw24High = 20;

constexpr Output kOutputs[6] = {
    {kLr24High, 80, kLr24Low, 3000, {{2, 125, -3.0, 2.0}, {5, 630, 2.5, 3.0}, {9, 3150, -4.0, 4.0}}},
    {kLr24High, 80, kLr24Low, 3000, {{2, 140, -2.5, 2.5}, {5, 630, 2.0, 3.0}, {9, 3150, -3.5, 4.0}}},
    {kBw24High, 100, 0, 20000, {{3, 250, -2.0, 1.5}, {10, 5000, 1.5, 2.0}, {13, 12500, 3.0, 1.2}}},
    {kBw24High, 100, 0, 20000, {{3, 250, -2.0, 1.5}, {10, 5000, 1.5, 2.0}, {13, 12500, 3.0, 1.2}}},
    {kBw12High, 25, kLr24Low, 80, {{0, 40, 4.0, 1.5}, {1, 63, -2.0, 3.0}, {2, 110, -3.0, 4.0}}},
    {kBw12High, 25, kLr24Low, 80, {{0, 40, 4.0, 1.5}, {1, 63, -2.0, 3.0}, {2, 110, -3.0, 4.0}}},
};

// Rear speakers a little lower than the front, subwoofers up; the driver sits front left.
constexpr int kLevels[6] = {56, 56, 48, 48, 58, 58};
constexpr dsp::CabinPoint kDriverSeat{0.38, 0.95};

void apply_levels_and_delays(SimulatedAmplifier& amplifier)
{
    const auto delays = dsp::corner_delays_ms(kDriverSeat);
    for (int c = 0; c < 6; ++c) {
        amplifier.set_slot(link::output_level_slot(c), dsp::encode_output_level({kLevels[c], false}));
        const double ms = c < dsp::kCornerOutputs ? delays[static_cast<std::size_t>(c)] : 0.0;
        amplifier.set_slot(link::output_delay_slot(c), dsp::encode_delay(static_cast<int>(ms * dsp::kDelaySampleRate + 0.5)));
    }
}

}  // namespace

void apply_demo_tuning(SimulatedAmplifier& amplifier)
{
    apply_levels_and_delays(amplifier);
    for (int c = 0; c < 6; ++c) {
        const Output& o = kOutputs[c];
        if (o.high_pass_code != 0) {
            amplifier.set_slot(link::high_pass_type_slot(c), static_cast<std::uint16_t>(o.high_pass_code));
            amplifier.set_slot(link::high_pass_frequency_slot(c), dsp::encode_crossover_frequency(o.high_pass));
        }
        if (o.low_pass_code != 0) {
            amplifier.set_slot(link::low_pass_type_slot(c), static_cast<std::uint16_t>(o.low_pass_code));
            amplifier.set_slot(link::low_pass_frequency_slot(c), dsp::encode_crossover_frequency(o.low_pass));
        }
        for (const Band& b : o.bands) {
            const int s = link::band_slot(c, b.band);
            amplifier.set_slot(s + 1, dsp::encode_band_frequency(b.frequency));
            amplifier.set_slot(s + 2, dsp::encode_gain(b.gain));
            amplifier.set_slot(s + 3, dsp::encode_q(b.q));
        }
    }
}

}  // namespace qrt::sim
