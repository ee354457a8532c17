// The channel window's controls: creation, layout at the window's scale, painting over the
// main window's background, and every text (captions and accessible names) in the current
// language.
#include "gui/windows/channel_window.h"

#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include <algorithm>

#include "gui/artwork/artwork.h"
#include "gui/controls/delay_diagram.h"
#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/offscreen_image.h"
#include "gui/controls/row_text.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "dsp/encodings.h"
#include "link/item_codes.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::gui {

namespace {

// Font family for every button caption and for the delay-unit box; kLabelFont is the family
// restyle gives every label.
const QString kButtonFont = QStringLiteral("微软雅黑");
const QString kLabelFont = QStringLiteral("黑体");
// Caption colour for labels and for buttons that are switched off; the position buttons get it for
// both states, so their text never changes colour.
constexpr quint32 kCaptionColour = 0xFFE0E0E0;
constexpr quint32 kOnColour = 0xFF0E1A20;  // dark text on a switched-on button's lit face
// Edit colours are BgrColour words (0x00BBGGRR): dark boxes, light text.
constexpr quint32 kEditIdle = 0x2A2622, kEditFocused = 0x473E33, kEditFrame = 0x5C5650, kEditText = 0xFAFAFA;
// This index is both passed to configure_fader and added to kFaderSkinBase to pick the image, so
// the two always agree; the master fader and all six output faders use it.
constexpr int kLevelFaderSkin = 5;  // the horizontal track
// As with the fader skin, the style is passed to set_skin and also added to kComboSkinBase to
// choose the image.
constexpr int kUnitComboStyle = 2;


// The outputs' fixed names, on the selection buttons and in the accessible names.
const text::TextRow* const kOutputNames[ChannelWindow::kOutputs] = {
    &text::kSpeakerFLFull, &text::kSpeakerFRFull, &text::kSpeakerRLFull,
    &text::kSpeakerRRFull, &text::kSpeakerLeftSubwoofer, &text::kSpeakerRightSubwoofer,
};

// Texts of the labels, indexed like labels_ and kLabelBoxes; refresh_caption and
// refresh_accessible_names reach into it by fixed indices (6 and 7 for 3D and DBB, 8..10 for the
// units, 11 for Link Output), so the order here must not change.
const text::TextRow* const kLabelRows[ChannelWindow::kLabelCount] = {
    &text::kMasterVolume, &text::kLinkFront,    &text::kLinkRear,   &text::kLinkAll,
    &text::kLinkBass,     &text::kDelayUnit,    &text::k3D,         &text::kDbb,
    &text::kMilliseconds, &text::kCentimetres,  &text::kInches,     &text::kLinkOutput,
    &text::channel_window::kLevel, &text::channel_window::kDelay,
};
// Labels 8, 9 and 10 are milliseconds, centimetres and inches, the same order as DelayUnit, so the
// unit box's item u built from them stands for unit u.
constexpr int kUnitLabelFirst = 8;
constexpr int kLinkOutputLabel = 11;
// Labels from kLevelRowLabel on are the row captions, the only ones restyle right-aligns.
constexpr int kLevelRowLabel = 12;
constexpr int kDelayRowLabel = 13;

// Design rectangles (x, y, width, height) in the 1200 x 617 space. The left column (x < 264)
// is the window's own; right of it the EQ window covers y < 511, and the six output strips
// fill the band below it.
struct Box {
    // Design units, scaled by DesignLayout when placed.
    int x, y, w, h;
};
// The last two boxes sit in the left column at y 564 and 590, level with each strip's level and
// delay rows, so their right-aligned captions read as row headings.
constexpr Box kLabelBoxes[ChannelWindow::kLabelCount] = {
    {10, 8, 120, 22},  {10, 98, 64, 22},  {138, 98, 64, 22},  {10, 124, 64, 22},  {138, 124, 64, 22},
    {10, 192, 120, 22}, {10, 158, 64, 22}, {138, 158, 64, 22}, {10, 220, 36, 22},  {92, 220, 36, 22},
    {174, 220, 44, 22}, {10, 70, 170, 22}, {140, 564, 116, 22}, {140, 590, 116, 22},
};
// One box per Function in enum order. kOption's is empty because that button is hidden. The Reset
// box at y 256 is only used while diagram mode shows the button.
constexpr Box kFunctionBoxes[ChannelWindow::kFunctionCount] = {
    {76, 98, 50, 22},   {204, 98, 50, 22},  {76, 124, 50, 22},  {204, 124, 50, 22}, {0, 0, 0, 0},
    {76, 158, 50, 22},  {204, 158, 50, 22}, {46, 220, 36, 22},  {128, 220, 36, 22}, {218, 220, 36, 22},
    {10, 256, 152, 24}, {192, 70, 62, 22},  {170, 256, 84, 24}, {226, 7, 28, 24},
};
// The master level row, under label 0; the fader and edit share its height.
constexpr Box kMasterFaderBox{10, 36, 160, 22};
constexpr Box kMasterEditBox{178, 37, 76, 20};
constexpr Box kUnitComboBox{138, 192, 116, 22};
// The diagram covers the area of the mirror row; set_diagram_mode shows one and hides the other,
// so they never overlap on screen.
constexpr Box kDiagramBox{34, 288, 195, 218};
// The mirror row, laid out as the outputs sit in the car: front, rear, subwoofers.
constexpr Box kMirrorBoxes[ChannelWindow::kOutputs] = {
    {20, 304, 100, 26}, {144, 304, 100, 26}, {20, 370, 100, 26},
    {144, 370, 100, 26}, {20, 436, 100, 26}, {144, 436, 100, 26},
};
// One output's strip: left edge and width, then its three rows.
constexpr int kStripLeft = 264;
// Strip k starts at kStripLeft + kStripWidth * k; the sixth strip ends at 264 + 156 * 6 = 1200,
// exactly the design width.
constexpr int kStripWidth = 156;
// The strip boxes below have x relative to the strip and absolute y; for output 2 the select
// button lands at x 6 + 264 + 312 = 582.
constexpr Box kSelectBox{6, 514, 144, 22};
constexpr Box kPositionBox{6, 539, 144, 22};
constexpr Box kLevelFaderBox{6, 564, 96, 22};
constexpr Box kLevelEditBox{106, 565, 44, 20};
constexpr Box kDelayEditBox{6, 591, 64, 20};
constexpr Box kPolarityBox{74, 590, 44, 22};
constexpr Box kMuteBox{122, 589, 28, 24};

// Only x is shifted, since every strip shares the same rows.
void place(const DesignLayout& layout, QWidget* w, const Box& b, int dx = 0)
{
    layout.place(w, b.x + dx, b.y, b.w, b.h);
}

// k must be an output index 0..5; there is no range check.
QString output_name(int k) { return row_text(*kOutputNames[k]); }

}  // namespace

