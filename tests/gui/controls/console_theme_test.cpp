// The console theme: menus, drop-downs and message boxes wear the dark palette.
#include "gui/controls/console_theme.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>

namespace qrt::gui {
namespace {

// Saves the application's palette and style name first and restores both afterwards, together with
// the native-dialog attribute. Later tests in the same process then start from the state they
// would otherwise have.
TEST(ConsoleTheme, PopupsAndBoxesAreDarkWithReadableText)
{
    const QPalette saved_palette = QApplication::palette();
    const QString saved_style = QApplication::style()->name();
    apply_console_theme(*qApp);
    QMenu menu;
    QMessageBox box;
    QComboBox combo;
    // combo.view() is the drop-down's popup list, the part the user sees open. Backgrounds must
    // have lightness below 80 and text above 180 on the 0-255 scale.
    for (QWidget* w : std::initializer_list<QWidget*>{&menu, &box, combo.view()}) {
        const QPalette p = w->palette();
        EXPECT_LT(p.color(QPalette::Window).lightness(), 80) << w->metaObject()->className();
        EXPECT_LT(p.color(QPalette::Base).lightness(), 80) << w->metaObject()->className();
        EXPECT_GT(p.color(QPalette::Text).lightness(), 180) << w->metaObject()->className();
        EXPECT_GT(p.color(QPalette::WindowText).lightness(), 180) << w->metaObject()->className();
    }
    // The theme switches to the Fusion style and turns off native dialogs, so message boxes are
    // drawn with the palette rather than by the platform.
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    QApplication::setStyle(saved_style);
    QApplication::setPalette(saved_palette);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
}

}  // namespace
}  // namespace qrt::gui
