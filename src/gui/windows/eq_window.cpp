// The EQ window's controls: creation, the graph's configuration, layout at the window's
// scale, painting over the main window's background, and every text in the current language.
#include "dsp/win_eq_widget.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include <algorithm>

#include "app/artwork.h"
#include "controls/bex_combo_box.h"
#include "controls/bex_cstatic.h"
#include "controls/bex_scope_all.h"
#include "controls/eq_g_1.h"
#include "controls/gdi_button.h"
#include "controls/mem_dc_class.h"
#include "controls/my_edit_0.h"
#include "dsp/grids.h"
#include "dsp/filter_types.h"
#include "text/language.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

const QString kPanelFont = QStringLiteral("微软雅黑");
constexpr int kCaptionBold = 1;
constexpr quint32 kCaptionColour = 0xFFE0E0E0;
constexpr quint32 kAccentColour = 0xFF00C8E0;
// Edit colours are COLORREF (0x00BBGGRR).
constexpr quint32 kEditIdle = 0x2A2622, kEditFocused = 0x473E33, kEditFrame = 0x5C5650, kEditText = 0xE8E8E8;

// Design geometry of the band rows (window pixels before scaling).
constexpr int kBandLeft = 248;
constexpr int kBandPitch = 45;
constexpr int kBandCellWidth = 40;
constexpr int kBandCellHeight = 15;
constexpr int kRowTop[4] = {229, 246, 263, 280};  // number, frequency, Q, gain
constexpr int kFaderLeft = 260;
constexpr int kFaderTop = 299;
constexpr int kFaderWidth = 15;
constexpr int kFaderHeight = 97;
constexpr int kPassTop = 400;  // under the fader's lower end
constexpr int kPassSize = 14;
constexpr int kCommandTop = 426;
constexpr int kCommandLeft[3] = {628, 723, 818};  // reset, pass-through, mode
constexpr int kCommandWidth = 90;
constexpr int kCommandHeight = 26;

// Side panel: three groups of caption + rows, label column and control column.
constexpr int kSideLeft = 12;
constexpr int kSideLabelWidth = 68;
constexpr int kSideControlLeft = 84;
constexpr int kSideControlWidth = 90;
constexpr int kSideComboWidth = 90;
constexpr int kSideRowHeight = 19;
constexpr int kSideRows[12] = {214, 236, 258, 280, 306, 328, 350, 372, 398, 420, 442, 464};
// The control on each side-panel row (0 for the group captions).
constexpr int kSideControl[12] = {0,
                                  CWin_EQ::kHighPassEdit,
                                  CWin_EQ::kHighPassFamily,
                                  CWin_EQ::kHighPassSlope,
                                  0,
                                  CWin_EQ::kLowPassEdit,
                                  CWin_EQ::kLowPassFamily,
                                  CWin_EQ::kLowPassSlope,
                                  0,
                                  CWin_EQ::kLimiterLevelEdit,
                                  CWin_EQ::kAttackCombo,
                                  CWin_EQ::kReleaseEdit};

const text::TextRow* const kSideRowsText[12] = {
    &text::kHighPassFilter, &text::kFrequencyLabel,     &text::kTypeLabel,        &text::kSlopeLabel,
    &text::kLowPassFilter,  &text::kFrequencyLabel,     &text::kTypeLabel,        &text::kSlopeLabel,
    &text::kLimiter,        &text::kLimiterLevelLabel,  &text::kAttackTimeLabel,  &text::kReleaseTimeLabel,
};
const text::TextRow* const kRowCaptionText[4] = {&text::kBandId, &text::kBandFrequency, &text::kBandQ, &text::kBandGain};

QString utf8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

CWin_EQ::CWin_EQ(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CWin_EQ"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kDesignWidth, kDesignHeight);
}

CWin_EQ::~CWin_EQ() = default;

void CWin_EQ::attach(link::ParamTable& table, CMemDcClass* background, QObject* main_window)
{
    table_ = &table;
    background_ = background;
    main_window_ = main_window;
    if (!graph_) {
        create_controls();
        configure_graph();
        relabel();
    }
    layout_controls();
}