// Opaque painting is allowed because paintEvent fills every rectangle it is asked for. Controls
// are not created here but on the first attach.
ChannelWindow::ChannelWindow(QWidget* parent) : MessageWindow<QWidget>(parent)
{
    setObjectName(QStringLiteral("ChannelWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kDesignWidth, kDesignHeight);
}

ChannelWindow::~ChannelWindow() = default;

// Only the first call creates and labels the controls; later calls rebind the pointers, re-read
// the listed items and lay out again.
void ChannelWindow::attach(link::ParamTable& table, OffscreenImage* background, QObject* main_window)
{
    table_ = &table;
    background_ = background;
    main_window_ = main_window;
    // master_edit_ is the sign that the controls exist; layout_controls, relabel, links and
    // set_links test it the same way.
    if (!master_edit_) {
        create_controls();
        relabel();
    }
    // Per-output item codes are a base plus the output, so these loops refresh 4 master items and
    // 18 output items.
    for (int control : {link::channel_item::kMasterLevel, link::channel_item::kMasterMute,
                        link::channel_item::kSurround, link::channel_item::kBassBoost})
        refresh_control(control);
    for (int k = 0; k < kOutputs; ++k)
        for (int first : {link::channel_item::kOutputLevel, link::channel_item::kOutputDelay,
                          link::channel_item::kOutputMute})
            refresh_control(first + k);
    layout_controls();
}

// refresh_caption dereferences the position buttons, so this must run after attach has created
// them.
void ChannelWindow::load_speaker_positions()
{
    positions_.load();
    for (int k = 0; k < kOutputs; ++k)
        refresh_caption(kCaptionPosition + k);
}

// The strips are made first because highlight, below, sets their select and mirror buttons.
void ChannelWindow::create_controls()
{
    for (int k = 0; k < kOutputs; ++k)
        create_strip(k);
    for (int j = 0; j < kFunctionCount; ++j) {
        const bool push = j == kOption || j == kReset;
        // State 2 means on and 1 off (see on()); the push buttons start at 0. The master mute uses
        // the speaker image like each output's mute.
        const int image = j == kMasterMute ? kSpeakerButton : push ? kCommandButton : kToggleButton;
        functions_[static_cast<std::size_t>(j)] = make_button(kFunctionButton + j, image, push ? 0 : 1, j);
    }
    // Switched on to match unit_'s starting value of milliseconds.
    function_button(kMilliseconds)->set_state(2);
    highlight(0, 0);  // the EQ window starts on output 0
    // The window gives the option button nothing to do; it is not shown.
    function_button(kOption)->hide();
    function_button(kReset)->hide();  // only the diagram has something to reset
    // Like every control, a label's object name is its id: label 5 is named "10129".
    for (int i = 0; i < kLabelCount; ++i) {
        auto* l = new SkinnedLabel(kLabel + i, this);
        l->setObjectName(QString::number(kLabel + i));
        l->set_background(background_);
        labels_[static_cast<std::size_t>(i)] = l;
    }
    master_fader_ = make_fader(kMasterFader, 0);
    // Range 0..kMaxLevel, the same as the faders' range, so an edit and its fader cover the same
    // values.
    master_edit_ = make_edit(kMasterEdit, 0, kModeOffAtMin, QStringLiteral("%0.0fdB"), dsp::kMaxLevel);
    unit_combo_ = new SkinnedComboBox(kUnitCombo, this);
    unit_combo_->setObjectName(QString::number(kUnitCombo));
    // The box stays empty until relabel refills it through kCaptionUnits.
    unit_combo_->set_skin(resource_image(kComboSkinBase + kUnitComboStyle), background_, kUnitComboStyle);
    unit_combo_->set_font_family(kButtonFont);
    unit_combo_->set_font_size(12);
    unit_combo_->set_text_color(kEditText);
    // Hidden until set_diagram_mode(true) shows it.
    diagram_ = new DelayDiagram(kDiagram, this);
    diagram_->setObjectName(QString::number(kDiagram));
    diagram_->set_background(background_);
    diagram_->hide();
}

void ChannelWindow::create_strip(int k)
{
    Strip& s = strips_[static_cast<std::size_t>(k)];
    s.select = make_button(kSelectButton + k, kToggleButton, 1, k);
    // The mirror shares the select button's id, so on_control selects output k from either. It
    // gets its own object name because the id-based name would repeat the select button's.
    s.mirror = make_button(kSelectButton + k, kToggleButton, 1, k);
    s.mirror->setObjectName(QStringLiteral("mirror%1").arg(k));
    s.position = make_button(kPositionButton + k, kCommandButton, 0, k);
    s.polarity = make_button(kPolarityButton + k, kToggleButton, 1, k);
    s.mute = make_button(kMuteButton + k, kSpeakerButton, 1, k);
    s.level_edit = make_edit(kLevelEdit + k, k, kModeOffAtMin, QStringLiteral("%0.0fdB"), dsp::kMaxLevel);
    s.level_fader = make_fader(kLevelFader + k, k);
    // Delays are held in samples 0..kMaxDelaySamples and first shown in milliseconds; set_unit
    // changes only the mode.
    s.delay = make_edit(kDelayEdit + k, k, kModeDelayMs, QStringLiteral("%0.3f"), dsp::kMaxDelaySamples);
}

ImageButton* ChannelWindow::make_button(int id, int image, int state, int index)
{
    auto* b = new ImageButton(id, this);
    b->setObjectName(QString::number(id));
    b->set_index(index);
    b->set_images(resource_image(image), background_);
    // Four frames; set_state picks which one is drawn.
    b->set_frame_count(4);
    b->set_state(state);
    return b;
}

ValueEdit* ChannelWindow::make_edit(int id, int index, int mode, const QString& format, int max)
{
    auto* e = new ValueEdit(id, this);
    e->setObjectName(QString::number(id));
    e->set_mode(mode);
    e->set_format(format);
    e->set_divisor(1);
    e->set_range(0, max);
    e->set_index(index);
    e->set_colors(kEditIdle, kEditFocused, kEditFrame, kEditText);
    // The filter routes the inner line edit's focus and key events to eventFilter, which drives
    // the keyboard order.
    e->line_edit()->installEventFilter(this);
    return e;
}

Fader* ChannelWindow::make_fader(int id, int index)
{
    auto* f = new Fader(id, this);
    f->setObjectName(QString::number(id));
    f->configure_fader(kLevelFaderSkin, background_, resource_image(kFaderSkinBase + kLevelFaderSkin));
    f->set_vertical(false);
    f->set_range(0, dsp::kMaxLevel);
    // Scale 1 makes on_level_fader's value / scale and on_level_edit's position * scale convert
    // one to one.
    f->set_scale(1);
    f->set_notify_code(index);
    f->set_value(0);
    return f;
}

void ChannelWindow::layout_controls()
{
    // The fit runs even before the controls exist, so a resize before attach still leaves layout_
    // at the current size.
    layout_.fit(size());
    if (!master_edit_)
        return;
    for (int k = 0; k < kOutputs; ++k)
        layout_strip(k);
    for (int j = 0; j < kFunctionCount; ++j)
        place(layout_, function_button(j), kFunctionBoxes[j]);
    for (int i = 0; i < kLabelCount; ++i)
        place(layout_, label(i), kLabelBoxes[i]);
    place(layout_, master_fader_, kMasterFaderBox);
    place(layout_, master_edit_, kMasterEditBox);
    place(layout_, unit_combo_, kUnitComboBox);
    place(layout_, diagram_, kDiagramBox);
    // Like the fonts, the diagram follows the smaller scale factor.
    diagram_->set_scale(layout_.scale_min());
    restyle();
    update();
}

void ChannelWindow::layout_strip(int k)
{
    const Strip& s = strip(k);
    const int dx = kStripLeft + kStripWidth * k;
    place(layout_, s.select, kSelectBox, dx);
    place(layout_, s.position, kPositionBox, dx);
    place(layout_, s.level_fader, kLevelFaderBox, dx);
    place(layout_, s.level_edit, kLevelEditBox, dx);
    place(layout_, s.delay, kDelayEditBox, dx);
    place(layout_, s.polarity, kPolarityBox, dx);
    place(layout_, s.mute, kMuteBox, dx);
    // Mirror boxes are absolute left-column positions, so there is no strip offset here.
    place(layout_, s.mirror, kMirrorBoxes[k]);
}

// Fonts follow the smaller scale factor, so text keeps its shape when only one side grows.
void ChannelWindow::restyle()
{
    const int centred = kLayoutCentre | kLayoutVCentre | kLayoutSingleLine;
    for (int i = 0; i < kLabelCount; ++i) {
        // Only the level and delay row captions, labels 12 and 13, are right-aligned.
        const bool row_caption = i >= kLevelRowLabel;
        label(i)->set_style(layout_.font(13), (row_caption ? kLayoutRight : 0) | kLayoutVCentre | kLayoutSingleLine,
                            kCaptionColour, kLabelFont);
    }
    for (ImageButton* b : functions_)
        b->set_caption_style(centred, layout_.font(13), kButtonFont, kCaptionColour, kOnColour);
    for (const Strip& s : strips_) {
        for (ImageButton* b : {s.select, s.mirror, s.polarity})
            b->set_caption_style(centred, layout_.font(12.5), kButtonFont, kCaptionColour, kOnColour);
        // Position captions are smaller, at 11, and keep one colour because they are commands, not
        // switches.
        s.position->set_caption_style(centred, layout_.font(11), kButtonFont, kCaptionColour, kCaptionColour);
        for (ValueEdit* e : {s.level_edit, s.delay})
            e->set_font_size(std::max(1, static_cast<int>(layout_.font(12.5))));
    }
    master_edit_->set_font_size(std::max(1, static_cast<int>(layout_.font(12.5))));
}

void ChannelWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Every resize recomputes the scale and re-places and restyles all controls.
    layout_controls();
}

// Only the part asked for is copied: the window is large and mostly covered by its controls.
void ChannelWindow::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // The source rectangle is the paint rectangle moved by this widget's offset in its top-level
    // window: at an offset of (0, 63), painting (10, 10, 50, 20) copies (10, 73, 50, 20) from the
    // main window's image. Without a loaded image the area is filled with a flat dark colour.
    if (background_ && background_->loaded())
        p.drawImage(e->rect(), background_->image(), e->rect().translated(mapTo(window(), QPoint(0, 0))));
    else
        p.fillRect(e->rect(), QColor(0x1c, 0x1f, 0x23));
}

