// The numbered messages the windows of the console exchange, and the control ids the
// main window's own controls report with.
#pragma once

namespace qrt::gui {

// Message numbers the main window handles; the embedded windows post the 22x24 ones to it.
namespace msg {
inline constexpr unsigned kLink = 1025;
inline constexpr unsigned kSelectChannel = 22324;
inline constexpr unsigned kLinkCopyPrompt = 22424;
inline constexpr unsigned kControlChanged = 22524;
inline constexpr unsigned kRelabel = 22624;
inline constexpr unsigned kFocusLeaves = 22724;
inline constexpr unsigned kFirstButton = 3024;  // + i, i = 0..9
inline constexpr unsigned kTitleLabel = 4024;
inline constexpr unsigned kFirstCombo = 16124;  // + i, i = 0..2
}  // namespace msg

}  // namespace qrt::gui