void CWin_EQ::create_controls()
{
    graph_ = new CBex_ScopeALL(kGraph, this);
    for (int k = 0; k < kBands; ++k) {
        BandRow& row = bands_[static_cast<std::size_t>(k)];
        row.label = make_caption(kBandLabel + k, band_label_size(), kLayoutCentre | kLayoutVCentre | kLayoutSingleLine);
        row.label->set_text(QString::asprintf("%d", k + 1));
        // Whole hertz, as the graph keeps band frequencies; arrows and wheel step through
        // the frequency grid (see step_band_frequency).
        row.frequency = make_edit(kFrequencyEdit + k, k, kModePlain, QStringLiteral("%0.0f"), 1, 20, 20000);
        row.frequency->set_value(kResetFrequencies[static_cast<std::size_t>(k)]);
        row.frequency->installEventFilter(this);
        row.q = make_edit(kQEdit + k, k, kModeQ, QStringLiteral("%0.2f"), 1, 0, 101);
        row.q->set_value(kDefaultQ);
        row.gain = make_edit(kGainEdit + k, k, kModePlain, QStringLiteral("%0.1f"), 10, -200, 200);
        row.fader = new CEQ_G_1(kFader + k, this);
        row.fader->configure_fader(3, background_, resource_image(kEqFaderSkin));
        row.fader->set_vertical(true);
        row.fader->set_range(-200, 200);
        row.fader->set_scale(10);
        row.fader->set_notify_code(k);
        row.fader->set_value(0);
        row.pass = make_button(kBandPassButton + k, kBandPassSwitch, 2);
    }
    for (int i = 0; i < 4; ++i)
        row_captions_[static_cast<std::size_t>(i)] = make_caption(7124 + i, 12, kLayoutRight | kLayoutVCentre | kLayoutSingleLine);
    for (int i = 0; i < 12; ++i) {
        const bool group = kSideControl[i] == 0;
        side_captions_[static_cast<std::size_t>(i)] =
            make_caption(7224 + i, group ? 13 : 12, kLayoutVCentre | kLayoutSingleLine);
    }
    reset_ = make_button(kResetButton, kToggleButton, 0);
    pass_all_ = make_button(kPassButton, kToggleButton, 2);
    mode_ = make_button(kModeButton, kToggleButton, 1);
    high_pass_ = make_edit(kHighPassEdit, 0, kModePlain, QStringLiteral("%0.0fHz"), 1, 19, 20000);
    high_pass_->set_position(0);
    low_pass_ = make_edit(kLowPassEdit, 0, kModePlain, QStringLiteral("%0.0fHz"), 1, 19, 20000);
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
    fill_combos();
    // Graphic mode at start: bands move only vertically and frequency and Q are display-only.
    for (const BandRow& row : bands_) {
        row.frequency->setEnabled(false);
        row.q->setEnabled(false);
    }
}

CMy_Edit_0* CWin_EQ::make_edit(int id, int index, int mode, const QString& format, int divisor, int min, int max)
{
    auto* e = new CMy_Edit_0(id, this);
    e->setObjectName(QString::number(id));
    e->set_mode(mode);
    e->set_format(format);
    e->set_divisor(divisor);
    e->set_range(min, max);
    e->set_index(index);
    e->set_colors(kEditIdle, kEditFocused, kEditFrame, kEditText);
    e->line_edit()->installEventFilter(this);
    return e;
}

Cbex_CStatic* CWin_EQ::make_caption(int id, float size, int flags)
{
    auto* c = new Cbex_CStatic(id, this);
    c->setObjectName(QString::number(id));
    c->set_background(background_);
    c->set_style(size, flags, id >= kBandLabel && id < kBandLabel + kBands ? kRowNormal : kCaptionColour,
                 QStringLiteral("Arial"), kCaptionBold);
    return c;
}

CGDI_Button* CWin_EQ::make_button(int id, int image, int state)
{
    auto* b = new CGDI_Button(id, this);
    b->setObjectName(QString::number(id));
    b->set_images(resource_image(image), background_);
    b->set_frame_count(4);
    b->set_caption_style(kLayoutCentre | kLayoutVCentre | kLayoutSingleLine, 13, kPanelFont, kCaptionColour,
                         kAccentColour);
    b->set_state(state);
    return b;
}

