// The selectable frequency and Q tables the response graph and the value edits step through.
#pragma once

#include <array>

namespace qrt::dsp {

inline constexpr int kFrequencyGridSize = 363;
inline constexpr int kQTableSize = 102;
inline constexpr int kDefaultQIndex = 46;  // 5.7

// Ascending; it skips 100 (99, 101) and 20000 (19800, 20200).
extern const std::array<double, kFrequencyGridSize> kFrequencyGrid;
// Ascending; the last two entries are both 128.
extern const std::array<double, kQTableSize> kQTable;

// Below 19 gives 19, above 20600 gives 20600, otherwise the first entry >= f (rounds up).
double snap_to_grid(double frequency);

// First index whose entry is >= f; kFrequencyGridSize when f is above the last entry.
int grid_index_at_or_above(double frequency);

// Index of the entry closest to f (the lower one on a tie).
int nearest_grid_index(double frequency);

// First Q-table index whose value is >= q; kQTableSize when q is above 128.
int q_index_for(double q);

}  // namespace qrt::dsp
