// Noise gate window: one slider choosing the device's noise-gate threshold code.
#pragma once

#include <array>
#include <cstdint>

#include "gui/controls/tool_window.h"
#include "link/param_table.h"
#include "link/slot_space.h"

class QLabel;
class QSlider;

namespace qrt::gui {

class NoiseGateDialog : public ToolWindow {
    Q_OBJECT
public:
    static constexpr int kSliderId = 1041;
    static constexpr int kLabelId = 1000;
    static constexpr int kThresholdSlot = link::slot::kNoiseGate;
    static constexpr int kPositions = 21;
    // Threshold code of each slider position.
    static constexpr std::array<std::uint16_t, kPositions> kCodes{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                                  11, 13, 14, 16, 18, 23, 29, 41, 65, 103};

    explicit NoiseGateDialog(qrt::link::ParamTable& table, QWidget* parent = nullptr);

    // The first position whose code is at least value; -1 when no code is that large.
    static int position_for(std::uint16_t value);

    QSlider* slider() const { return slider_; }
    QLabel* label() const { return label_; }

private:
    void position_changed(int position);

    qrt::link::ParamTable& table_;
    QSlider* slider_;
    QLabel* label_;
};

}  // namespace qrt::gui
