// Delays from the listening point and the meeting curves of the outputs' sound fronts.
#include "dsp/cabin_delays.h"

#include <algorithm>
#include <cmath>

namespace qrt::dsp {

namespace {

constexpr double kFrontStep = 0.5 * kSpeedOfSound * 0.021 / 1000.0;  // metres per step
constexpr int kFrontSteps = 1000;
constexpr double kMargin = 0.05;  // metres kept around the cabin

bool near_cabin(CabinPoint p)
{
    return p.x >= -kMargin && p.x <= kCabinWidth + kMargin && p.y >= -kMargin && p.y <= kCabinLength + kMargin;
}

double distance(CabinPoint a, CabinPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

CabinPoint corner_of(int output)
{
    return {output % 2 == 0 ? 0.0 : kCabinWidth, output < 2 ? 0.0 : kCabinLength};
}

std::array<double, kCornerOutputs> corner_delays_ms(CabinPoint p)
{
    std::array<double, kCornerOutputs> d{};
    for (int i = 0; i < kCornerOutputs; ++i)
        d[static_cast<std::size_t>(i)] = distance(p, corner_of(i));
    const double farthest = *std::max_element(d.begin(), d.end());
    for (double& x : d)
        x = (farthest - x) * 1000.0 / kSpeedOfSound;
    return d;
}

std::array<MeetingCurve, 4> front_meeting_curves(const std::array<double, kCornerOutputs>& delays_ms)
{
    const CabinPoint centre{kCabinWidth / 2, kCabinLength / 2};
    std::array<MeetingCurve, 4> curves;
    for (std::size_t k = 0; k < kFrontPairs.size(); ++k) {
        const auto [i, j] = kFrontPairs[k];
        const CabinPoint a = corner_of(i);
        const CabinPoint b = corner_of(j);
        const double apart = distance(a, b);
        const CabinPoint along{(b.x - a.x) / apart, (b.y - a.y) / apart};
        // Of the two meeting points, the one on the cabin's side of the pair's edge.
        CabinPoint inward{-along.y, along.x};
        if ((centre.x - a.x) * inward.x + (centre.y - a.y) * inward.y < 0)
            inward = {-inward.x, -inward.y};
        // The fronts start when the later of the two outputs starts: the earlier one's is then
        // ahead by its lead. (Timed from the latest of all four, a pair whose outputs both start
        // early would have grown past the cabin before its first step.)
        const double ta = delays_ms[static_cast<std::size_t>(i)];
        const double tb = delays_ms[static_cast<std::size_t>(j)];
        const double start_a = (std::max(ta, tb) - ta) * kSpeedOfSound / 1000.0;
        const double start_b = (std::max(ta, tb) - tb) * kSpeedOfSound / 1000.0;
        if (std::abs(start_a - start_b) > apart)
            continue;
        for (int step = 0; step < kFrontSteps; ++step) {
            const double ra = start_a + step * kFrontStep;
            const double rb = start_b + step * kFrontStep;
            if (ra + rb < apart)
                continue;  // the fronts have not met yet
            const double t = (ra * ra - rb * rb + apart * apart) / (2 * apart);
            const double h = std::sqrt(std::max(0.0, ra * ra - t * t));
            const CabinPoint p{a.x + t * along.x + h * inward.x, a.y + t * along.y + h * inward.y};
            if (!near_cabin(p))
                break;  // both fronts only grow: the curve does not come back
            curves[k].push_back(p);
        }
    }
    return curves;
}

}  // namespace qrt::dsp
