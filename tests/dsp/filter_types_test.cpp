// Filter type codes against the family/slope table, both directions.
#include "dsp/filter_types.h"

#include <gtest/gtest.h>

namespace qrt::dsp {
namespace {

// One row of the high-pass code table: a slope index and the high-pass code of each family. The
// low-pass code of a cell is always its high-pass code plus one, which the round-trip test asserts
// for every cell.
struct CodeRow {
    int slope;
    int butterworth, bessel, linkwitz;
};

// The high-pass code table as the device documents it.
constexpr CodeRow kTable[] = {
    {0, 40, 42, 44}, {1, 8, 10, 12},  {2, 14, 16, 18}, {3, 20, 22, 24}, {4, 46, 48, 50},
    {5, 52, 54, 56}, {6, 58, 60, 62}, {7, 26, 28, 30}, {8, 64, 66, 68},
};

// Family indices follow the column order: 0 Butterworth, 1 Bessel, 2 Linkwitz. For each of the 27
// cells, type_code must give the even code when the third argument is false and code + 1 when it
// is true. family_and_slope must map both codes back to the same family and slope, so it does not
// report the direction.
TEST(FilterTypes, EveryTableEntryRoundTripsInBothDirections) {
    for (const CodeRow& row : kTable) {
        const int codes[] = {row.butterworth, row.bessel, row.linkwitz};
        for (int family = 0; family < 3; ++family) {
            SCOPED_TRACE(testing::Message() << "family " << family << " slope " << row.slope);
            EXPECT_EQ(type_code(family, row.slope, false), codes[family]);
            EXPECT_EQ(type_code(family, row.slope, true), codes[family] + 1);
            for (int code : {codes[family], codes[family] + 1}) {
                // Both outputs start at -1, so a true return that failed to write either one is
                // caught.
                int f = -1, s = -1;
                EXPECT_TRUE(family_and_slope(code, f, s));
                EXPECT_EQ(f, family);
                EXPECT_EQ(s, row.slope);
            }
        }
    }
}

// Family must lie in 0..2 and slope in 0..8. One step outside either range yields 0, a code the
// other tests treat as having no sections.
TEST(FilterTypes, ChoicesOutsideTheTableGiveZero) {
    EXPECT_EQ(type_code(-1, 0, false), 0);
    EXPECT_EQ(type_code(3, 0, false), 0);
    EXPECT_EQ(type_code(0, -1, true), 0);
    EXPECT_EQ(type_code(0, 9, true), 0);
}

// The list holds codes that fall in gaps inside the table's span (32 to 39) and values past both
// ends. On a false return the caller's current family and slope must stay as they were, here 2 and
// 5.
TEST(FilterTypes, CodesOutsideTheTableLeaveTheSelectionsAlone) {
    for (int code : {-2, -1, 0, 1, 7, 32, 33, 34, 35, 36, 37, 38, 39, 70, 71, 1000}) {
        int family = 2, slope = 5;
        EXPECT_FALSE(family_and_slope(code, family, slope)) << code;
        EXPECT_EQ(family, 2) << code;
        EXPECT_EQ(slope, 5) << code;
    }
}

// kFamilyNames is indexed by family in table order, then by a text column; column 2 holds the
// Latin spellings. kSlopeNames is indexed by slope, so index 7 is the 48 dB row (codes 26 to 31)
// and index 3 the 24 dB row (codes 20 to 25).
TEST(FilterTypes, ShownNames) {
    EXPECT_EQ(kFamilyNames[0][0], "巴特沃斯");
    EXPECT_EQ(kFamilyNames[1][0], "贝塞尔");
    EXPECT_EQ(kFamilyNames[2][0], "宁克");
    EXPECT_EQ(kFamilyNames[0][1], "巴特沃斯");
    EXPECT_EQ(kFamilyNames[1][1], "貝塞爾");
    EXPECT_EQ(kFamilyNames[2][1], "甯克");
    EXPECT_EQ(kFamilyNames[0][2], "Butter_w");
    EXPECT_EQ(kFamilyNames[1][2], "Bessel");
    EXPECT_EQ(kFamilyNames[2][2], "Link_R");
    EXPECT_EQ(kSlopeNames[0], "6dB/Oct");
    EXPECT_EQ(kSlopeNames[3], "24dB/Oct");
    EXPECT_EQ(kSlopeNames[7], "48dB/Oct");
    EXPECT_EQ(kSlopeNames[kSlopeOff], "OFF");
}

}  // namespace
}  // namespace qrt::dsp
