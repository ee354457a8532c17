// Device chooser and About box: the rows offered, the choice made, the texts per language.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include "gui/windows/about_dialog.h"
#include "gui/windows/wifi_device_picker.h"
#include "link/wifi_settings.h"
#include "text/text_row.h"

namespace qrt::gui {

namespace {

// Saves the language index before each test and restores it after, so tests that switch language
// do not affect later tests.
class ToolWindowDialogs : public ::testing::Test {
protected:
    void SetUp() override { saved_language_ = qrt::text::language_index(); }
    void TearDown() override { qrt::text::set_language_index(saved_language_); }
    int saved_language_ = 0;
};

// Clicks the middle of the row's first cell on the viewport, because visualItemRect gives viewport
// coordinates and the viewport is the widget that receives the mouse.
void click_row(WifiDevicePicker& chooser, int row)
{
    QTableWidget* list = chooser.list();
    const QRect cell = list->visualItemRect(list->item(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace

TEST_F(ToolWindowDialogs, ChooserListsEachAnsweringModuleOnce)
{
    qrt::text::set_language_index(qrt::text::kEnglish);
    qrt::link::WifiSettings wifi;
    // Of the five replies, the repeated address and the empty and zero replies add no row, so two
    // rows are expected, in the order they first arrived.
    for (const char* answer : {"Get_IP:C0A80164", "Get_IP:0A000001", "Get_IP:C0A80164", "Get_IP:", "Get_IP:0"})
        wifi.parse_reply(std::string_view(answer));
    WifiDevicePicker chooser(wifi);
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), "WIFI-USER");
    QTableWidget* list = chooser.list();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Client IP");
    EXPECT_EQ(list->item(0, 0)->text(), "192.168.1.100");
    EXPECT_EQ(list->item(1, 0)->text(), "10.0.0.1");
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(ToolWindowDialogs, AddressesAreWrittenMostSignificantByteFirst)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0xC0A80164u, "192.168.1.100"}, {0xFFFFFFFFu, "255.255.255.255"}, {0x01020304u, "1.2.3.4"}, {0, "0.0.0.0"}};
    for (const auto& [address, text] : cases)
        EXPECT_EQ(WifiDevicePicker::format_address(address), text);
}

// Each block builds a fresh chooser over the same three addresses, so the closing paths do not
// share state.
TEST_F(ToolWindowDialogs, ChooserResultFollowsHowItCloses)
{
    const std::vector<std::uint32_t> devices{0xC0A80164u, 0xC0A80165u, 0x0A000001u};
    {
        WifiDevicePicker chooser(devices);
        chooser.show();
        // A single click on row 1 is expected to close the chooser as accepted with that row's
        // address.
        click_row(chooser, 1);
        EXPECT_FALSE(chooser.isVisible());
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_EQ(chooser.chosen_address(), 0xC0A80165u);
    }
    {
        WifiDevicePicker chooser(devices);
        chooser.show();
        // Escape rejects the chooser and leaves the chosen address at 0.
        QTest::keyClick(chooser.list(), Qt::Key_Escape);
        EXPECT_FALSE(chooser.isVisible());
        EXPECT_EQ(chooser.result(), QDialog::Rejected);
        EXPECT_EQ(chooser.chosen_address(), 0u);
    }
    {
        // OK with nothing selected chooses nothing, even though the list has a current row.
        WifiDevicePicker chooser(devices);
        chooser.show();
        chooser.list()->setFocus();
        QTest::mouseClick(chooser.findChild<QPushButton*>(), Qt::LeftButton);
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
        EXPECT_EQ(chooser.chosen_address(), 0u);
    }
}

// Languages 0, 1 and 2 each set the title and both version lines. The build line must equal
// build_banner() and end in a space plus a "YYYY-MM-DD HH:MM" stamp, and the button keeps the same
// text in every language.
TEST_F(ToolWindowDialogs, AboutTextsFollowTheLanguage)
{
    struct Case {
        int language;
        const char* title;
        const char* device;
        const char* software;
    };
    const Case cases[] = {{0, "关于", "设备版本 QRT812-XE", "软件版本 QRT812-XE"},
                          {1, "關於", "設備版本 QRT812-XE", "軟件版本 QRT812-XE"},
                          {2, "About", "Device QRT812-XE", "Software QRT812-XE"}};
    const QRegularExpression stamp(QStringLiteral(" \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        qrt::text::set_language_index(c.language);
        AboutDialog about;
        EXPECT_EQ(about.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(about.line(AboutDialog::kDeviceLine)->text(), QString::fromUtf8(c.device));
        EXPECT_EQ(about.line(AboutDialog::kSoftwareLine)->text(), QString::fromUtf8(c.software));
        const QString banner = about.line(AboutDialog::kBuildLine)->text();
        EXPECT_EQ(banner, QString::fromStdString(AboutDialog::build_banner()));
        EXPECT_TRUE(stamp.match(banner).hasMatch()) << banner.toStdString();
        EXPECT_EQ(about.findChild<QPushButton*>()->text(), QString::fromUtf8("确定"));
    }
}

// Date text of the form "Mon DD YYYY" with a space-padded day, plus "HH:MM:SS", becomes
// "YYYY-MM-DD HH:MM" with the seconds dropped. An unknown month, hour 24, a non-digit day or
// missing seconds all give an empty string, while 29 February of a leap year is accepted.
TEST_F(ToolWindowDialogs, BuildTimeFromCompilerTexts)
{
    struct Case {
        const char* date;
        const char* time;
        const char* want;
    };
    const Case cases[] = {{"Dec 12 2026", "14:33:36", "2026-12-12 14:33"},
                          {"Jan  2 2027", "09:05:59", "2027-01-02 09:05"},
                          {"Feb 29 2028", "00:00:00", "2028-02-29 00:00"},
                          {"Foo 12 2026", "14:33:36", ""},
                          {"Dec 12 2026", "24:00:00", ""},
                          {"Dec 1x 2026", "14:33:36", ""},
                          {"Dec 12 2026", "14:33", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(AboutDialog::format_build_time(c.date, c.time), c.want) << c.date << " " << c.time;
}

// The dialog's only push button accepts and hides it.
TEST_F(ToolWindowDialogs, AboutClosesWithItsButton)
{
    AboutDialog about;
    about.show();
    QTest::mouseClick(about.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

}  // namespace qrt::gui
