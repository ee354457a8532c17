// Device chooser: lists the WiFi modules that answered discovery; a click picks one.
#include "gui/windows/wifi_device_picker.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <cstdio>

#include "gui/controls/row_text.h"
#include "gui/controls/tool_window.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::gui {

// Copies the found list as it is now and hands it to the other constructor.
WifiDevicePicker::WifiDevicePicker(const qrt::link::WifiSettings& wifi, QWidget* parent)
    : WifiDevicePicker(wifi.found_devices(), parent)
{
}

WifiDevicePicker::WifiDevicePicker(std::vector<std::uint32_t> devices, QWidget* parent)
    : QDialog(parent), devices_(std::move(devices)), list_(new QTableWidget(this))
{
    setWindowTitle(QString::fromLatin1(qrt::text::wifi::kChooserCaption));
    setStyleSheet(tool_window_style());
    setFixedSize(240, 250);
    list_->setGeometry(10, 10, 220, 190);
    list_->setColumnCount(1);
    list_->setHorizontalHeaderLabels({row_text(qrt::text::wifi::kClientIp)});
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    list_->verticalHeader()->hide();
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One row per address in list order, so a row number is also an index into devices_.
    list_->setRowCount(static_cast<int>(devices_.size()));
    for (std::size_t row = 0; row < devices_.size(); ++row)
        list_->setItem(static_cast<int>(row), 0,
                       new QTableWidgetItem(QString::fromStdString(format_address(devices_[row]))));
    // A click on any cell picks that row's device and closes the dialog at once.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { row_clicked(row); });

    auto* ok = new QPushButton(row_text(qrt::text::kOk), this);
    ok->setGeometry(150, 212, 80, 26);
    ok->setDefault(true);
    // OK goes through the accept override, which falls back to the keyboard selection.
    connect(ok, &QPushButton::clicked, this, &WifiDevicePicker::accept);
}

std::string WifiDevicePicker::format_address(std::uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                  static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
    return text;
}

void WifiDevicePicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The link is waiting on this choice: make sure it is not hidden behind other windows.
    raise();
    activateWindow();
}

void WifiDevicePicker::row_clicked(int row)
{
    // Clicks outside the list's rows are ignored.
    if (row < 0 || row >= static_cast<int>(devices_.size()))
        return;
    chosen_ = devices_[static_cast<std::size_t>(row)];
    // Calls QDialog::accept directly so the override does not look at the selection again.
    QDialog::accept();
}

void WifiDevicePicker::accept()
{
    // OK (or Enter) takes the row selected with the keyboard, if any.
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // A choice already made by a click is kept. With no selection either, the dialog closes with
    // 0.
    if (chosen_ == 0 && !rows.isEmpty() && rows.front().row() < static_cast<int>(devices_.size()))
        chosen_ = devices_[static_cast<std::size_t>(rows.front().row())];
    QDialog::accept();
}

}  // namespace qrt::gui
