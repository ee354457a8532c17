// Slot encodings of frequencies, Q and gain, including values whose binary form sits just
// below the decimal one.
#include "dsp/encodings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/grids.h"

namespace qrt::dsp {
namespace {

struct Case {
    double in;
    std::uint16_t out;
};

TEST(Encodings, BandFrequency) {
    // Below 100 Hz the code is 32768 plus tenths of a hertz (19.7 → 32768 + 197 = 32965, though
    // 19.7's binary value lies slightly below), hundredths are dropped (45.55 → 455 tenths); from
    // 100 Hz whole hertz are kept, so 1234.9 → 1234.
    for (const Case& c : {Case{45.55, 33223}, Case{1000.0, 1000}, Case{99.9, 33767}, Case{100.0, 100},
                          Case{19.7, 32965}, Case{20000.0, 20000}, Case{1234.9, 1234}, Case{0.0, 32768}}) {
        EXPECT_EQ(encode_band_frequency(c.in), c.out) << c.in;
    }
}

TEST(Encodings, CrossoverFrequency) {
    // Crossovers keep whole hertz in the same tenths form (45.55 → 33218, i.e. 45.0 Hz); inputs up
    // to 19.7, negatives included, become 32868 (10 Hz), and 20600 Hz or more becomes 23000.
    for (const Case& c : {Case{45.55, 33218}, Case{19.0, 32868}, Case{19.7, 32868}, Case{10.0, 32868},
                          Case{-3.0, 32868}, Case{19.8, 32958}, Case{20.1, 32968}, Case{99.9, 33758},
                          Case{101.0, 101}, Case{20599.9, 20599}, Case{20600.0, 23000},
                          Case{25000.0, 23000}}) {
        EXPECT_EQ(encode_crossover_frequency(c.in), c.out) << c.in;
    }
}

TEST(Encodings, QAndGain) {
    // Q is stored in hundredths, 5.7 → 570.
    for (const Case& c : {Case{5.7, 570}, Case{0.29, 29}, Case{1.13, 113}, Case{128.0, 12800}, Case{0.4, 40}}) {
        EXPECT_EQ(encode_q(c.in), c.out) << c.in;
    }
    for (const Case& c : {Case{-3.5, 465}, Case{0.0, 500}, Case{2.3, 523}, Case{-0.3, 497}, Case{-0.7, 493},
                          Case{-4.1, 459}, Case{-3.57, 464}, Case{-3.55, 464}, Case{3.57, 535}, Case{20.0, 700}, Case{-20.0, 300}}) {
        EXPECT_EQ(encode_gain(c.in), c.out) << c.in;
    }
}

TEST(Encodings, Decoding) {
    EXPECT_EQ(decode_frequency(33223), 45.5);
    EXPECT_EQ(decode_frequency(32868), 10.0);
    EXPECT_EQ(decode_frequency(23000), 23000.0);
    EXPECT_EQ(decode_frequency(32767), 32767.0);
    EXPECT_EQ(decode_q(570), 5.7);
    EXPECT_EQ(decode_gain(465), -3.5);
    // Raw 0 decodes to (0 − 500) / 10 = −50 dB, the bottom of the 500-plus-tenths scale.
    EXPECT_EQ(decode_gain(0), -50.0);
}

TEST(Encodings, TableValuesSurviveARoundTrip) {
    // Only grid frequencies below 100 Hz are expected to round-trip exactly; from 100 Hz the
    // encoding keeps whole hertz.
    for (double f : kFrequencyGrid) {
        if (f < 100.0) {
            EXPECT_EQ(decode_frequency(encode_band_frequency(f)), f) << f;
        }
    }
    for (double q : kQTable) EXPECT_EQ(decode_q(encode_q(q)), q) << q;
    for (int tenths = -200; tenths <= 200; ++tenths) {
        const double g = tenths / 10.0;
        EXPECT_EQ(encode_gain(g), 500 + tenths) << g;
    }
}

TEST(Encodings, OutOfRangeInputsSaturateInsteadOfWrapping) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Out-of-range or NaN inputs clamp to the ends of 0..65535 rather than wrapping; the crossover
    // encoder clamps to its own ends, 32868 and 23000.
    EXPECT_EQ(encode_q(-1.5), 0);
    EXPECT_EQ(encode_q(1000.0), 65535);
    EXPECT_EQ(encode_q(nan), 0);
    EXPECT_EQ(encode_gain(-80.0), 0);
    EXPECT_EQ(encode_gain(nan), 0);
    EXPECT_EQ(encode_band_frequency(nan), 0);
    EXPECT_EQ(encode_band_frequency(1e9), 65535);
    EXPECT_EQ(encode_crossover_frequency(nan), 32868);
    EXPECT_EQ(encode_crossover_frequency(std::numeric_limits<double>::infinity()), 23000);
}

TEST(Encodings, OutputAndMasterLevels) {
    struct Level {
        int level;
        bool inverted;
        std::uint16_t out;
    };
    for (const Level& c : {Level{0, false, 5000}, Level{0, true, 0}, Level{60, false, 6000}, Level{60, true, 1000},
                           Level{1, false, 5410}, Level{1, true, 410}, Level{75, false, 6000}, Level{-3, true, 0}}) {
        EXPECT_EQ(encode_output_level({c.level, c.inverted}), c.out) << c.level << (c.inverted ? " 180" : " 0");
    }
    for (int level = 0; level <= kMaxLevel; ++level) {
        for (bool inverted : {false, true}) {
            EXPECT_EQ(decode_output_level(encode_output_level({level, inverted})), (OutputLevel{level, inverted}));
        }
        EXPECT_EQ(decode_master_level(encode_master_level(level)), level);
    }
    EXPECT_EQ(encode_master_level(0), 5000);
    EXPECT_EQ(encode_master_level(60), 6000);
    // Values another tool may have stored between the steps or beyond them stay in 0..60.
    EXPECT_EQ(decode_output_level(5405), (OutputLevel{0, false}));
    // 5405 lies below the level-1 step and decodes as level 0; 4999 is below normal level 0 (5000)
    // and decodes as inverted level 60.
    EXPECT_EQ(decode_output_level(4999), (OutputLevel{60, true}));
    EXPECT_EQ(decode_output_level(65535), (OutputLevel{60, false}));
    EXPECT_EQ(decode_master_level(17), 0);
}

TEST(Encodings, DelaysInMicroseconds) {
    EXPECT_EQ(encode_delay(0), 0);
    // At 48 samples per ms one sample is 20.83 µs, stored rounded as 21; 960 samples are the 20 ms
    // cap of 20000 µs.
    EXPECT_EQ(encode_delay(1), 21);
    EXPECT_EQ(encode_delay(960), 20000);
    EXPECT_EQ(encode_delay(48), 1000);
    EXPECT_EQ(encode_delay(5000), 20000) << "limited to 20 ms";
    EXPECT_EQ(encode_delay(-4), 0);
    for (int samples = 0; samples <= kMaxDelaySamples; ++samples)
        ASSERT_EQ(decode_delay(encode_delay(samples)), samples);
    // Stored values above the cap decode to kMaxDelaySamples.
    EXPECT_EQ(decode_delay(65535), kMaxDelaySamples);
}

}  // namespace
}  // namespace qrt::dsp
