// Noise gate window: one slider choosing the device's noise-gate threshold code.
#include "gui/windows/noise_gate_dialog.h"

#include <QLabel>
#include <QSlider>

#include "text/shared_rows.h"

namespace qrt::gui {

NoiseGateDialog::NoiseGateDialog(qrt::link::ParamTable& table, QWidget* parent)
    : ToolWindow(qrt::text::kNoiseGate, 300, 110, parent),
      table_(table),
      slider_(add_slider({142, 20, 148, 22}, kPositions - 1)),
      label_(add_label({10, 20, 130, 22}))
{
    // A value above every code keeps the slider where it starts.
    const int position = position_for(table_.value(kThresholdSlot));
    if (position >= 0)
        slider_->setValue(position);
    label_->setText(row_with_number(qrt::text::kNoiseGate, ":%d", slider_->value()));
    // Only a position the user sets is written: opening must not turn a threshold of 12
    // into 13, or one the table does not know into 0.
    connect(slider_, &QSlider::valueChanged, this, &NoiseGateDialog::position_changed);

    add_ok_button({210, 72});
}

int NoiseGateDialog::position_for(std::uint16_t value)
{
    for (int p = 0; p < kPositions; ++p)
        if (kCodes[p] >= value)
            return p;
    return -1;
}

void NoiseGateDialog::position_changed(int position)
{
    label_->setText(row_with_number(qrt::text::kNoiseGate, ":%3d", position));
    if (position >= 0 && position < kPositions)
        table_.write_value(kThresholdSlot, kCodes[position]);
}

}  // namespace qrt::gui
