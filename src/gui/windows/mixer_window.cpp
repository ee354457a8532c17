// The mixer window: cells built from the skinned controls, laid out from the design units,
// each change written to its cell slot with the cell encoding.
#include "gui/windows/mixer_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

#include "gui/artwork/artwork.h"
#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/row_text.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "link/link_engine.h"
#include "link/param_table.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::gui {

namespace mixer = link::mixer;

namespace {

// One mixer at a time (GUI thread only).
bool g_open = false;

// Fonts of the output labels and the input labels, passed to SkinnedLabel::set_style in
// layout_controls.
const QString kFont = QStringLiteral("微软雅黑");
const QString kLabelFont = QStringLiteral("黑体");
constexpr QRgb kWindowFill = 0xFF444444;
constexpr quint32 kLabelColour = 0xFFE6EAEE;
// Edit colours are BgrColour words (0x00BBGGRR).
constexpr BgrColour kEditIdle = 0x2A2622, kEditFocused = 0x473E33, kEditFrame = 0x5C5650, kEditText = 0xE8E8E8;
// Skin number passed to configure_fader, which also picks the fader's image at kFaderSkinBase plus
// this number.
constexpr int kHorizontalFaderSkin = 5;

// Where the controls sit inside a 118 × 65 cell (design units).
constexpr QRect kEditInCell{10, 9, 52, 20};
// The three parts of a cell are offsets from the cell's top-left corner, placed through in_cell,
// so moving the grid moves every cell together.
constexpr QRect kSwitchInCell{72, 9, 36, 20};
constexpr QRect kFaderInCell{6, 35, 106, 22};
// The labels: inputs left of their row, outputs under their column.
constexpr int kInputLabelLeft = 4;
constexpr int kInputLabelWidth = 86;
constexpr int kOutputLabelGap = 6;
constexpr int kOutputLabelHeight = 24;

// Output names by output column, used for the labels under each column and for the accessible
// names of the cells.
const text::TextRow* const kOutputNames[mixer::kOutputs] = {
    &text::kSpeakerFLFull, &text::kSpeakerFRFull,         &text::kSpeakerRLFull,
    &text::kSpeakerRRFull, &text::kSpeakerLeftSubwoofer, &text::kSpeakerRightSubwoofer,
};

// Even inputs are left channels and odd ones right; a source whose names are none of the four
// listed gets the high-level row with its %d replaced by the 1-based input, so input 2 shows 3.
QString input_name(mixer::InputNames names, int input)
{
    namespace r = text::routing;
    const bool left = input % 2 == 0;
    switch (names) {
    case mixer::InputNames::Aux: return QString::fromUtf8(left ? r::kAuxLeft : r::kAuxRight);
    case mixer::InputNames::Bt: return QString::fromUtf8(left ? r::kBtLeft : r::kBtRight);
    case mixer::InputNames::Usb: return QString::fromUtf8(left ? r::kUsbLeft : r::kUsbRight);
    case mixer::InputNames::Optical: return QString::fromUtf8(left ? r::kOpticalLeft : r::kOpticalRight);
    default: return row_text(r::kHighLevelInput).replace(QStringLiteral("%d"), QString::number(input + 1));
    }
}

// Example: the edit of output 1 on the first row sits at left 94 + 118 = 212, top 12, so
// kEditInCell becomes (222, 21, 52, 20).
QRect in_cell(const QRect& part, int left, int top) { return part.translated(left, top); }

}  // namespace

