// Input volume window: sliders for the USB and Bluetooth input levels, each written to its six slots.
#pragma once

#include "gui/controls/tool_window.h"
#include "link/param_table.h"
#include "text/text_row.h"

class QLabel;
class QSlider;

namespace qrt::gui {

class InputVolumeDialog : public ToolWindow {
    Q_OBJECT
public:
    // Control ids of the window's template.
    static constexpr int kOpticalSlider = 1041;
    static constexpr int kOpticalLabel = 1042;
    static constexpr int kUsbSlider = 1043;
    static constexpr int kUsbLabel = 1044;
    static constexpr int kBtSlider = 1045;
    static constexpr int kBtLabel = 1046;
    // First of the six slots that carry one input's level.
    static constexpr int kOpticalFirstSlot = 1916;
    static constexpr int kUsbFirstSlot = 1908;
    static constexpr int kBtFirstSlot = 1900;
    static constexpr int kSlotsPerInput = 6;
    static constexpr int kLevelBase = 500;  // slot value = 500 + slider position

    explicit InputVolumeDialog(qrt::link::ParamTable& table, QWidget* parent = nullptr);

    // The slider or label of a control id above; nullptr for any other id.
    QSlider* slider(int id) const;
    QLabel* label(int id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Input {
        QSlider* slider;
        QLabel* label;
        const qrt::text::TextRow* row;
        int first_slot;
    };
    void build_input(Input& input, int y);
    void open_input(Input& input);
    void level_changed(const Input& input);
    void write_level(const Input& input, int position);

    qrt::link::ParamTable& table_;
    Input optical_{};
    Input usb_{};
    Input bt_{};
    bool written_on_open_ = false;
};

}  // namespace qrt::gui
