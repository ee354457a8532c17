// SpeakerPositions: where in the car each output's speaker sits, as the installer labels it
// once per car. The 25 position codes, their names, the menu they are chosen from, the codes
// that exclude each other (one speaker cannot be both a front-left tweeter and a front-left
// full-range), and the settings file that keeps them between runs. The amplifier never
// hears of them.
#pragma once

#include <array>
#include <vector>

#include "link/channel_slots.h"
#include "text/text_row.h"

namespace qrt::gui {

class SpeakerPositions {
public:
    static constexpr int kCodeCount = 25;  // 0 none, 1..24 positions
    static constexpr int kNone = 0;

    // The position's name ("FL-Tweeter", ...); codes outside 0..24 read as none.
    static const text::TextRow& name(int code);
    // True when one speaker cannot hold both codes (the same code, or overlapping ranges of
    // the same place). Code 0 excludes nothing.
    static bool excludes(int a, int b);

    // One entry of the position menu: a code, or a submenu when children are given.
    struct MenuEntry {
        const text::TextRow* label;
        int code;  // -1 for a submenu
        std::vector<MenuEntry> children;
    };
    // "Null", then Front (Left, Right), Rear (Left, Right), Center and Subwoofer.
    static const std::vector<MenuEntry>& menu();

    int code(int output) const { return codes_[static_cast<std::size_t>(output)]; }
    // False when code is held, or excluded, by another output.
    bool available(int output, int code) const;
    // Stores code for output when it is available (or none); false otherwise.
    bool assign(int output, int code);

    // The settings file: codes out of range or excluded by an earlier output read as none.
    void load();
    bool save() const;

private:
    std::array<int, link::kOutputChannels> codes_{};
};

}  // namespace qrt::gui
