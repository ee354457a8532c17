/*
 * Builds one dark palette from fixed graphite and teal colours and installs it for the whole
 * application together with the Fusion style, which paints widgets from the palette.
 * apply_console_theme is the file's only entry point. dark_palette assembles the colours, and
 * apply_console_theme also switches off native dialogs, which are not drawn by Qt.
 */
#include "gui/controls/console_theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace qrt::gui {

namespace {

// The main window's graphite surfaces and the teal accent of the status button.
const QColor kSurface(0x26, 0x2b, 0x31);
const QColor kBase(0x15, 0x18, 0x1c);
const QColor kText(0xe6, 0xea, 0xee);
const QColor kDisabledText(0x6b, 0x74, 0x7e);
const QColor kAccent(0x0d, 0x78, 0x85);
const QColor kButton(0x2f, 0x35, 0x3c);

QPalette dark_palette()
{
    QPalette p;
    p.setColor(QPalette::Window, kSurface);
    p.setColor(QPalette::WindowText, kText);
    p.setColor(QPalette::Base, kBase);
    p.setColor(QPalette::AlternateBase, kSurface);
    p.setColor(QPalette::ToolTipBase, kBase);
    p.setColor(QPalette::ToolTipText, kText);
    p.setColor(QPalette::PlaceholderText, kDisabledText);
    p.setColor(QPalette::Text, kText);
    p.setColor(QPalette::Button, kButton);
    p.setColor(QPalette::ButtonText, kText);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, kAccent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x1f, 0xc8, 0xdb));
    p.setColor(QPalette::Light, kButton.lighter(130));
    p.setColor(QPalette::Midlight, kButton.lighter(115));
    p.setColor(QPalette::Mid, kButton.darker(130));
    p.setColor(QPalette::Dark, kBase);
    p.setColor(QPalette::Shadow, Qt::black);
    // A role set without a colour group applies to every group, so only these three text roles get
    // the muted grey when disabled; every other role looks the same enabled or not.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kDisabledText);
    return p;
}

}  // namespace

void apply_console_theme(QApplication& app)
{
    // If Fusion cannot be created, the current style stays, and only the palette and the dialog
    // attribute take effect.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(dark_palette());
    // Our own file dialog, so it wears the same palette on every desktop.
    app.setAttribute(Qt::AA_DontUseNativeDialogs);
}

}  // namespace qrt::gui
