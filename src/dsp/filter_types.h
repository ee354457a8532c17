// Filter type codes: the one integer that names a crossover filter's family, slope and
// direction, and the names the family and slope choices are shown with.
#pragma once

#include <array>
#include <string_view>

namespace qrt::dsp {

inline constexpr int kFamilyCount = 3;  // 0 Butterworth, 1 Bessel, 2 Linkwitz-Riley
inline constexpr int kSlopeCount = 9;   // 0 "6dB/Oct" ... 7 "48dB/Oct", 8 "OFF"
inline constexpr int kSlopeOff = 8;
inline constexpr int kLanguageCount = 3;  // Simplified Chinese, Traditional Chinese, English

// Family names by [family][language].
inline constexpr std::array<std::array<std::string_view, kLanguageCount>, kFamilyCount> kFamilyNames{{
    {"巴特沃斯", "巴特沃斯", "Butter_w"},
    {"贝塞尔", "貝塞爾", "Bessel"},
    {"宁克", "甯克", "Link_R"},
}};

// Slope names are the same in every language.
inline constexpr std::array<std::string_view, kSlopeCount> kSlopeNames{
    "6dB/Oct",  "12dB/Oct", "18dB/Oct", "24dB/Oct", "30dB/Oct",
    "36dB/Oct", "42dB/Oct", "48dB/Oct", "OFF",
};

// High-pass codes by [slope index][family]; the low-pass partner is the code plus one.
inline constexpr std::array<std::array<int, kFamilyCount>, kSlopeCount> kHighPassCodes{{
    {40, 42, 44},
    {8, 10, 12},
    {14, 16, 18},
    {20, 22, 24},
    {46, 48, 50},
    {52, 54, 56},
    {58, 60, 62},
    {26, 28, 30},
    {64, 66, 68},
}};

// The code for a family and slope choice; 0 when either index lies outside the table.
int type_code(int family, int slope_index, bool low_pass);

// The family and slope a code was chosen from. Returns false and leaves both outputs
// untouched for codes the table does not hold (for example the variable-Q codes 32 to 39).
bool family_and_slope(int code, int& family, int& slope_index);

// Even codes are high-pass, odd codes low-pass.
constexpr bool is_low_pass_code(int code) { return (code & 1) != 0; }

}  // namespace qrt::dsp
