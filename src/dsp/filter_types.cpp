// Lookups between filter type codes and the family and slope choices.
#include "dsp/filter_types.h"

namespace qrt::dsp {

// Either index out of range yields 0, and sections_for_code finds no row for 0. Otherwise adding
// one selects the low-pass partner.
int type_code(int family, int slope_index, bool low_pass) {
    if (family < 0 || family >= kFamilyCount || slope_index < 0 || slope_index >= kSlopeCount) {
        return 0;
    }
    return kHighPassCodes[slope_index][family] + (low_pass ? 1 : 0);
}

bool family_and_slope(int code, int& family, int& slope_index) {
    // Clearing bit 0 lets a low-pass code find its high-pass entry. The OFF codes 64 to 69 are
    // found as slope 8.
    const int high_pass = code & ~1;
    for (int s = 0; s < kSlopeCount; ++s) {
        for (int f = 0; f < kFamilyCount; ++f) {
            if (kHighPassCodes[s][f] == high_pass) {
                family = f;
                slope_index = s;
                return true;
            }
        }
    }
    return false;
}

}  // namespace qrt::dsp
