// What a screen reader and UI automation see of the skinned controls: each control's
// name, role, value and actions through Qt's accessibility interfaces (AT-SPI on Linux).
// A control is named by its accessible name when its window gives one, else by its own
// text; pressing a button's action, setting a fader's value or an edit's text does what
// the mouse and the keyboard do.
#pragma once

#include <QVariant>

class QObject;

namespace qrt::gui {

// Registers the interfaces with Qt, once per process; every skinned control's constructor
// calls it, so a control is accessible wherever it is made.
void install_accessible_controls();

// Tell assistive technology that a control changed, when one is listening.
void announce_value_change(QObject* control, const QVariant& value);
void announce_checked_change(QObject* control);
void announce_name_change(QObject* control);

}  // namespace qrt::gui
