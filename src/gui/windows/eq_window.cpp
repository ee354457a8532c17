// The EQ window's controls: creation, the graph's configuration, layout at the window's
// scale, painting over the main window's background, and every text in the current language.
#include "gui/windows/eq_window.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include <algorithm>

#include "dsp/filter_types.h"
#include "dsp/grids.h"
#include "gui/artwork/artwork.h"
#include "gui/controls/fader.h"
#include "gui/controls/image_button.h"
#include "gui/controls/offscreen_image.h"
#include "gui/controls/response_graph.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "text/language.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

// This font is used for the button captions and the combo box text. Captions and edits use Arial
// instead.
const QString kPanelFont = QStringLiteral("微软雅黑");
// This bold setting is passed to every caption's style.
constexpr int kCaptionBold = 1;
constexpr quint32 kCaptionColour = 0xFFE0E0E0;
constexpr quint32 kLitCaptionColour = 0xFF0B1215;  // dark on the lit (teal) face of a button that is on
// Edit colours are BgrColour words (0x00BBGGRR).
constexpr quint32 kEditIdle = 0x2A2622, kEditFocused = 0x473E33, kEditFrame = 0x5C5650, kEditText = 0xE8E8E8;

// Design geometry of the band rows (window pixels before scaling).
constexpr int kBandLeft = 248;
// Band k's column starts at kBandLeft + 45·k. Band 14, for example, starts at 248 + 630 = 878 and
// its 40-pixel cell ends at 918.
constexpr int kBandPitch = 45;
constexpr int kBandCellWidth = 40;
constexpr int kBandCellHeight = 15;
// The rows are 17 pixels apart while cells are 15 high, which leaves a 2-pixel gap between the
// number, frequency, Q and gain cells.
constexpr int kRowTop[4] = {229, 246, 263, 280};  // number, frequency, Q, gain
// Band k's fader sits at 260 + 45·k, 12 pixels right of its cell column, with the same pitch as
// the cells.
constexpr int kFaderLeft = 260;
constexpr int kFaderTop = 299;
constexpr int kFaderWidth = 15;
constexpr int kFaderHeight = 97;
// The fader ends at 299 + 97 = 396, so the pass switch starts 4 pixels below it.
constexpr int kPassTop = 400;  // under the fader's lower end
constexpr int kPassSize = 14;
constexpr int kCommandTop = 426;
// The command buttons are 90 wide and start 95 apart, leaving 5-pixel gaps. The last one ends at
// 818 + 90 = 908.
constexpr int kCommandLeft[3] = {628, 723, 818};  // reset, pass-through, mode
constexpr int kCommandWidth = 90;
constexpr int kCommandHeight = 26;

// Side panel: three groups of caption + rows, label column and control column.
constexpr int kSideLeft = 12;
// The label column runs from 12 to 80, and the control column starts at 84.
constexpr int kSideLabelWidth = 68;
constexpr int kSideControlLeft = 84;
constexpr int kSideControlWidth = 90;
constexpr int kSideComboWidth = 90;
constexpr int kSideRowHeight = 19;
// Rows within a group are 22 apart. Each new group starts 26 below the last row of the previous
// group (280 to 306, 372 to 398).
constexpr int kSideRows[12] = {214, 236, 258, 280, 306, 328, 350, 372, 398, 420, 442, 464};
// The control on each side-panel row (0 for the group captions).
constexpr int kSideControl[12] = {0,
                                  EqWindow::kHighPassEdit,
                                  EqWindow::kHighPassFamily,
                                  EqWindow::kHighPassSlope,
                                  0,
                                  EqWindow::kLowPassEdit,
                                  EqWindow::kLowPassFamily,
                                  EqWindow::kLowPassSlope,
                                  0,
                                  EqWindow::kLimiterLevelEdit,
                                  EqWindow::kAttackCombo,
                                  EqWindow::kReleaseEdit};

// This holds the text for each side-panel row, in the same order as kSideControl. Entries 0, 4 and
// 8 are the group captions.
const text::TextRow* const kSideRowsText[12] = {
    &text::kHighPassFilter, &text::kFrequencyLabel,     &text::kTypeLabel,        &text::kSlopeLabel,
    &text::kLowPassFilter,  &text::kFrequencyLabel,     &text::kTypeLabel,        &text::kSlopeLabel,
    &text::kLimiter,        &text::kLimiterLevelLabel,  &text::kAttackTimeLabel,  &text::kReleaseTimeLabel,
};
// Caption text for the four band rows, in the same order as kRowTop.
const text::TextRow* const kRowCaptionText[4] = {&text::kBandId, &text::kBandFrequency, &text::kBandQ, &text::kBandGain};

