// Input volume window: sliders for the USB and Bluetooth input levels, each written to its six slots.
#include "app/win_in_vol.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "app/about_dlg.h"
#include "text/shared_rows.h"

namespace {

constexpr int kSliderMax = 100;

QString row_with(const qrt::text::TextRow& row, const char* format, int value)
{
    return QString::fromUtf8(qrt::text::tr(row)) + QString::asprintf(format, value);
}

}  // namespace

CWin_InVOL::CWin_InVOL(qrt::link::ParamTable& table, QWidget* parent) : QDialog(parent), table_(table)
{
    setWindowTitle(QString::fromUtf8(qrt::text::tr(qrt::text::kInputVolume)));
    setStyleSheet(qrt::gui::tool_window_style());
    setFixedSize(256, 140);
    optical_ = {nullptr, nullptr, &qrt::text::kOpticalVolume, kOpticalFirstSlot};
    usb_ = {nullptr, nullptr, &qrt::text::kUsbVolume, kUsbFirstSlot};
    bt_ = {nullptr, nullptr, &qrt::text::kBtVolume, kBtFirstSlot};
    build_input(optical_, 104);
    build_input(usb_, 20);
    build_input(bt_, 62);
    // The optical input exists in the data but is not offered.
    optical_.slider->hide();
    optical_.label->hide();
    open_input(usb_);
    open_input(bt_);

    auto* ok = new QPushButton(QString::fromUtf8(qrt::text::tr(qrt::text::kOk)), this);
    ok->setGeometry(166, 104, 80, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QSlider* CWin_InVOL::slider(int id) const
{
    switch (id) {
    case kOpticalSlider: return optical_.slider;
    case kUsbSlider: return usb_.slider;
    case kBtSlider: return bt_.slider;
    default: return nullptr;
    }
}

QLabel* CWin_InVOL::label(int id) const
{
    switch (id) {
    case kOpticalLabel: return optical_.label;
    case kUsbLabel: return usb_.label;
    case kBtLabel: return bt_.label;
    default: return nullptr;
    }
}

void CWin_InVOL::build_input(Input& input, int y)
{
    input.label = new QLabel(this);
    input.label->setGeometry(10, y, 80, 22);
    input.slider = new QSlider(Qt::Horizontal, this);
    input.slider->setRange(0, kSliderMax);
    input.slider->setGeometry(92, y, 150, 22);
    input.slider->setFocusPolicy(Qt::StrongFocus);
}

void CWin_InVOL::open_input(Input& input)
{
    // Levels outside 500..600 are shown as the slider can: mod 500, clipped to its range.
    const int position = std::clamp(table_.value(input.first_slot) % kLevelBase, 0, kSliderMax);
    input.slider->setValue(position);
    input.label->setText(row_with(*input.row, "%d", position));
    connect(input.slider, &QSlider::valueChanged, this, [this, &input] { level_changed(input); });
}

void CWin_InVOL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (written_on_open_)
        return;
    written_on_open_ = true;
    // Opening puts the shown level back into all six slots of each input, which also
    // brings slots that disagree into line. A level the slider cannot show is left alone
    // until the user sets one: writing the clipped position would jump the volume.
    for (const Input* input : {&usb_, &bt_}) {
        const int value = table_.value(input->first_slot);
        input->label->setText(row_with(*input->row, "%3d", input->slider->value()));
        if (value >= kLevelBase && value <= kLevelBase + kSliderMax)
            write_level(*input, input->slider->value());
    }
}

void CWin_InVOL::level_changed(const Input& input)
{
    const int position = input.slider->value();
    input.label->setText(row_with(*input.row, "%3d", position));
    write_level(input, position);
}

void CWin_InVOL::write_level(const Input& input, int position)
{
    for (int k = 0; k < kSlotsPerInput; ++k)
        table_.write_value(input.first_slot + k, static_cast<std::uint16_t>(kLevelBase + position));
}
