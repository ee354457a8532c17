/*
 * Builds the shared frame of the small tool windows: one stylesheet string, a fixed-size QDialog
 * titled from a text row, and helpers that create child widgets at absolute positions. Subclasses
 * construct the ToolWindow with its size, then call add_label, add_slider and add_ok_button to
 * place their parts, since there is no layout. row_with_number builds the label text that goes
 * next to a slider's current value.
 */
#include "gui/controls/tool_window.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "gui/controls/row_text.h"
#include "text/shared_rows.h"

namespace qrt::gui {

// The same string is applied with setStyleSheet by ToolWindow and by the about box, so a change
// here restyles both.
QString tool_window_style()
{
    return QStringLiteral(
        "QDialog{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #262b31,stop:1 #1d2126);}"
        "QLabel,QCheckBox,QRadioButton{color:#e6eaee;}"
        "QLabel:disabled,QCheckBox:disabled,QRadioButton:disabled{color:#6b747e;}"
        "QGroupBox{border:1px solid #3a424c;border-radius:3px;}"
        "QLineEdit{color:#e6eaee;background:#15181c;border:1px solid #3a424c;selection-background-color:#0d7885;}"
        "QLineEdit:focus{border:1px solid #1fc8db;}"
        "QLineEdit:disabled{color:#6b747e;background:#1f2328;}"
        "QPushButton{color:#e6eaee;background:#2f353c;border:1px solid #3f8f99;padding:4px 16px;}"
        "QPushButton:pressed{background:#1d6f78;}"
        "QToolButton{background:#2a3038;border:1px solid #3a424c;}"
        "QToolButton:pressed{background:#1d6f78;}"
        "QSlider::groove:horizontal{height:4px;background:#0b0d10;border-top:1px solid #000;"
        "border-bottom:1px solid #3a424c;}"
        "QSlider::sub-page:horizontal{background:#1fc8db;height:4px;}"
        "QSlider::handle:horizontal{width:10px;margin:-7px 0;border-radius:2px;"
        "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #4a535e,stop:1 #2a3038);border:1px solid #1fc8db;}"
        "QTableWidget{color:#e6eaee;background:#15181c;gridline-color:#3a424c;border:1px solid #3a424c;"
        "selection-background-color:#0d7885;}"
        "QHeaderView::section{color:#c8d0d8;background:#2a3038;border:1px solid #3a424c;padding:2px;}");
}

ToolWindow::ToolWindow(const text::TextRow& title, int width, int height, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(row_text(title));
    setStyleSheet(tool_window_style());
    // The size is fixed and children are placed by absolute geometry without a layout, so each
    // window's width and height must leave room for every part it adds.
    setFixedSize(width, height);
}

QLabel* ToolWindow::add_label(const QRect& place)
{
    auto* label = new QLabel(this);
    label->setGeometry(place);
    return label;
}

QSlider* ToolWindow::add_slider(const QRect& place, int maximum)
{
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setGeometry(place);
    // The range always starts at 0; StrongFocus lets both Tab and a click give the slider focus,
    // so the arrow keys then move it.
    slider->setRange(0, maximum);
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

QPushButton* ToolWindow::add_ok_button(QPoint at)
{
    auto* ok = new QPushButton(row_text(text::kOk), this);
    ok->setGeometry(QRect(at, QSize(80, 26)));
    ok->setDefault(true);
    // setDefault makes Enter press this button while the dialog is active, and the click closes
    // the dialog with the Accepted result.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    return ok;
}

QString row_with_number(const text::TextRow& row, const char* format, int number)
{
    // The format must hold exactly one conversion that takes an int, e.g. "%d%%" with 40 appends
    // "40%" to the row text.
    return row_text(row) + QString::asprintf(format, number);
}

}  // namespace qrt::gui