// Turns a UTF-8 C string into a QString.
QString utf8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

EqWindow::EqWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EqWindow"));
    // Marked opaque because paintEvent covers every rectangle it is given, either with the
    // background or with a solid fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only the size is set here. The controls are made on the first attach, once the background
    // they draw over is known.
    resize(kDesignWidth, kDesignHeight);
}

EqWindow::~EqWindow() = default;

void EqWindow::attach(link::ParamTable& table, OffscreenImage* background, QObject* main_window)
{
    table_ = &table;
    background_ = background;
    main_window_ = main_window;
    // Controls are built only on the first attach, while graph_ is still null. The order matters:
    // configure_graph needs the graph, and relabel does nothing without it. Later attaches only
    // rebind the pointers and lay out again.
    if (!graph_) {
        create_controls();
        configure_graph();
        relabel();
    }
    // Layout runs on every attach, so the controls fit the window's current size.
    layout_controls();
}

void EqWindow::create_controls()
{
    graph_ = new ResponseGraph(kGraph, this);
    for (int k = 0; k < kBands; ++k) {
        BandRow& row = bands_[static_cast<std::size_t>(k)];
        // The id kBandLabel + k is what makes make_caption give this label the kRowNormal colour.
        row.label = make_caption(kBandLabel + k, band_label_size(), kLayoutCentre | kLayoutVCentre | kLayoutSingleLine);
        // Bands are numbered from 1 on screen.
        row.label->set_text(QString::asprintf("%d", k + 1));
        // Whole hertz, as the graph keeps band frequencies; arrows and wheel step through
        // the frequency grid (see step_band_frequency).
        row.frequency = make_edit(kFrequencyEdit + k, k, kModePlain, QStringLiteral("%0.0f"), 1, 20, 20000);
        row.frequency->set_value(kResetFrequencies[static_cast<std::size_t>(k)]);
        // The frequency edit itself is filtered, in addition to its inner line edit, so that
        // step_band_frequency can see its arrow and wheel events.
        row.frequency->installEventFilter(this);
        row.q = make_edit(kQEdit + k, k, kModeQ, QStringLiteral("%0.2f"), 1, 0, 101);
        row.q->set_value(kDefaultQ);
        // The gain edit uses positions -200..200 with divisor 10 and one decimal, the same range
        // and scale that the band's fader is given below.
        row.gain = make_edit(kGainEdit + k, k, kModePlain, QStringLiteral("%0.1f"), 10, -200, 200);
        row.fader = new Fader(kFader + k, this);
        row.fader->configure_fader(3, background_, resource_image(kEqFaderSkin));
        row.fader->set_vertical(true);
        row.fader->set_range(-200, 200);
        row.fader->set_scale(10);
        // The notify code k tells the window which band's fader reported.
        row.fader->set_notify_code(k);
        row.fader->set_value(0);
        // Each band's pass switch starts in state 2.
        row.pass = make_button(kBandPassButton + k, kBandPassSwitch, 2);
    }
    for (int i = 0; i < 4; ++i)
        row_captions_[static_cast<std::size_t>(i)] = make_caption(7124 + i, 12, kLayoutRight | kLayoutVCentre | kLayoutSingleLine);
    // Rows with no control (the group captions) get size 13, and the other rows 12.
    for (int i = 0; i < 12; ++i) {
        const bool group = kSideControl[i] == 0;
        side_captions_[static_cast<std::size_t>(i)] =
            make_caption(7224 + i, group ? 13 : 12, kLayoutVCentre | kLayoutSingleLine);
    }
    // Reset starts in state 0 and pass-all in state 2. Mode starts in state 1, which graphic_mode
    // reads as graphic.
    reset_ = make_button(kResetButton, kToggleButton, 0);
    pass_all_ = make_button(kPassButton, kToggleButton, 2);
    mode_ = make_button(kModeButton, kToggleButton, 1);
    high_pass_ = make_edit(kHighPassEdit, 0, kModePlain, QStringLiteral("%0.0fHz"), 1, 19, 20000);
    high_pass_->set_position(0);
    low_pass_ = make_edit(kLowPassEdit, 0, kModePlain, QStringLiteral("%0.0fHz"), 1, 19, 20000);
    // The low-pass starts at the top of its range, 20000.
    low_pass_->set_position(20000);
    limiter_level_ = make_edit(kLimiterLevelEdit, 0, kModePlain, QStringLiteral("%0.1f dBu"), 10, -300, 60);
    limiter_level_->set_position(-300);
    release_ = make_edit(kReleaseEdit, 0, kModeTime, QStringLiteral("%0.1fms"), 1, 0, 106);
    release_->set_position(0);
    hp_family_ = make_combo(kHighPassFamily);
    hp_slope_ = make_combo(kHighPassSlope);
    lp_family_ = make_combo(kLowPassFamily);
    lp_slope_ = make_combo(kLowPassSlope);
    attack_ = make_combo(kAttackCombo);
    // This must come after all five combos exist, because fill_combos fills every one of them.
    fill_combos();
    // Graphic mode at start: bands move only vertically and frequency and Q are display-only.
    for (const BandRow& row : bands_) {
        row.frequency->setEnabled(false);
        row.q->setEnabled(false);
    }
}

