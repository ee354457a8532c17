// About box: device and software model, and when this program was built.
#include "gui/windows/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <array>
#include <cstdio>

#include "gui/artwork/artwork.h"
#include "gui/controls/row_text.h"
#include "gui/controls/tool_window.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

// Texts of this box alone, by language index.
const qrt::text::TextRow kTitle{{"关于", "關於", "About"}};
// Each prefix ends in a blank so that the model name follows it directly.
const qrt::text::TextRow kDevicePrefix{{"设备版本 ", "設備版本 ", "Device "}};
const qrt::text::TextRow kSoftwarePrefix{{"软件版本 ", "軟件版本 ", "Software "}};
constexpr const char* kBannerLine = "QRT812-XE Tuning Console, build ";
constexpr const char* kOkText = "确定";  // the template's button, not translated

// Blanks before the first digit are skipped; any other non-digit, an empty field or an all-blank
// one gives -1, so " 7" gives 7 and "7a" gives -1.
int number(std::string_view text)
{
    int value = 0;
    bool any = false;
    for (char c : text) {
        if (c == ' ' && !any)
            continue;  // the compiler pads single-digit days with a blank
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        any = true;
    }
    return any ? value : -1;
}

QString utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// A plain QDialog rather than a ToolWindow, styled with the same sheet and fixed at 440 x 132,
// with every part placed by absolute geometry.
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent), device_(new QLabel(this)), software_(new QLabel(this)), build_(new QLabel(this))
{
    setWindowTitle(row_text(kTitle));
    setStyleSheet(tool_window_style());
    setFixedSize(440, 132);
    auto* icon = new QLabel(this);
    icon->setPixmap(qrt::gui::application_icon().pixmap(48, 48));
    icon->setGeometry(14, 14, 48, 48);
    // The same model string follows both the device and the software prefix.
    const std::string model = qrt::text::kDeviceModel;
    device_->setText(utf8(qrt::text::tr(kDevicePrefix) + model));
    software_->setText(utf8(qrt::text::tr(kSoftwarePrefix) + model));
    build_->setText(utf8(build_banner()));
    device_->setGeometry(76, 14, 350, 20);
    software_->setGeometry(76, 38, 350, 20);
    build_->setGeometry(76, 62, 350, 20);
    auto* ok = new QPushButton(QString::fromUtf8(kOkText), this);
    ok->setGeometry(346, 96, 80, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Unknown ids give nullptr, so callers must check the result.
QLabel* AboutDialog::line(int id) const
{
    switch (id) {
    case kDeviceLine: return device_;
    case kSoftwareLine: return software_;
    case kBuildLine: return build_;
    default: return nullptr;
    }
}

std::string AboutDialog::build_banner()
{
    // The date and time are those the compiler recorded when this file was built; if they cannot
    // be read the banner ends after "build ".
    return kBannerLine + format_build_time(__DATE__, __TIME__);
}

std::string AboutDialog::format_build_time(std::string_view date, std::string_view time)
{
    static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Expects an 11-character date of month abbreviation, day and year, and an 8-character time
    // with colons at 2 and 5; any other shape gives an empty string.
    if (date.size() != 11 || time.size() != 8 || time[2] != ':' || time[5] != ':')
        return {};
    int month = 0;
    // An unknown month abbreviation leaves month at 0, which the range check below turns into an
    // empty result.
    for (std::size_t m = 0; m < kMonths.size(); ++m)
        if (date.substr(0, 3) == kMonths[m])
            month = static_cast<int>(m) + 1;
    const int day = number(date.substr(4, 2));
    const int year = number(date.substr(7, 4));
    const int hour = number(time.substr(0, 2));
    const int minute = number(time.substr(3, 2));
    if (month == 0 || day < 1 || day > 31 || year < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return {};
    char text[32];
    // Seconds are dropped; the checks above bound every field, so the result fits the 32-byte
    // buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    return text;
}

}  // namespace qrt::gui
