// The program's artwork, drawn by code and addressed by resource number like the executable's bitmaps and PNG strips.
//
// One dark theme: charcoal/graphite surfaces, subtle vertical gradients, a cyan/teal accent
// and crisp 1-px highlights. Every image is ARGB32 premultiplied; strips hold their frames
// side by side, left to right, each frame the width named below.
//
// | number | size (px)  | content |
// |--------|------------|---------|
// | 128    | 256 x 256  | application icon (also application_icon() at 16..256 px) |
// | 131    | 541 x 161  | progress window background: panel with an empty bar groove |
// | 132    | 541 x 161  | the same panel with the groove filled; the progress window copies its left part |
// | 133    | 75 x 97    | EQ band fader skin (fader skin 3): 5 cells of 15 x 97, see fader skins |
// | 135    | 1200 x 680 | main window background: title strip 0..27, command row 27..63, the plain
// |        |            | channel-window area (0, 63, 1200, 680) and EQ-window area (264, 63, 1200, 574) |
// | 142    | 218 x 24   | input-source combo box (combo style 3): 2 frames of 109 x 24 (normal, focused) |
// | 143    | 188 x 20   | close button: 4 frames of 47 x 20 |
// | 144    | 112 x 20   | maximise/restore button: 4 frames of 28 x 20 |
// | 145    | 112 x 20   | minimise button: 4 frames of 28 x 20 |
// | 146    | 332 x 25   | command / status button: 4 frames of 83 x 25 |
// | 147    | 112 x 24   | speaker (mute) button: 4 frames of 28 x 24; frame 1 is crossed out |
// | 148    | 360 x 26   | general toggle button (output selection, polarity, links): 4 frames of 90 x 26 |
// | 149    | 56 x 14    | EQ band pass-through switch: 4 frames of 14 x 14 (frame 1: the band passes through) |
// | 150+s  | 2w x h     | combo box of style s = 0..4 (w x h of the style: 70 x 15, 169 x 19, 100 x 22,
// |        |            | 109 x 24, 73 x 19): 2 frames (normal, focused); 153 equals 142 |
// | 174    | 925 x 202  | response graph background (plot surface, no grid: the graph draws its own) |
// | 181    | 118 x 65   | routing window cell background |
// | 182    | 136 x 20   | routing cell on/off switch: 4 frames of 34 x 20 with a power glyph |
// | 190+k  | 5w x h     | fader skin k = 0..7 (w x h of the skin: 18 x 98, 40 x 114, 64 x 114, 15 x 97,
// |        |            | 38 x 122, 131 x 22, 79 x 137, 22 x 181); 193 equals 133 |
// | 198    | 144 x 48   | knob: 3 frames of 48 x 48 (normal, focused, disabled), pointer at 12 o'clock |
//
// Button strips (143..148, 182): frame 0 state 0/1 (off), frame 1 state 2 (on), frame 2 a
// translucent hover glow laid over the frame shown, frame 3 disabled.
//
// Fader skins (133, 190..197): five cells of the skin's native size, left to right for the
// vertical skins and top to bottom for the horizontal skin 5: cell 0 the track lit (the part
// between the minimum and the thumb), cell 1 the track unlit, cells 2..4 the thumb (normal,
// focused, disabled), each a thumb-sized picture (the skin row's thumb width x height) at
// the cell's top-left corner, transparent elsewhere.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

#include <vector>

namespace qrt::gui {

inline constexpr int kAppIcon = 128;
inline constexpr int kProgressBackground = 131;
inline constexpr int kProgressBar = 132;
inline constexpr int kEqFaderSkin = 133;
inline constexpr int kMainBackground = 135;
inline constexpr int kInputComboSkin = 142;
inline constexpr int kCloseButton = 143;
inline constexpr int kMaximiseButton = 144;
inline constexpr int kMinimiseButton = 145;
inline constexpr int kCommandButton = 146;
inline constexpr int kSpeakerButton = 147;
inline constexpr int kToggleButton = 148;
inline constexpr int kBandPassSwitch = 149;
inline constexpr int kComboSkinBase = 150;  // + style 0..4
inline constexpr int kGraphBackground = 174;
inline constexpr int kRouteCell = 181;
inline constexpr int kRouteSwitch = 182;
inline constexpr int kFaderSkinBase = 190;  // + skin 0..7
inline constexpr int kKnobSkin = 198;

// The image of a resource number (drawn once, then cached); a null image for an unknown
// number. Safe from any thread.
QImage resource_image(int number);

// The size resource_image(number) has; an empty size for an unknown number.
QSize resource_size(int number);

// Every number above, in ascending order.
const std::vector<int>& resource_numbers();

// The application icon in 16, 24, 32, 48, 64, 128 and 256 pixels.
QIcon application_icon();

}  // namespace qrt::gui