ValueEdit* EqWindow::make_edit(int id, int index, int mode, const QString& format, int divisor, int min, int max)
{
    auto* e = new ValueEdit(id, this);
    // Each control's object name is its numeric id.
    e->setObjectName(QString::number(id));
    e->set_mode(mode);
    e->set_format(format);
    e->set_divisor(divisor);
    e->set_range(min, max);
    e->set_index(index);
    e->set_colors(kEditIdle, kEditFocused, kEditFrame, kEditText);
    // The inner line edit is filtered so that eventFilter receives its events as well.
    e->line_edit()->installEventFilter(this);
    return e;
}

SkinnedLabel* EqWindow::make_caption(int id, float size, int flags)
{
    auto* c = new SkinnedLabel(id, this);
    c->setObjectName(QString::number(id));
    c->set_background(background_);
    // Band labels get kRowNormal, and every other caption gets kCaptionColour.
    c->set_style(size, flags, id >= kBandLabel && id < kBandLabel + kBands ? kRowNormal : kCaptionColour,
                 QStringLiteral("Arial"), kCaptionBold);
    return c;
}

ImageButton* EqWindow::make_button(int id, int image, int state)
{
    auto* b = new ImageButton(id, this);
    b->setObjectName(QString::number(id));
    b->set_images(resource_image(image), background_);
    // The button image holds four frames.
    b->set_frame_count(4);
    b->set_caption_style(kLayoutCentre | kLayoutVCentre | kLayoutSingleLine, 13, kPanelFont, kCaptionColour,
                         kLitCaptionColour);
    b->set_state(state);
    return b;
}

SkinnedComboBox* EqWindow::make_combo(int id)
{
    auto* c = new SkinnedComboBox(id, this);
    c->setObjectName(QString::number(id));
    c->set_skin(resource_image(kComboSkinBase + 4), background_, 4);
    c->set_font_family(kPanelFont);
    c->set_font_size(10);
    c->set_text_color(0xFAFAFA);
    c->installEventFilter(this);
    return c;
}

// Family names follow the language; slopes and attack choices read the same in all three.
void EqWindow::fill_combos()
{
    for (SkinnedComboBox* c : {hp_family_, lp_family_}) {
        // The current family is kept across the refill. The blocker keeps clear, addItem and
        // set_selected from emitting signals while the list is rebuilt.
        const int shown = c->selected();
        const QSignalBlocker quiet(c);
        c->clear();
        // The names are indexed first by family and then by the current language.
        for (int f = 0; f < dsp::kFamilyCount; ++f)
            c->addItem(QString::fromUtf8(dsp::kFamilyNames[static_cast<std::size_t>(f)][static_cast<std::size_t>(
                                             text::language_index())]
                                             .data()));
        c->set_selected(shown);
    }
    for (SkinnedComboBox* c : {hp_slope_, lp_slope_}) {
        // Slopes are filled only once, so a later relabel leaves the chosen slope alone. A new
        // list starts at kSlopeOff.
        if (c->count() > 0)
            continue;
        const QSignalBlocker quiet(c);
        for (std::string_view name : dsp::kSlopeNames)
            c->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        c->set_selected(dsp::kSlopeOff);
    }
    if (attack_->count() == 0) {
        const QSignalBlocker quiet(attack_);
        for (int v : kAttackValues)
            attack_->addItem(QStringLiteral("Atk*%1").arg(v));
        attack_->set_selected(0);
    }
}

