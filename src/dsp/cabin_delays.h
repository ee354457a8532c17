// Time alignment in the cabin: the four main outputs sit at the corners of a cabin 1.5 m wide
// and 1.7 m long; from a listening point follow the delays that make their sound arrive
// together, and the curves along which the sound of two neighbouring outputs arrives at once.
#pragma once

#include <array>
#include <vector>

namespace qrt::dsp {

inline constexpr double kCabinWidth = 1.5;      // metres, front-left to front-right output
inline constexpr double kCabinLength = 1.7;     // metres, front to rear outputs
inline constexpr double kSpeedOfSound = 346.0;  // metres per second
inline constexpr int kCornerOutputs = 4;        // 0 front left, 1 front right, 2 rear left, 3 rear right

// Metres from the front-left corner: x across towards front-right, y along towards the rear.
struct CabinPoint {
    double x = 0;
    double y = 0;
    bool operator==(const CabinPoint&) const = default;
};

CabinPoint corner_of(int output);  // output 0..3

// Delays of outputs 0..3 in milliseconds for a listener at p: the farthest output gets 0 and
// each nearer one waits until the farthest one's sound has caught up.
std::array<double, kCornerOutputs> corner_delays_ms(CabinPoint p);

// Where a listener hears outputs 0..3 together with the given delays: the point of the cabin
// whose own delays come nearest (least squares), to the millimetre. All delays 0 give the
// centre; delays that fit no point give the nearest compromise.
CabinPoint listener_for_delays(const std::array<double, kCornerOutputs>& delays_ms);

// The neighbouring pairs whose meeting curves are drawn: the sides 0-2 and 1-3, the ends 2-3
// and 0-1.
inline constexpr std::array<std::array<int, 2>, 4> kFrontPairs{{{0, 2}, {1, 3}, {2, 3}, {0, 1}}};

// For each pair of kFrontPairs, the points inside the cabin (and 5 cm around it) where the two
// outputs' sound fronts meet, in the order the fronts grow: the less delayed output's front
// starts as far out as its lead over the other, and both grow by 3.633 mm a step, for up to
// 1000 steps. With the delays of corner_delays_ms(p) every curve passes through p. A pair
// whose delays differ by more than the two outputs are apart never meets: its curve is empty.
using MeetingCurve = std::vector<CabinPoint>;
std::array<MeetingCurve, 4> front_meeting_curves(const std::array<double, kCornerOutputs>& delays_ms);

}  // namespace qrt::dsp
