// Device chooser: lists the WiFi modules that answered discovery; a click picks one.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "link/wifi_settings.h"

class QTableWidget;

namespace qrt::gui {

class WifiDevicePicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int kListId = 1005;

    // Lists the addresses as they are now; the link empties its own list afterwards.
    explicit WifiDevicePicker(const qrt::link::WifiSettings& wifi, QWidget* parent = nullptr);
    explicit WifiDevicePicker(std::vector<std::uint32_t> devices, QWidget* parent = nullptr);

    // The address picked, most significant byte first in dotted form; 0 when none was.
    std::uint32_t chosen_address() const { return chosen_; }
    QTableWidget* list() const { return list_; }

    // "%d.%d.%d.%d", most significant byte first.
    static std::string format_address(std::uint32_t address);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void row_clicked(int row);

    std::vector<std::uint32_t> devices_;
    QTableWidget* list_;
    std::uint32_t chosen_ = 0;
};

}  // namespace qrt::gui
