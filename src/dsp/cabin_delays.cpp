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

namespace {

double misfit(CabinPoint p, const std::array<double, kCornerOutputs>& delays_ms)
{
    const auto own = corner_delays_ms(p);
    double sum = 0;
    for (std::size_t i = 0; i < own.size(); ++i)
        sum += (own[i] - delays_ms[i]) * (own[i] - delays_ms[i]);
    return sum;
}

// The best point of a grid of step metres over [x0, x1] x [y0, y1], within the cabin.
CabinPoint best_on_grid(const std::array<double, kCornerOutputs>& delays_ms, double x0, double x1, double y0,
                        double y1, double step)
{
    CabinPoint best{std::clamp(x0, 0.0, kCabinWidth), std::clamp(y0, 0.0, kCabinLength)};
    double best_misfit = misfit(best, delays_ms);
    for (double x = std::max(0.0, x0); x <= std::min(kCabinWidth, x1) + 1e-12; x += step) {
        for (double y = std::max(0.0, y0); y <= std::min(kCabinLength, y1) + 1e-12; y += step) {
            const double m = misfit({x, y}, delays_ms);
            if (m < best_misfit) {
                best_misfit = m;
                best = {x, y};
            }
        }
    }
    return best;
}

}  // namespace

CabinPoint listener_for_delays(const std::array<double, kCornerOutputs>& delays_ms)
{
    constexpr double kCoarse = 0.01;
    constexpr double kFine = 0.001;
    const CabinPoint rough = best_on_grid(delays_ms, 0, kCabinWidth, 0, kCabinLength, kCoarse);
    return best_on_grid(delays_ms, rough.x - kCoarse, rough.x + kCoarse, rough.y - kCoarse, rough.y + kCoarse, kFine);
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