// The source is looked up from input_source once, and the layout starts from the design size
// before any control exists.
MixerWindow::MixerWindow(link::ParamTable& table, int input_source, QWidget* parent)
    : QDialog(parent), table_(table), source_(mixer::source_for(input_source)),
      layout_(design_size().width(), design_size().height())
{
    setObjectName(QStringLiteral("MixerWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Controls must exist before relabel and read_cells, which reach them through cell() and would
    // otherwise get nullptr.
    create_controls();
    relabel();
    // The window opens at its design size scaled like the main window's controls would be:
    // at 1:1 here, since the mixer is a dialog of its own.
    resize(design_size());
    // The cells show the table's values from the start, before any device report arrives.
    read_cells();
}

// Only the window that took the open flag in showEvent clears it, so a second mixer that rejected
// itself leaves the first one marked open.
MixerWindow::~MixerWindow()
{
    if (owns_open_flag_)
        g_open = false;
}

bool MixerWindow::is_open() { return g_open; }

QSize MixerWindow::design_size() const
{
    // Example: six outputs and two visible rows give 6 · 118 + 108 = 816 by 2 · 65 + 101 = 231.
    return {mixer::kOutputs * kCellWidth + 108, visible_rows() * kCellHeight + 101};
}

// Out-of-range outputs and hidden inputs get one shared empty Cell, so every accessor returns
// nullptr for them instead of indexing past the visible part of cells_.
const MixerWindow::Cell& MixerWindow::cell(int output, int input) const
{
    static const Cell none;
    if (output < 0 || output >= mixer::kOutputs || !visible_input(input))
        return none;
    return cells_[static_cast<std::size_t>(cell_index(output, input))];
}

void MixerWindow::create_controls()
{
    // Only the visible inputs, from source_.first up to but not including source_.count, get
    // controls; the other entries of cells_ keep their nullptrs.
    for (int i = source_.first; i < source_.count; ++i) {
        for (int o = 0; o < mixer::kOutputs; ++o) {
            Cell& c = cells_[static_cast<std::size_t>(cell_index(o, i))];
            // Each control reports this index with its notifications; on_level and on_switch split
            // it back into output and input.
            const int index = cell_index(o, i);
            c.edit = new ValueEdit(kLevelEdit, this);
            c.edit->setObjectName(QStringLiteral("level_%1_%2").arg(o).arg(i));
            // With divisor 1 and no decimals the edit shows whole percent, the same unit as the
            // fader.
            c.edit->set_format(QStringLiteral("%0.0f"));
            c.edit->set_divisor(1);
            c.edit->set_range(0, mixer::kMaxLevel);
            c.edit->set_index(index);
            c.edit->set_colors(kEditIdle, kEditFocused, kEditFrame, kEditText);
            c.button = new ImageButton(kSwitch, this);
            c.button->setObjectName(QStringLiteral("switch_%1_%2").arg(o).arg(i));
            c.button->set_index(index);
            // The switch draws on the shared background image; it starts in state 1, off, until
            // read_cells shows the table's value.
            c.button->set_images(resource_image(kRouteSwitch), &background_);
            c.button->set_frame_count(4);
            c.button->set_state(1);
            c.button->set_keyboard_reachable(true);
            c.fader = new Fader(kFader, this);
            c.fader->setObjectName(QStringLiteral("fader_%1_%2").arg(o).arg(i));
            c.fader->configure_fader(kHorizontalFaderSkin, &background_, resource_image(kFaderSkinBase + kHorizontalFaderSkin));
            c.fader->set_vertical(false);
            c.fader->set_range(0, mixer::kMaxLevel);
            c.fader->set_scale(1);
            c.fader->set_notify_code(index);
            c.fader->setFocusPolicy(Qt::StrongFocus);
        }
        // One label per visible input row, indexed by input number so input_label(i) matches the
        // cell rows.
        auto* label = new SkinnedLabel(0, this);
        label->set_background(&background_);
        input_labels_[static_cast<std::size_t>(i)] = label;
    }
    for (int o = 0; o < mixer::kOutputs; ++o) {
        auto* label = new SkinnedLabel(0, this);
        label->set_background(&background_);
        output_labels_[static_cast<std::size_t>(o)] = label;
    }
    // Keyboard order: row by row, each cell's switch then its fader.
    QWidget* previous = nullptr;
    // Tab order is chained pairwise from the first visible row's first switch; level edits are
    // left out of the chain.
    for (int i = source_.first; i < source_.count; ++i)
        for (int o = 0; o < mixer::kOutputs; ++o)
            for (QWidget* w : {static_cast<QWidget*>(switch_button(o, i)), static_cast<QWidget*>(fader(o, i))}) {
                if (previous)
                    setTabOrder(previous, w);
                previous = w;
            }
}

QString MixerWindow::cell_name(int output, int input) const
{
    // Example: "<output 0 full name> / <left input name>" for output 0 and an even input.
    return row_text(*kOutputNames[output]) + QStringLiteral(" / ") + input_name(source_.names, input);
}

void MixerWindow::relabel()
{
    // Run again when the language changes, so the texts and accessible names follow it.
    setWindowTitle(row_text(text::routing::kTitle));
    for (int o = 0; o < mixer::kOutputs; ++o)
        output_labels_[static_cast<std::size_t>(o)]->set_text(row_text(*kOutputNames[o]));
    for (int i = source_.first; i < source_.count; ++i) {
        input_labels_[static_cast<std::size_t>(i)]->set_text(input_name(source_.names, i));
        for (int o = 0; o < mixer::kOutputs; ++o) {
            const QString name = cell_name(o, i);
            level_edit(o, i)->setAccessibleName(name);
            switch_button(o, i)->setAccessibleName(name);
            fader(o, i)->setAccessibleName(name);
        }
    }
}

void MixerWindow::layout_controls()
{
    // The layout is fitted to the current size first, so the background and every placed rectangle
    // use the same scale.
    layout_.fit(size());
    // Painted before placing, because the labels, switches and faders draw over background_.
    paint_background();
    // A design font size of 13 scaled to the window; the edits get the same size truncated, but
    // never below 1.
    const float caption = layout_.font(13);
    for (int i = source_.first; i < source_.count; ++i) {
        // Rows are numbered from the first visible input, so the first visible input is always on
        // the top row.
        const int top = kGridTop + kCellHeight * (i - source_.first);
        SkinnedLabel* label = input_labels_[static_cast<std::size_t>(i)];
        label->set_style(caption, kLayoutRight | kLayoutVCentre | kLayoutSingleLine, kLabelColour, kLabelFont, 1);
        layout_.place(label, kInputLabelLeft, top, kInputLabelWidth, kCellHeight);
        for (int o = 0; o < mixer::kOutputs; ++o) {
            const int left = kGridLeft + kCellWidth * o;
            const auto place = [&](QWidget* w, const QRect& part) {
                const QRect r = in_cell(part, left, top);
                layout_.place(w, r.x(), r.y(), r.width(), r.height());
            };
            place(level_edit(o, i), kEditInCell);
            place(switch_button(o, i), kSwitchInCell);
            place(fader(o, i), kFaderInCell);
            level_edit(o, i)->set_font_size(std::max(1, static_cast<int>(layout_.font(13))));
        }
    }
    // Example: with two rows the output labels start at 12 + 65 · 2 + 6 = 148 design units.
    const int labels_top = kGridTop + kCellHeight * visible_rows() + kOutputLabelGap;
    for (int o = 0; o < mixer::kOutputs; ++o) {
        SkinnedLabel* label = output_labels_[static_cast<std::size_t>(o)];
        label->set_style(caption, kLayoutCentre | kLayoutVCentre | kLayoutSingleLine, kLabelColour, kFont, 1);
        layout_.place(label, kGridLeft + kCellWidth * o, labels_top, kCellWidth, kOutputLabelHeight);
    }
    update();
}

// The window's background: a dark fill with the cell image under every visible cell.
void MixerWindow::paint_background()
{
    // The image is the window's actual size, not the design size; layout_.rect scales each cell
    // rectangle into it.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kWindowFill);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage cell_image = resource_image(kRouteCell);
    for (int r = 0; r < visible_rows(); ++r)
        for (int o = 0; o < mixer::kOutputs; ++o)
            p.drawImage(layout_.rect(kGridLeft + kCellWidth * o, kGridTop + kCellHeight * r, kCellWidth, kCellHeight),
                        cell_image);
    p.end();
    // The controls hold a pointer to background_, so reloading it here changes what they draw
    // behind themselves.
    background_.load_bitmap(image);
}

// The first show takes the open flag; later shows of the same window return early.
void MixerWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (owns_open_flag_)
        return;
    if (g_open) {
        // Another mixer is open: this one closes itself at once.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    g_open = owns_open_flag_ = true;
}

void MixerWindow::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Every resize scales the controls, fonts and background anew.
    layout_controls();
}

void MixerWindow::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Only the exposed part is copied from the background image; this is why the window can be
    // marked as painting opaquely.
    p.drawImage(e->rect(), background_.image(), e->rect());
}