void ChannelWindow::relabel()
{
    if (!master_edit_)
        return;
    // Walks items 26..60; numbers that match no branch in refresh_caption, such as 32..37 and 40,
    // do nothing.
    for (int item = kCaptionPosition; item <= kCaptionDiagramMode; ++item)
        refresh_caption(item);
    refresh_accessible_names();
}

void ChannelWindow::refresh_caption(int item)
{
    if (item >= kCaptionPosition && item < kCaptionPosition + kOutputs) {
        const int k = item - kCaptionPosition;
        // The caption is the name of the position code SpeakerPositions holds for output k.
        strip(k).position->set_text(row_text(SpeakerPositions::name(positions_.code(k))));
    } else if (item == kCaptionSurround || item == kCaptionBassBoost) {
        // The two items map to labels 6 and 7, which hold 3D and DBB.
        const int i = item == kCaptionSurround ? 6 : 7;  // the 3D and DBB labels
        label(i)->set_text(row_text(*kLabelRows[i]));
    } else if (item >= kCaptionOutputName && item < kCaptionOutputName + kOutputs) {
        const int k = item - kCaptionOutputName;
        strip(k).select->set_text(output_name(k));
        strip(k).mirror->set_text(output_name(k));
    } else if (item >= kCaptionPolarity && item < kCaptionPolarity + kOutputs) {
        ImageButton* b = strip(item - kCaptionPolarity).polarity;
        // Follows the button: state 2 (on) shows the 180° text, anything else 0°.
        b->set_text(row_text(b->state() == 2 ? text::kPhase180 : text::kPhase0));
    } else if (item >= kCaptionTopLabels && item < kCaptionTopLabels + 5) {
        // Items 53..57 refresh labels 0..4.
        const int i = item - kCaptionTopLabels;
        label(i)->set_text(row_text(*kLabelRows[i]));
    } else if (item == kCaptionUnits) {
        for (int i : {5, kUnitLabelFirst, kUnitLabelFirst + 1, kUnitLabelFirst + 2, kLinkOutputLabel, kLevelRowLabel,
                      kDelayRowLabel})
            label(i)->set_text(row_text(*kLabelRows[i]));
        function_button(kReset)->set_text(row_text(text::kReset));
        // Clearing and refilling would otherwise report selection changes as if the user had
        // picked a unit; set_selected then restores unit_.
        const QSignalBlocker quiet(unit_combo_);  // refilling is not a user's choice
        unit_combo_->clear();
        for (int u = 0; u < 3; ++u)
            unit_combo_->addItem(row_text(*kLabelRows[kUnitLabelFirst + u]));
        unit_combo_->set_selected(unit_);
    } else if (item == kCaptionOption) {
        function_button(kOption)->set_text(row_text(text::kOption));
    } else if (item == kCaptionDiagramMode) {
        function_button(kDiagramMode)->set_text(row_text(text::kPrecisePosition));
    }
}

