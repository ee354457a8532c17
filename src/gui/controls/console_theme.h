// The console's one dark look for everything Qt draws itself: menus, combo drop-downs,
// message boxes, file dialogs and tool windows follow the main window's palette instead of
// the desktop's light grey.
#pragma once

class QApplication;

namespace qrt::gui {

// Sets the Fusion style and the dark palette once, at start-up.
void apply_console_theme(QApplication& app);

}  // namespace qrt::gui