void MixerWindow::read_cells()
{
    for (int i = source_.first; i < source_.count; ++i)
        for (int o = 0; o < mixer::kOutputs; ++o)
            show_cell(o, i);
}

void MixerWindow::show_cell(int output, int input)
{
    // The on/off state and the shown level both come from the one slot value, through
    // mixer::cell_on and mixer::shown_level.
    const std::uint16_t v = table_.value(cell_slot(output, input));
    switch_button(output, input)->set_state(mixer::cell_on(v) ? 2 : 1);
    level_edit(output, input)->set_position(mixer::shown_level(v));
    // A fader in the user's hand keeps following the hand.
    if (!fader(output, input)->dragging())
        fader(output, input)->set_value(mixer::shown_level(v));
}

void MixerWindow::on_link_event(int kind, qintptr value)
{
    // A whole-table refresh redraws every visible cell; a single slot change redraws only its
    // cell.
    if (kind == link::linkmsg::kTableRefreshed || kind == link::linkmsg::kRefreshDone) {
        read_cells();
        return;
    }
    if (kind != link::linkmsg::kSlotChanged)
        return;
    // Slot numbers are turned into offsets from the source's block; slots outside the block are
    // not cells of this matrix.
    const int offset = static_cast<int>(value) - source_.block;
    if (offset < 0 || offset >= mixer::kBlockSlots)
        return;
    // The block is split by mixer::kInputs, not by kColumns as the control indices are, so the two
    // numberings are kept apart.
    const int output = offset / mixer::kInputs;
    const int input = offset % mixer::kInputs;
    // Reports for outputs past the matrix or for hidden inputs are dropped, since those cells have
    // no controls.
    if (output < mixer::kOutputs && visible_input(input))
        show_cell(output, input);
}

