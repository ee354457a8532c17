// Main window layout: controls placed from the 1200 x 680 design at the client's scale,
// the background stretched to the client, and painting from it.
#include "link/link_engine.h"  // before Qt: it names a parameter `signals`
#include "app/velk_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWindow>
#include <algorithm>

#include "app/artwork.h"
#include "controls/bex_combo_box.h"
#include "controls/bex_cstatic.h"
#include "controls/gdi_button.h"
#include "dsp/win_eq_widget.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

struct DesignRect {
    int l, t, r, b;
};
constexpr DesignRect kButtonRects[CVelkDlg::kButtonCount] = {
    {1089, 0, 1117, 20}, {1117, 0, 1145, 20}, {1145, 0, 1192, 20}, {1109, 32, 1192, 57}, {138, 32, 221, 57},
    {228, 32, 311, 57},  {318, 32, 401, 57},  {-40, -20, -40, -20}, {-40, -20, -40, -20}, {-40, -20, -40, -20},
};
constexpr DesignRect kTitleRect{6, 0, 206, 27};
constexpr DesignRect kEqRect{264, 63, 1200, 574};
constexpr DesignRect kChanRect{0, 63, 1200, 680};
constexpr int kTitleStrip = 26;
constexpr int kComboWidth = 109;
constexpr int kComboHeight = 24;
constexpr int kComboTop = 32;
constexpr int kComboDropDown = 100;
const QString kFont = QStringLiteral("微软雅黑");
constexpr quint32 kCaptionLight = 0xFFF0F0F0;

int button_image(int i)
{
    switch (i) {
    case 0: return kMinimiseButton;
    case 1: return kMaximiseButton;
    case 2: return kCloseButton;
    default: return kCommandButton;
    }
}

}  // namespace

QRect CVelkDlg::scaled_button_rect(int l, int t, int r, int b) const
{
    const int left = static_cast<int>(l * scale_x_);
    const int top = static_cast<int>(t * scale_y_);
    const int width = static_cast<int>((r - l) * scale_x_);
    const int height = static_cast<int>((b - t) * scale_min_ + 0.5);
    return QRect(left, top, width, height);
}

void CVelkDlg::create_controls()
{
    for (int i = 0; i < kButtonCount; ++i) {
        auto* b = new CGDI_Button(static_cast<int>(msg::kFirstButton) + i, this);
        b->setObjectName(QStringLiteral("button%1").arg(i));
        b->set_index(i);
        b->set_text(QStringLiteral(" "));
        buttons_[static_cast<std::size_t>(i)] = b;
    }
    // The routing window the Mixer opens is not part of the console yet.
    buttons_[kMixerButton]->setEnabled(false);
    title_ = new Cbex_CStatic(static_cast<int>(msg::kTitleLabel), this);
    title_->setObjectName(QStringLiteral("title"));
    for (int i = 0; i < 3; ++i) {
        auto* c = new CBex_ComboBox(static_cast<int>(msg::kFirstCombo) + i, this);
        c->setObjectName(QStringLiteral("combo%1").arg(i));
        combos_[static_cast<std::size_t>(i)] = c;
    }
    const text::TextRow* first_items[2] = {&text::kHighLevel, &text::kLowLevel};
    for (const auto* row : first_items)
        combos_[0]->addItem(QString::fromUtf8(text::tr(*row)));
    combos_[1]->addItems({QString::fromUtf8(text::kFourToSix), QString::fromUtf8(text::kTwoToSix)});
    combos_[2]->addItems({QString::fromUtf8(text::kLowPower), QString::fromUtf8(text::kHighPower)});
}

