// Frequency grid and Q table lookups.
#include "dsp/grids.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qrt::dsp {
namespace {

// The grid must be strictly increasing, because the lookups below search it: it is sorted and has
// no equal neighbours. Common round values such as 100 Hz and 20000 Hz are absent, so lookups at
// those values land between entries.
TEST(Grids, TablesAreAscendingWithTheirKnownLandmarks) {
    EXPECT_TRUE(std::is_sorted(kFrequencyGrid.begin(), kFrequencyGrid.end()));
    EXPECT_EQ(std::adjacent_find(kFrequencyGrid.begin(), kFrequencyGrid.end()), kFrequencyGrid.end());
    EXPECT_EQ(kFrequencyGrid.front(), 19.0);
    EXPECT_EQ(kFrequencyGrid[1], 19.7);
    EXPECT_EQ(kFrequencyGrid.back(), 20600.0);
    EXPECT_EQ(std::count(kFrequencyGrid.begin(), kFrequencyGrid.end(), 100.0), 0);
    EXPECT_EQ(std::count(kFrequencyGrid.begin(), kFrequencyGrid.end(), 20000.0), 0);
    EXPECT_EQ(std::count(kFrequencyGrid.begin(), kFrequencyGrid.end(), 1000.0), 1);

    // kQTable is checked only as non-decreasing: entries 100 and 101 are both 128, so a search for
    // 128 stops at index 100.
    EXPECT_TRUE(std::is_sorted(kQTable.begin(), kQTable.end()));
    EXPECT_EQ(kQTable.front(), 0.4);
    EXPECT_EQ(kQTable[kDefaultQIndex], 5.7);
    EXPECT_EQ(kQTable[100], 128.0);
    EXPECT_EQ(kQTable[101], 128.0);
}

// snap_to_grid returns the first entry at or above the input, clamped at both ends. For example,
// 100 becomes 101, 19.01 becomes 19.7, 18.5 and -4 become the first entry 19, 25000 becomes the
// last entry 20600, and values already on the grid are returned unchanged.
TEST(Grids, SnapRoundsUpToTheNextEntry) {
    const std::pair<double, double> cases[] = {
        {100.0, 101.0}, {20000.0, 20200.0}, {18.5, 19.0}, {25000.0, 20600.0}, {1000.0, 1000.0},
        {19.0, 19.0},   {19.01, 19.7},      {45.3, 45.9}, {20600.0, 20600.0}, {-4.0, 19.0},
    };
    for (auto [in, out] : cases) EXPECT_EQ(snap_to_grid(in), out) << in;
}

TEST(Grids, StepIndices) {
    // Down from a crossover at 100 Hz: the entry at or above it is 101, the next one 103.
    const int i = grid_index_at_or_above(100.0);
    EXPECT_EQ(kFrequencyGrid[static_cast<std::size_t>(i)], 101.0);
    EXPECT_EQ(kFrequencyGrid[static_cast<std::size_t>(i + 1)], 103.0);
    EXPECT_EQ(grid_index_at_or_above(19.0), 0);
    EXPECT_EQ(grid_index_at_or_above(20600.0), kFrequencyGridSize - 1);
    // Past the last entry the result is kFrequencyGridSize, one beyond the array, so a caller must
    // check it before indexing.
    EXPECT_EQ(grid_index_at_or_above(20600.5), kFrequencyGridSize);

    // 100 is equally far from 99 and 101. Unlike grid_index_at_or_above, inputs below or above the
    // grid clamp to the first or last index.
    EXPECT_EQ(kFrequencyGrid[static_cast<std::size_t>(nearest_grid_index(100.0))], 99.0);  // tie: lower
    EXPECT_EQ(kFrequencyGrid[static_cast<std::size_t>(nearest_grid_index(100.4))], 101.0);
    EXPECT_EQ(nearest_grid_index(1.0), 0);
    EXPECT_EQ(nearest_grid_index(1e6), kFrequencyGridSize - 1);

    // q_index_for rounds up the same way as the grid lookup. 5.5 lands on the 5.7 entry, so the
    // table has no entry from 5.5 up to 5.7. 129 lies past the end and gives kQTableSize.
    EXPECT_EQ(q_index_for(5.7), kDefaultQIndex);
    EXPECT_EQ(q_index_for(5.5), kDefaultQIndex);
    EXPECT_EQ(q_index_for(0.0), 0);
    EXPECT_EQ(q_index_for(128.0), 100);
    EXPECT_EQ(q_index_for(129.0), kQTableSize);
}

}  // namespace
}  // namespace qrt::dsp
