// Delays from the listening point at the cabin's centre, corners and elsewhere, and the curves
// where neighbouring outputs' sound arrives together.
#include "dsp/cabin_delays.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qrt::dsp {
namespace {

// Time in ms for sound from the output's corner to reach p: metres × 1000 / kSpeedOfSound, plus
// the delay set for that output.
double arrival_ms(CabinPoint p, int output, const std::array<double, 4>& delays)
{
    const CabinPoint c = corner_of(output);
    return std::hypot(p.x - c.x, p.y - c.y) * 1000.0 / kSpeedOfSound + delays[static_cast<std::size_t>(output)];
}

TEST(CabinDelays, CentreAndCorners)
{
    // At the centre all four corners are equally far, so no output waits.
    for (double d : corner_delays_ms({kCabinWidth / 2, kCabinLength / 2}))
        EXPECT_NEAR(d, 0.0, 1e-12);
    const double diagonal_ms = std::hypot(kCabinWidth, kCabinLength) * 1000.0 / kSpeedOfSound;  // 6.55 ms
    for (int corner = 0; corner < 4; ++corner) {
        const auto d = corner_delays_ms(corner_of(corner));
        EXPECT_NEAR(d[static_cast<std::size_t>(corner)], diagonal_ms, 1e-9) << "the nearest output waits longest";
        // Corners i and 3 − i are diagonal partners, so standing on a corner the opposite output
        // is farthest and needs no delay.
        EXPECT_NEAR(d[static_cast<std::size_t>(3 - corner)], 0.0, 1e-12) << "the diagonal one does not wait";
    }
    const auto top_left = corner_delays_ms({0, 0});
    EXPECT_NEAR(top_left[0], 6.553, 0.001);
    // Output 1 is kCabinWidth away from corner 0, so it waits only the difference between the
    // diagonal and the width.
    EXPECT_NEAR(top_left[1], (std::hypot(kCabinWidth, kCabinLength) - kCabinWidth) * 1000.0 / kSpeedOfSound, 1e-9);
}

TEST(CabinDelays, SoundOfAllFourArrivesTogether)
{
    for (const CabinPoint p : {CabinPoint{0.3, 0.5}, CabinPoint{1.2, 1.6}, CabinPoint{0.75, 0.2}}) {
        const auto d = corner_delays_ms(p);
        for (int i = 1; i < 4; ++i)
            EXPECT_NEAR(arrival_ms(p, i, d), arrival_ms(p, 0, d), 1e-9);
    }
}

TEST(CabinDelays, TheListenerIsFoundFromItsDelays)
{
    for (const CabinPoint p : {CabinPoint{0.38, 0.95}, CabinPoint{0, 0}, CabinPoint{1.5, 0.2}, CabinPoint{0.75, 1.7}}) {
        const CabinPoint exact = listener_for_delays(corner_delays_ms(p));
        EXPECT_NEAR(exact.x, p.x, 0.002) << p.x << ", " << p.y;
        EXPECT_NEAR(exact.y, p.y, 0.002) << p.x << ", " << p.y;
        // As the amplifier holds them: whole samples at 48 kHz.
        auto samples = corner_delays_ms(p);
        // d·48 is the delay in samples; adding 0.5 before trunc rounds to the nearest sample, e.g.
        // 6.553 ms → 314.544 → 315 samples → 6.5625 ms.
        for (double& d : samples) d = std::trunc(d * 48 + 0.5) / 48;
        const CabinPoint rounded = listener_for_delays(samples);
        // After rounding to whole samples the recovered point is allowed to miss by up to 3 cm.
        EXPECT_LT(std::hypot(rounded.x - p.x, rounded.y - p.y), 0.03) << p.x << ", " << p.y;
    }
    // All-zero delays mean equal distances to every corner, which only the centre has.
    const CabinPoint centre = listener_for_delays({0, 0, 0, 0});
    EXPECT_NEAR(centre.x, kCabinWidth / 2, 0.002);
    EXPECT_NEAR(centre.y, kCabinLength / 2, 0.002);
}

TEST(CabinDelays, MeetingCurvesPassThroughTheListenerAndStayInTheCabin)
{
    const CabinPoint listener{0.45, 0.6};
    const auto delays = corner_delays_ms(listener);
    const auto curves = front_meeting_curves(delays);
    for (std::size_t k = 0; k < curves.size(); ++k) {
        const auto [i, j] = kFrontPairs[k];
        // Each front pair needs a curve of more than 50 points, each with equal arrival from both
        // outputs, inside the cabin with a 5 cm margin, and one point within 5 mm of the listener.
        ASSERT_GT(curves[k].size(), 50u) << "pair " << i << "-" << j;
        double nearest = 1e9;
        for (const CabinPoint p : curves[k]) {
            EXPECT_NEAR(arrival_ms(p, i, delays), arrival_ms(p, j, delays), 1e-6) << "pair " << i << "-" << j;
            EXPECT_TRUE(p.x >= -0.05 && p.x <= kCabinWidth + 0.05 && p.y >= -0.05 && p.y <= kCabinLength + 0.05);
            nearest = std::min(nearest, std::hypot(p.x - listener.x, p.y - listener.y));
        }
        EXPECT_LT(nearest, 0.005) << "pair " << i << "-" << j << " misses the listener";
    }
}

// Curves come back indexed like kFrontPairs; indices 0 and 3 are the pairs that include output 0.
TEST(CabinDelays, PairsThatCannotMeetHaveNoCurve)
{
    // Output 0 delayed by 10 ms: its sound is 3.46 m behind, farther than any partner is away.
    const auto curves = front_meeting_curves({10.0, 0.0, 0.0, 0.0});
    EXPECT_TRUE(curves[0].empty());  // 0-2
    EXPECT_TRUE(curves[3].empty());  // 0-1
    EXPECT_FALSE(curves[1].empty());  // 1-3: equal delays, the middle of the side
}

}  // namespace
}  // namespace qrt::dsp
