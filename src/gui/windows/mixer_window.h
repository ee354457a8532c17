// MixerWindow: the routing matrix of the current input source. Each cell sets how much of
// one input goes to one output: a level edit, an on/off switch and a level fader that stay
// together, over one slot holding level × 256 + on. Opened modally by the main window; only
// one can be open at a time. It reads its cells when it opens and follows the device's
// reports while it is open.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

#include "gui/controls/control_notify.h"
#include "gui/controls/design_layout.h"
#include "gui/controls/offscreen_image.h"
#include "link/mixer_slots.h"

namespace qrt::link {
class ParamTable;
}

namespace qrt::gui {

class Fader;
class ImageButton;
class SkinnedLabel;
class ValueEdit;

class MixerWindow : public QDialog, public ControlParent {
    Q_OBJECT

public:
    // Control ids; each control reports its cell index 12 · output + input with them.
    static constexpr int kLevelEdit = 8024;
    static constexpr int kSwitch = 9024;
    static constexpr int kFader = 10024;
    static constexpr int kColumns = 12;  // cell index stride: 12 input columns per output

    // Design units: outputs are columns, visible inputs rows.
    static constexpr int kCellWidth = 118;
    static constexpr int kCellHeight = 65;
    static constexpr int kGridLeft = 94;
    static constexpr int kGridTop = 12;

    // The matrix of the input source whose slot value is input_source (slot 1554).
    MixerWindow(link::ParamTable& table, int input_source, QWidget* parent = nullptr);
    ~MixerWindow() override;

    // Whether a mixer window is open (initialised and not yet destroyed).
    static bool is_open();

    const link::mixer::Source& source() const { return source_; }
    int visible_rows() const { return source_.count - source_.first; }
    // The design size for the source: (outputs · 118 + 108) × (rows · 65 + 101).
    QSize design_size() const;
    static int cell_index(int output, int input) { return kColumns * output + input; }
    int cell_slot(int output, int input) const { return link::mixer::cell_slot(source_.block, output, input); }

    // The controls of a visible cell; nullptr for inputs outside the visible range.
    ValueEdit* level_edit(int output, int input) const { return cell(output, input).edit; }
    ImageButton* switch_button(int output, int input) const { return cell(output, input).button; }
    Fader* fader(int output, int input) const { return cell(output, input).fader; }
    SkinnedLabel* output_label(int output) const { return output_labels_[static_cast<std::size_t>(output)]; }
    SkinnedLabel* input_label(int input) const { return input_labels_[static_cast<std::size_t>(input)]; }
    // The name of a cell: "<output> / <input>" in the current language.
    QString cell_name(int output, int input) const;

    // Device reports (message 1025's kind and value): a reported cell is shown again, a
    // refreshed table re-read whole.
    void on_link_event(int kind, qintptr value);
    // Shows every visible cell from the table.
    void read_cells();
    // Title, labels and accessible names in the current language.
    void relabel();

    // ControlParent
    void on_control(int id, int wparam, int lparam) override;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Cell {
        ValueEdit* edit = nullptr;
        ImageButton* button = nullptr;
        Fader* fader = nullptr;
    };
    const Cell& cell(int output, int input) const;
    bool visible_input(int input) const { return input >= source_.first && input < source_.count; }

    void create_controls();
    void layout_controls();
    void paint_background();
    void show_cell(int output, int input);
    void on_level(int index, int level);
    void on_switch(int index);
    void write_cell(int output, int input, std::uint16_t value);

    link::ParamTable& table_;
    const link::mixer::Source source_;
    std::array<Cell, link::mixer::kOutputs * kColumns> cells_{};
    std::array<SkinnedLabel*, link::mixer::kOutputs> output_labels_{};
    std::array<SkinnedLabel*, link::mixer::kInputs> input_labels_{};
    DesignLayout layout_;
    OffscreenImage background_;
    bool owns_open_flag_ = false;
};

}  // namespace qrt::gui