CBex_ComboBox* CWin_EQ::make_combo(int id)
{
    auto* c = new CBex_ComboBox(id, this);
    c->setObjectName(QString::number(id));
    c->set_skin(resource_image(kComboSkinBase + 4), background_, 4);
    c->set_font_family(kPanelFont);
    c->set_font_size(10);
    c->set_text_color(0xFAFAFA);
    c->installEventFilter(this);
    return c;
}

// Family names follow the language; slopes and attack choices read the same in all three.
void CWin_EQ::fill_combos()
{
    for (CBex_ComboBox* c : {hp_family_, lp_family_}) {
        const int shown = c->selected();
        const QSignalBlocker quiet(c);
        c->clear();
        for (int f = 0; f < dsp::kFamilyCount; ++f)
            c->addItem(QString::fromUtf8(dsp::kFamilyNames[static_cast<std::size_t>(f)][static_cast<std::size_t>(
                                             text::language_index())]
                                             .data()));
        c->set_selected(shown);
    }
    for (CBex_ComboBox* c : {hp_slope_, lp_slope_}) {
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

void CWin_EQ::configure_graph()
{
    graph_->set_parent_background(background_);
    graph_->set_high_pass_range(19.7, 20600.0);
    graph_->set_low_pass_range(19.7, 20600.0);
    graph_->set_band_range(20.0, 20000.0);
    graph_->set_frequency_mode(CBex_ScopeALL::kModeWholeHertz);
    graph_->set_colors(0xFF00C000, 0xFF646464, 0xFFE0E0E0);
    graph_->set_legend(6, true);
    for (int c = 0; c < 6; ++c) {
        for (int k = 0; k < kBands; ++k) {
            dsp::FilterElement& e = graph_->elements(c)[static_cast<std::size_t>(dsp::kFirstBandElement + k)];
            e.frequency = kResetFrequencies[static_cast<std::size_t>(k)];
            e.q = kDefaultQ;
            e.gain = 0.0;
        }
        graph_->set_crossover_frequency(0.0, c, CBex_ScopeALL::kHighPass);  // clamps: a flat high-pass
        graph_->set_crossover_frequency(20000.0, c, CBex_ScopeALL::kLowPass);
    }
    graph_->select_channel(0);
    graph_->set_band_lock(true);
    graph_->set_q_knobs_visible(false);
    graph_->set_eq_active(false);
}

void CWin_EQ::place(QWidget* w, int x, int y, int width, int height) const
{
    w->setGeometry(static_cast<int>(x * scale_x_), static_cast<int>(y * scale_y_),
                   std::max(1, static_cast<int>(width * scale_x_)), std::max(1, static_cast<int>(height * scale_y_)));
}

void CWin_EQ::layout_controls()
{
    scale_x_ = width() / double(kDesignWidth);
    scale_y_ = height() / double(kDesignHeight);
    if (!graph_)
        return;
    graph_->set_scale(scale_y_);
    place(graph_, 5, 5, 925, 202);
    for (int k = 0; k < kBands; ++k) {
        const BandRow& row = band(k);
        const int x = kBandLeft + kBandPitch * k;
        place(row.label, x, kRowTop[0], kBandCellWidth, kBandCellHeight);
        place(row.frequency, x, kRowTop[1], kBandCellWidth, kBandCellHeight);
        place(row.q, x, kRowTop[2], kBandCellWidth, kBandCellHeight);
        place(row.gain, x, kRowTop[3], kBandCellWidth, kBandCellHeight);
        place(row.fader, kFaderLeft + kBandPitch * k, kFaderTop, kFaderWidth, kFaderHeight);
        place(row.pass, kFaderLeft + kBandPitch * k, kPassTop, kPassSize, kPassSize);
        for (CMy_Edit_0* e : {row.frequency, row.q, row.gain})
            e->set_font_size(std::max(1, static_cast<int>(12 * scale_y_)));
    }
    for (int i = 0; i < 4; ++i)
        place(row_captions_[static_cast<std::size_t>(i)], kBandLeft - 52, kRowTop[i], 46, kBandCellHeight);
    restyle_captions();
    CGDI_Button* commands[3] = {reset_, pass_all_, mode_};
    for (int i = 0; i < 3; ++i)
        place(commands[i], kCommandLeft[i], kCommandTop, kCommandWidth, kCommandHeight);
    for (int i = 0; i < 12; ++i) {
        const bool group = kSideControl[i] == 0;
        place(side_captions_[static_cast<std::size_t>(i)], kSideLeft, kSideRows[i], group ? 180 : kSideLabelWidth,
              kSideRowHeight);
        if (group)
            continue;
        QWidget* control = side_edit(kSideControl[i]);
        if (!control)
            control = combo(kSideControl[i]);
        // Combos keep their skin's width so the face font is not stretched with them.
        place(control, kSideControlLeft, kSideRows[i], combo(kSideControl[i]) ? kSideComboWidth : kSideControlWidth,
              kSideRowHeight);
    }
    for (CMy_Edit_0* e : {high_pass_, low_pass_, limiter_level_, release_})
        e->set_font_size(std::max(1, static_cast<int>(12 * scale_y_)));
    update();
}

// Caption and button fonts follow the window's height like every other size.
void CWin_EQ::restyle_captions()
{
    const float s = static_cast<float>(scale_y_);
    const int centred = kLayoutCentre | kLayoutVCentre | kLayoutSingleLine;
    for (const BandRow& row : bands_)
        row.label->set_style(band_label_size(), centred, row.label->color(), QStringLiteral("Arial"), kCaptionBold);
    for (Cbex_CStatic* c : row_captions_)
        c->set_style(12 * s, kLayoutRight | kLayoutVCentre | kLayoutSingleLine, kCaptionColour, QStringLiteral("Arial"),
                     kCaptionBold);
    for (int i = 0; i < 12; ++i)
        side_captions_[static_cast<std::size_t>(i)]->set_style((kSideControl[i] == 0 ? 13 : 12) * s,
                                                               kLayoutVCentre | kLayoutSingleLine, kCaptionColour,
                                                               QStringLiteral("Arial"), kCaptionBold);
    for (CGDI_Button* b : {reset_, pass_all_, mode_})
        b->set_caption_style(centred, 13 * s, kPanelFont, kCaptionColour, kAccentColour);
}

void CWin_EQ::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layout_controls();
}

void CWin_EQ::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (background_ && background_->loaded())
        p.drawImage(e->rect(), CMemDcClass::copy_under(background_, this), e->rect());
    else
        p.fillRect(e->rect(), QColor(0x1c, 0x1f, 0x23));
}

