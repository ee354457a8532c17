// About box: device and software model, and when this program was built.
#pragma once

#include <QDialog>
#include <string>
#include <string_view>

class QLabel;

namespace qrt::gui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDeviceLine = 1001;
    static constexpr int kSoftwareLine = 1002;
    static constexpr int kBuildLine = 1003;

    explicit AboutDialog(QWidget* parent = nullptr);

    // The text line of an id above; nullptr for any other id.
    QLabel* line(int id) const;

    // The fixed banner line followed by the build's date and time.
    static std::string build_banner();
    // "YYYY-MM-DD HH:MM" from the compiler's date ("Mmm dd yyyy") and time ("hh:mm:ss")
    // texts; empty when they cannot be read.
    static std::string format_build_time(std::string_view date, std::string_view time);

private:
    QLabel* device_;
    QLabel* software_;
    QLabel* build_;
};

}  // namespace qrt::gui