void CVelkDlg::place_buttons()
{
    for (int i = 0; i < kButtonCount; ++i) {
        const auto& d = kButtonRects[i];
        CGDI_Button* b = buttons_[static_cast<std::size_t>(i)];
        b->setGeometry(scaled_button_rect(d.l, d.t, d.r, d.b));
        if (controls_created_)
            continue;
        b->set_images(resource_image(button_image(i)), &mem_dc_);
        const int flags = kLayoutCentre | kLayoutVCentre | kLayoutSingleLine;
        if (i == kStatusButton)
            b->set_caption_style(flags, static_cast<float>(12 * scale_min_), kFont, kCaptionLight, kCaptionLight);
        else if (i <= 2 || i == 5)
            b->set_caption_style(flags, static_cast<float>(14.5 * scale_min_), kFont, 0xC8FAFAFA, 0xC8000000);
        else
            b->set_caption_style(flags, static_cast<float>(14.5 * scale_min_), kFont, kCaptionLight, kCaptionLight);
    }
    for (int i = 7; i < kButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->hide();
}

void CVelkDlg::place_combos()
{
    int x = 10;
    const int width = static_cast<int>(kComboWidth * scale_min_);
    const int height = static_cast<int>(kComboHeight * scale_min_);
    for (int i = 0; i < 3; ++i) {
        CBex_ComboBox* c = combos_[static_cast<std::size_t>(i)];
        const int left = static_cast<int>((x + 10) * scale_x_);
        const int top = combo_shown_[static_cast<std::size_t>(i)] ? static_cast<int>(kComboTop * scale_y_) : -1000;
        c->setGeometry(left, top, width, height);
        if (!controls_created_) {
            c->set_skin(resource_image(kInputComboSkin), &mem_dc_, 3);
            c->set_index(i);
            c->set_font_family(kFont);
            c->set_font_size(16);
            c->set_text_color(0xFAFAFA);
        }
        c->setMaxVisibleItems(std::max(1, static_cast<int>(kComboDropDown * scale_min_) / std::max(1, height)));
        if (combo_shown_[static_cast<std::size_t>(i)])
            x += 10 + kComboWidth;
    }
}

void CVelkDlg::layout_controls()
{
    scale_x_ = width() / double(kDesignWidth);
    scale_y_ = height() / double(kDesignHeight);
    scale_min_ = std::min(scale_x_, scale_y_);
    if (!mem_dc_.loaded())
        return;
    const QImage source = resource_image(kMainBackground);
    mem_dc_.stretch(source, rect(), source.rect());

    if (!controls_created_) {
        title_->set_background(&mem_dc_);
        title_->set_style(static_cast<float>(14 * scale_min_), kLayoutVCentre | kLayoutSingleLine, kCaptionLight, kFont);
        title_->set_text(QString::fromUtf8(text::kDeviceModel));
    }
    place_buttons();
    title_->setGeometry(QRect(QPoint(int(kTitleRect.l * scale_x_), int(kTitleRect.t * scale_y_)),
                              QPoint(int(kTitleRect.r * scale_x_) - 1, int(kTitleRect.b * scale_y_) - 1)));
    place_combos();
    auto scaled = [this](const DesignRect& d) {
        return QRect(QPoint(int(d.l * scale_x_), int(d.t * scale_y_)),
                     QPoint(int(d.r * scale_x_) - 1, int(d.b * scale_y_) - 1));
    };
    eq_rect_ = scaled(kEqRect);
    chan_rect_ = scaled(kChanRect);
    if (eq_) {
        eq_->setGeometry(eq_rect_);
        eq_->raise();  // over the channel window where the two overlap
    }
    controls_created_ = true;
    update();
}

void CVelkDlg::resizeEvent(QResizeEvent* e)
{
    MessageWindow<QWidget>::resizeEvent(e);
    layout_controls();
}

void CVelkDlg::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (!mem_dc_.loaded()) {
        p.fillRect(e->rect(), QColor(0x1c, 0x1f, 0x23));
        return;
    }
    // Under the embedded windows they paint themselves; only the strips above come from here.
    if (painted_once_ && (eq_window_ || chan_window_)) {
        QRegion clip(rect());
        if (chan_window_) clip -= chan_rect_;
        if (eq_window_) clip -= eq_rect_;
        p.setClipRegion(clip);
    }
    p.drawImage(e->rect(), mem_dc_.image(), e->rect());
    painted_once_ = true;
}

void CVelkDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && e->position().y() < kTitleStrip * scale_y_ && !isMaximized()) {
        setCursor(Qt::PointingHandCursor);
        // The window system moves the window where it can; otherwise follow the mouse.
        if (!(windowHandle() && windowHandle()->startSystemMove())) {
            dragging_ = true;
            drag_offset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        }
        return;
    }
    MessageWindow<QWidget>::mousePressEvent(e);
}

void CVelkDlg::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPosition().toPoint() - drag_offset_);
        return;
    }
    MessageWindow<QWidget>::mouseMoveEvent(e);
}

void CVelkDlg::mouseReleaseEvent(QMouseEvent* e)
{
    if (dragging_) {
        dragging_ = false;
        unsetCursor();
        return;
    }
    unsetCursor();
    MessageWindow<QWidget>::mouseReleaseEvent(e);
}

}  // namespace qrt::gui