// Controls without a caption of their own are named for what they set and for which output.
void ChannelWindow::refresh_accessible_names()
{
    namespace cw = text::channel_window;
    // Builds "<what> <output name>", such as the level text, a space, then the front-left
    // speaker's full name for output 0.
    auto named = [](const text::TextRow& what, int k) { return row_text(what) + QLatin1Char(' ') + output_name(k); };
    for (int k = 0; k < kOutputs; ++k) {
        const Strip& s = strip(k);
        s.level_edit->setAccessibleName(named(cw::kLevel, k));
        s.level_fader->setAccessibleName(named(cw::kLevel, k));
        s.delay->setAccessibleName(named(cw::kDelay, k));
        s.mute->setAccessibleName(named(cw::kMute, k));
        s.polarity->setAccessibleName(named(cw::kPolarity, k));
        s.position->setAccessibleName(named(cw::kSpeakerPosition, k));
    }
    master_edit_->setAccessibleName(row_text(cw::kMasterLevel));
    master_fader_->setAccessibleName(row_text(cw::kMasterLevel));
    function_button(kMasterMute)->setAccessibleName(row_text(cw::kMasterMute));
    // Switches are named by the captions beside them.
    const std::pair<int, int> beside[] = {{kFrontLink, 1}, {kRearLink, 2}, {kAllLink, 3}, {kBassLink, 4},
                                          {kSurround, 6},  {kBassBoost, 7}, {kMilliseconds, 8}, {kCentimetres, 9},
                                          {kInches, 10},   {kLinkMaster, kLinkOutputLabel}};
    for (const auto& [j, i] : beside)
        function_button(j)->setAccessibleName(row_text(*kLabelRows[i]));
    unit_combo_->setAccessibleName(row_text(text::kDelayUnit));
    diagram_->setAccessibleName(row_text(cw::kListeningPosition));
    // The four main outputs, 0..3, are the diagram's corners, the ones whose delays dragging sets.
    diagram_->set_corner_names({output_name(0), output_name(1), output_name(2), output_name(3)});
}

}  // namespace qrt::gui