void EqWindow::configure_graph()
{
    graph_->set_parent_background(background_);
    // The crossover ranges reach slightly beyond the bands' 20 to 20000 range.
    graph_->set_high_pass_range(19.7, 20600.0);
    graph_->set_low_pass_range(19.7, 20600.0);
    graph_->set_band_range(20.0, 20000.0);
    graph_->set_frequency_mode(ResponseGraph::kModeWholeHertz);
    graph_->set_colors(0xFF00C000, 0xFF646464, 0xFFE0E0E0);
    graph_->set_legend(6, true);
    // Each of the six channels' band elements, found at kFirstBandElement + k, starts at the
    // default centre and Q with 0 gain.
    for (int c = 0; c < 6; ++c) {
        for (int k = 0; k < kBands; ++k) {
            dsp::FilterElement& e = graph_->elements(c)[static_cast<std::size_t>(dsp::kFirstBandElement + k)];
            e.frequency = kResetFrequencies[static_cast<std::size_t>(k)];
            e.q = kDefaultQ;
            e.gain = 0.0;
        }
        graph_->set_crossover_frequency(c, ResponseGraph::kHighPass, 0.0);  // clamps: a flat high-pass
        graph_->set_crossover_frequency(c, ResponseGraph::kLowPass, 20000.0);
    }
    // The graph starts on channel 0, matching channel_'s initial value.
    graph_->select_channel(0);
    // Band lock, hidden Q knobs and an inactive EQ match the graphic mode that the mode button
    // starts in.
    graph_->set_band_lock(true);
    graph_->set_q_knobs_visible(false);
    graph_->set_eq_active(false);
}

void EqWindow::layout_controls()
{
    // The layout is fitted first, so its scale is current even when the controls do not exist yet,
    // such as on a resize before attach.
    layout_.fit(size());
    if (!graph_)
        return;
    graph_->set_scale(layout_.scale_y());
    // The graph fills the top of the window: 925 × 202 design pixels at 5, 5.
    layout_.place(graph_, 5, 5, 925, 202);
    for (int k = 0; k < kBands; ++k) {
        const BandRow& row = band(k);
        const int x = kBandLeft + kBandPitch * k;
        layout_.place(row.label, x, kRowTop[0], kBandCellWidth, kBandCellHeight);
        layout_.place(row.frequency, x, kRowTop[1], kBandCellWidth, kBandCellHeight);
        layout_.place(row.q, x, kRowTop[2], kBandCellWidth, kBandCellHeight);
        layout_.place(row.gain, x, kRowTop[3], kBandCellWidth, kBandCellHeight);
        layout_.place(row.fader, kFaderLeft + kBandPitch * k, kFaderTop, kFaderWidth, kFaderHeight);
        layout_.place(row.pass, kFaderLeft + kBandPitch * k, kPassTop, kPassSize, kPassSize);
        for (ValueEdit* e : {row.frequency, row.q, row.gain})
            e->set_font_size(std::max(1, static_cast<int>(layout_.font(12))));
    }
    for (int i = 0; i < 4; ++i)
        layout_.place(row_captions_[static_cast<std::size_t>(i)], kBandLeft - 52, kRowTop[i], 46, kBandCellHeight);
    // Caption styles are redone after placement so their font sizes follow the new scale.
    restyle_captions();
    ImageButton* commands[3] = {reset_, pass_all_, mode_};
    for (int i = 0; i < 3; ++i)
        layout_.place(commands[i], kCommandLeft[i], kCommandTop, kCommandWidth, kCommandHeight);
    for (int i = 0; i < 12; ++i) {
        const bool group = kSideControl[i] == 0;
        // Group captions span 180 pixels, across both the label and control columns.
        layout_.place(side_captions_[static_cast<std::size_t>(i)], kSideLeft, kSideRows[i], group ? 180 : kSideLabelWidth,
              kSideRowHeight);
        if (group)
            continue;
        // Each side control id names either an edit or a combo. side_edit returns nullptr for
        // combos, so the fallback finds those.
        QWidget* control = side_edit(kSideControl[i]);
        if (!control)
            control = combo(kSideControl[i]);
        // Combos keep their skin's width so the face font is not stretched with them.
        layout_.place(control, kSideControlLeft, kSideRows[i], combo(kSideControl[i]) ? kSideComboWidth : kSideControlWidth,
              kSideRowHeight);
    }
    for (ValueEdit* e : {high_pass_, low_pass_, limiter_level_, release_})
        e->set_font_size(std::max(1, static_cast<int>(layout_.font(12))));
    update();
}

