// The frame of the small tool windows (input volume, noise gate, test signals, Wi-Fi
// devices, about): the common look, a fixed size, a titled dialog, and the parts the
// slider windows share.
#pragma once

#include <QDialog>
#include <QRect>

#include "text/text_row.h"

class QLabel;
class QPushButton;
class QSlider;

namespace qrt::gui {

// The look of the small tool windows: graphite surfaces, teal accent, 1-px edges.
QString tool_window_style();

class ToolWindow : public QDialog {
    Q_OBJECT
public:
    // A dialog titled by the row in the current language, fixed at width by height.
    ToolWindow(const text::TextRow& title, int width, int height, QWidget* parent);

protected:
    // A label at the given place.
    QLabel* add_label(const QRect& place);
    // A horizontal slider 0..maximum that takes the keyboard focus.
    QSlider* add_slider(const QRect& place, int maximum);
    // The default OK button (80 x 26) at the given top-left corner; it accepts the dialog.
    QPushButton* add_ok_button(QPoint at);
};

// "<row text><number>" with a printf format for the number, as the slider labels show it.
QString row_with_number(const text::TextRow& row, const char* format, int number);

}  // namespace qrt::gui
