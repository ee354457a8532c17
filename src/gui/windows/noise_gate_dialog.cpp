// Noise gate window: one slider choosing the device's noise-gate threshold code.
#include "app/noise_gate.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "app/about_dlg.h"
#include "text/shared_rows.h"

namespace {

QString gate_label(const char* format, int position)
{
    return QString::fromUtf8(qrt::text::tr(qrt::text::kNoiseGate)) + QString::asprintf(format, position);
}

}  // namespace

CNoise_Gate::CNoise_Gate(qrt::link::ParamTable& table, QWidget* parent)
    : QDialog(parent), table_(table), slider_(new QSlider(Qt::Horizontal, this)), label_(new QLabel(this))
{
    setWindowTitle(QString::fromUtf8(qrt::text::tr(qrt::text::kNoiseGate)));
    setStyleSheet(qrt::gui::tool_window_style());
    setFixedSize(300, 110);
    label_->setGeometry(10, 20, 130, 22);
    slider_->setGeometry(142, 20, 148, 22);
    slider_->setRange(0, kPositions - 1);
    slider_->setFocusPolicy(Qt::StrongFocus);
    // A value above every code keeps the slider where it starts.
    const int position = position_for(table_.value(kThresholdSlot));
    if (position >= 0)
        slider_->setValue(position);
    label_->setText(gate_label(":%d", slider_->value()));
    // Only a position the user sets is written: opening must not turn a threshold of 12
    // into 13, or one the table does not know into 0.
    connect(slider_, &QSlider::valueChanged, this, &CNoise_Gate::position_changed);

    auto* ok = new QPushButton(QString::fromUtf8(qrt::text::tr(qrt::text::kOk)), this);
    ok->setGeometry(210, 72, 80, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int CNoise_Gate::position_for(std::uint16_t value)
{
    for (int p = 0; p < kPositions; ++p)
        if (kCodes[p] >= value)
            return p;
    return -1;
}

void CNoise_Gate::position_changed(int position)
{
    label_->setText(gate_label(":%3d", position));
    if (position >= 0 && position < kPositions)
        table_.write_value(kThresholdSlot, kCodes[position]);
}