void MixerWindow::on_control(int id, int wparam, int lparam)
{
    switch (id) {
    case kLevelEdit:
    // Both controls report the cell index as wparam and the level as lparam.
    case kFader: on_level(wparam, lparam); break;  // both in whole percent (divisor 1)
    case kSwitch: on_switch(wparam); break;
    default: break;
    }
}

// An edit typed or a fader moved: the other follows, the switch is on from level 1 up.
void MixerWindow::on_level(int index, int level)
{
    // Example: index 27 is output 27 / 12 = 2 and input 27 % 12 = 3.
    const int output = index / kColumns;
    const int input = index % kColumns;
    // The null edit from cell() catches indices of hidden or nonexistent cells.
    if (!level_edit(output, input))
        return;
    // Level 0 switches the cell off and any level from 1 to kMaxLevel switches it on, so the
    // switch follows the level.
    level = std::clamp(level, 0, mixer::kMaxLevel);
    const bool on = level >= 1;
    level_edit(output, input)->set_position(level);
    fader(output, input)->set_value(level);
    switch_button(output, input)->set_state(on ? 2 : 1);
    // Only the table is written here; the shown controls were set first from the clamped level,
    // not read back.
    write_cell(output, input, mixer::cell_value(level, on));
}

// The switch has already changed state: on keeps a remembered level, off remembers it.
void MixerWindow::on_switch(int index)
{
    const int output = index / kColumns;
    const int input = index % kColumns;
    if (!switch_button(output, input))
        return;
    // The old slot value is needed because switching on or off is worked out from what the cell
    // held before.
    const std::uint16_t old = table_.value(cell_slot(output, input));
    // State 2 is on and 1 off, the same states show_cell sets.
    const bool on = switch_button(output, input)->state() == 2;
    const std::uint16_t v = on ? mixer::switched_on(old) : mixer::switched_off(old);
    level_edit(output, input)->set_position(mixer::shown_level(v));
    fader(output, input)->set_value(mixer::shown_level(v));
    write_cell(output, input, v);
}

void MixerWindow::write_cell(int output, int input, std::uint16_t value)
{
    // Cells reach the device only through the parameter table.
    table_.write_value(cell_slot(output, input), value);
}

}  // namespace qrt::gui
