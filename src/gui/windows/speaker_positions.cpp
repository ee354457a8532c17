// Speaker position names, exclusions, the menu tree and the settings file.
#include "gui/windows/speaker_positions.h"

#include <algorithm>
#include <string>

#include "platform/settings.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

// Every output's key is stored under this group, as Output1, Output2 and so on (see key_of).
constexpr const char* kSettingsBase = "SpeakerPositions";

// Indexed by position code: 0 is none, 1–6 front left, 7–12 front right, 13–15 rear left, 16–18
// rear right, 19–21 centre and 22–24 the subwoofers. This order must match the codes used in
// menu().
const text::TextRow* const kNames[SpeakerPositions::kCodeCount] = {
    &text::kSpeakerNull,
    &text::kSpeakerFLTweeter, &text::kSpeakerFLMidrange, &text::kSpeakerFLWoofer,
    &text::kSpeakerFLMidTweeter, &text::kSpeakerFLMidWoofer, &text::kSpeakerFLFull,
    &text::kSpeakerFRTweeter, &text::kSpeakerFRMidrange, &text::kSpeakerFRWoofer,
    &text::kSpeakerFRMidTweeter, &text::kSpeakerFRMidWoofer, &text::kSpeakerFRFull,
    &text::kSpeakerRLTweeter, &text::kSpeakerRLWoofer, &text::kSpeakerRLFull,
    &text::kSpeakerRRTweeter, &text::kSpeakerRRWoofer, &text::kSpeakerRRFull,
    &text::kSpeakerCTweeter, &text::kSpeakerCWoofer, &text::kSpeakerCFull,
    &text::kSpeakerLeftSubwoofer, &text::kSpeakerRightSubwoofer, &text::kSpeakerSubwoofer,
};

// The six front codes of a side, in order tweeter, midrange, woofer, midrange-tweeter,
// midrange-woofer, full: which of them each one excludes (bit i = code first + i).
constexpr int kFrontExcludes[6] = {0b101000, 0b111000, 0b110000, 0b100011, 0b100110, 0b011111};
// Front codes start at 1, so index 0 of a side is its tweeter.
constexpr int kFrontLeftFirst = 1;
constexpr int kFrontCodes = 12;      // 1..12: left then right
constexpr int kTrioFirst = 13;       // 13..24: rear left, rear right, centre, subwoofer
constexpr int kTrioFull = 2;         // in each trio: tweeter or left, woofer or right, full

std::string key_of(int output) { return "Output" + std::to_string(output + 1); }

}  // namespace

const text::TextRow& SpeakerPositions::name(int code)
{
    return *kNames[code >= 0 && code < kCodeCount ? code : kNone];
}

// The relation is symmetric, because the front table's bits mirror each other and the trio rule
// treats a and b alike. None and out-of-range codes exclude nothing, and any code excludes itself.
bool SpeakerPositions::excludes(int a, int b)
{
    if (a <= kNone || b <= kNone || a >= kCodeCount || b >= kCodeCount)
        return false;
    if (a == b)
        return true;
    const bool front_a = a <= kFrontCodes;
    const bool front_b = b <= kFrontCodes;
    if (front_a != front_b)
        return false;
    if (front_a) {
        const int ia = a - kFrontLeftFirst;
        const int ib = b - kFrontLeftFirst;
        // Front-left mid-tweeter (code 4, index 3) has mask 0b100011, so it excludes codes 1, 2
        // and 6 but allows the woofer. The front-left woofer and the front-right woofer are on
        // different sides (0 and 1), so they never clash.
        return ia / 6 == ib / 6 && (kFrontExcludes[ia % 6] >> (ib % 6) & 1) != 0;
    }
    const int ia = a - kTrioFirst;
    const int ib = b - kTrioFirst;
    // Within a trio only the full slot clashes. Rear-left tweeter (13) and rear-left full (15)
    // exclude each other, but 13 and 14 do not, and the left and right subwoofers can coexist
    // while the plain subwoofer excludes both.
    return ia / 3 == ib / 3 && (ia % 3 == kTrioFull || ib % 3 == kTrioFull);
}

// Entries with code -1 are submenus and leaves carry position codes. The tree is built once, on
// the first call, and shared afterwards.
const std::vector<SpeakerPositions::MenuEntry>& SpeakerPositions::menu()
{
    using E = MenuEntry;
    auto front_side = [](const text::TextRow* side, int first) {
        return E{side, -1, {E{&text::kSpeakerTweeter, first, {}}, E{&text::kSpeakerMidrange, first + 1, {}},
                            E{&text::kSpeakerWoofer, first + 2, {}}, E{&text::kSpeakerMidTweeter, first + 3, {}},
                            E{&text::kSpeakerMidWoofer, first + 4, {}}, E{&text::kSpeakerFull, first + 5, {}}}};
    };
    auto trio = [](const text::TextRow* label, int first) {
        return E{label, -1, {E{&text::kSpeakerTweeter, first, {}}, E{&text::kSpeakerWoofer, first + 1, {}},
                             E{&text::kSpeakerFull, first + 2, {}}}};
    };
    static const std::vector<E> tree = {
        E{&text::kSpeakerNull, kNone, {}},
        E{&text::kSpeakerFront, -1, {front_side(&text::kSpeakerLeft, 1), front_side(&text::kSpeakerRight, 7)}},
        E{&text::kSpeakerRear, -1, {trio(&text::kSpeakerLeft, 13), trio(&text::kSpeakerRight, 16)}},
        trio(&text::kSpeakerCenter, 19),
        E{&text::kSpeakerSubwoofer, -1,
          {E{&text::kSpeakerLeftSubwoofer, 22, {}}, E{&text::kSpeakerRightSubwoofer, 23, {}},
           E{&text::kSpeakerSubwoofer, 24, {}}}},
    };
    return tree;
}

// The output's own current code is skipped, so reassigning an output replaces its code instead of
// clashing with it.
bool SpeakerPositions::available(int output, int code) const
{
    if (code == kNone)
        return true;
    if (code < 0 || code >= kCodeCount)
        return false;
    for (int other = 0; other < link::kOutputChannels; ++other)
        if (other != output && excludes(code, codes_[static_cast<std::size_t>(other)]))
            return false;
    return true;
}

bool SpeakerPositions::assign(int output, int code)
{
    if (output < 0 || output >= link::kOutputChannels || !available(output, code))
        return false;
    codes_[static_cast<std::size_t>(output)] = code;
    return true;
}

// Clearing first means each code is checked only against the outputs loaded before it, so in a
// conflicting file the lower output keeps its code. A missing or negative value becomes none, and
// a code out of range is refused and stays none.
void SpeakerPositions::load()
{
    codes_.fill(kNone);
    for (int output = 0; output < link::kOutputChannels; ++output) {
        // A negative answer sends the read on to the per-user folder when the program's has none.
        const int code = platform::read_setting_number(kSettingsBase, key_of(output), -1);
        assign(output, std::max(code, kNone));  // refuses what a hand-edited file got wrong
    }
}

// The write comes before && ok, so every output is still written after a failure. The result is
// false if any write failed.
bool SpeakerPositions::save() const
{
    bool ok = true;
    for (int output = 0; output < link::kOutputChannels; ++output)
        ok = platform::write_setting_number(kSettingsBase, key_of(output), code(output)) && ok;
    return ok;
}

}  // namespace qrt::gui
