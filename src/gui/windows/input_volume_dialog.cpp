// Input volume window: sliders for the USB and Bluetooth input levels, each written to its six slots.
#include "gui/windows/input_volume_dialog.h"

#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

constexpr int kSliderMax = 100;

}  // namespace

InputVolumeDialog::InputVolumeDialog(qrt::link::ParamTable& table, QWidget* parent)
    : ToolWindow(qrt::text::kInputVolume, 256, 140, parent), table_(table)
{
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

    add_ok_button({166, 104});
}

QSlider* InputVolumeDialog::slider(int id) const
{
    switch (id) {
    case kOpticalSlider: return optical_.slider;
    case kUsbSlider: return usb_.slider;
    case kBtSlider: return bt_.slider;
    default: return nullptr;
    }
}

QLabel* InputVolumeDialog::label(int id) const
{
    switch (id) {
    case kOpticalLabel: return optical_.label;
    case kUsbLabel: return usb_.label;
    case kBtLabel: return bt_.label;
    default: return nullptr;
    }
}

void InputVolumeDialog::build_input(Input& input, int y)
{
    input.label = add_label({10, y, 80, 22});
    input.slider = add_slider({92, y, 150, 22}, kSliderMax);
}

void InputVolumeDialog::open_input(Input& input)
{
    // Levels outside 500..600 are shown as the slider can: mod 500, clipped to its range.
    const int position = std::clamp(table_.value(input.first_slot) % kLevelBase, 0, kSliderMax);
    input.slider->setValue(position);
    input.label->setText(row_with_number(*input.row, "%d", position));
    connect(input.slider, &QSlider::valueChanged, this, [this, &input] { level_changed(input); });
}

void InputVolumeDialog::showEvent(QShowEvent* event)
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
        input->label->setText(row_with_number(*input->row, "%3d", input->slider->value()));
        if (value >= kLevelBase && value <= kLevelBase + kSliderMax)
            write_level(*input, input->slider->value());
    }
}

void InputVolumeDialog::level_changed(const Input& input)
{
    const int position = input.slider->value();
    input.label->setText(row_with_number(*input.row, "%3d", position));
    write_level(input, position);
}

void InputVolumeDialog::write_level(const Input& input, int position)
{
    for (int k = 0; k < kSlotsPerInput; ++k)
        table_.write_value(input.first_slot + k, static_cast<std::uint16_t>(kLevelBase + position));
}

}  // namespace qrt::gui