// Caption and button fonts follow the window's height like every other size.
void EqWindow::restyle_captions()
{
    // Every design size below is multiplied by the layout's font factor for one design point.
    const float s = layout_.font(1);
    const int centred = kLayoutCentre | kLayoutVCentre | kLayoutSingleLine;
    for (const BandRow& row : bands_)
        row.label->set_style(band_label_size(), centred, row.label->color(), QStringLiteral("Arial"), kCaptionBold);
    for (SkinnedLabel* c : row_captions_)
        c->set_style(12 * s, kLayoutRight | kLayoutVCentre | kLayoutSingleLine, kCaptionColour, QStringLiteral("Arial"),
                     kCaptionBold);
    for (int i = 0; i < 12; ++i)
        side_captions_[static_cast<std::size_t>(i)]->set_style((kSideControl[i] == 0 ? 13 : 12) * s,
                                                               kLayoutVCentre | kLayoutSingleLine, kCaptionColour,
                                                               QStringLiteral("Arial"), kCaptionBold);
    for (ImageButton* b : {reset_, pass_all_, mode_})
        b->set_caption_style(centred, 13 * s, kPanelFont, kCaptionColour, kLitCaptionColour);
}

void EqWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Every resize lays the controls out again at the new scale.
    layout_controls();
}

void EqWindow::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // The part of the main window's background under this widget is drawn. Until that image is
    // loaded, a solid dark fill is used instead.
    if (background_ && background_->loaded())
        p.drawImage(e->rect(), OffscreenImage::copy_under(background_, this), e->rect());
    else
        p.fillRect(e->rect(), QColor(0x1c, 0x1f, 0x23));
}

void EqWindow::relabel()
{
    // Before the controls exist there is nothing to label.
    if (!graph_)
        return;
    for (int i = 0; i < 4; ++i)
        row_captions_[static_cast<std::size_t>(i)]->set_text(utf8(text::tr(*kRowCaptionText[i])));
    for (int i = 0; i < 12; ++i)
        side_captions_[static_cast<std::size_t>(i)]->set_text(utf8(text::tr(*kSideRowsText[i])));
    reset_->set_text(utf8(text::tr(text::kResetEq)));
    pass_all_->set_text(utf8(text::tr(text::kRestoreEq)));
    // The mode button's text shows the current mode: graphic or parametric.
    mode_->set_text(utf8(text::tr(graphic_mode() ? text::kGeq : text::kPeq)));
    // The combos are refilled so the family names follow the new language.
    fill_combos();
}

// Before the mode button exists, this reads as not graphic.
bool EqWindow::graphic_mode() const { return mode_ && mode_->state() == 1; }

ImageButton* EqWindow::button(int id) const
{
    // Band pass ids map straight to their band's switch.
    if (id >= kBandPassButton && id < kBandPassButton + kBands)
        return band(id - kBandPassButton).pass;
    switch (id) {
    case kResetButton: return reset_;
    case kPassButton: return pass_all_;
    case kModeButton: return mode_;
    default: return nullptr;
    }
}

ValueEdit* EqWindow::side_edit(int id) const
{
    // Any id that is not one of the four side edits gives nullptr. layout_controls relies on that
    // to tell edits from combos.
    switch (id) {
    case kHighPassEdit: return high_pass_;
    case kLowPassEdit: return low_pass_;
    case kLimiterLevelEdit: return limiter_level_;
    case kReleaseEdit: return release_;
    default: return nullptr;
    }
}

SkinnedComboBox* EqWindow::combo(int id) const
{
    // Any id that is not one of the five combos gives nullptr.
    switch (id) {
    case kHighPassFamily: return hp_family_;
    case kHighPassSlope: return hp_slope_;
    case kLowPassFamily: return lp_family_;
    case kLowPassSlope: return lp_slope_;
    case kAttackCombo: return attack_;
    default: return nullptr;
    }
}

}  // namespace qrt::gui