void CWin_EQ::relabel()
{
    if (!graph_)
        return;
    for (int i = 0; i < 4; ++i)
        row_captions_[static_cast<std::size_t>(i)]->set_text(utf8(text::tr(*kRowCaptionText[i])));
    for (int i = 0; i < 12; ++i)
        side_captions_[static_cast<std::size_t>(i)]->set_text(utf8(text::tr(*kSideRowsText[i])));
    reset_->set_text(utf8(text::tr(text::kResetEq)));
    pass_all_->set_text(utf8(text::tr(text::kRestoreEq)));
    mode_->set_text(utf8(text::tr(graphic_mode() ? text::kGeq : text::kPeq)));
    fill_combos();
}

bool CWin_EQ::graphic_mode() const { return mode_ && mode_->state() == 1; }

CGDI_Button* CWin_EQ::button(int id) const
{
    if (id >= kBandPassButton && id < kBandPassButton + kBands)
        return band(id - kBandPassButton).pass;
    switch (id) {
    case kResetButton: return reset_;
    case kPassButton: return pass_all_;
    case kModeButton: return mode_;
    default: return nullptr;
    }
}

CMy_Edit_0* CWin_EQ::side_edit(int id) const
{
    switch (id) {
    case kHighPassEdit: return high_pass_;
    case kLowPassEdit: return low_pass_;
    case kLimiterLevelEdit: return limiter_level_;
    case kReleaseEdit: return release_;
    default: return nullptr;
    }
}

CBex_ComboBox* CWin_EQ::combo(int id) const
{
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
