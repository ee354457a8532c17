// Main window layout: controls placed from the 1200 x 680 design at the client's scale,
// the background stretched to the client, and painting from it.
#include "gui/app/main_window.h"
#include "link/link_engine.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWindow>
#include <algorithm>

#include "gui/artwork/artwork.h"
#include "gui/controls/image_button.h"
#include "gui/controls/row_text.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"
#include "gui/windows/channel_window.h"
#include "gui/windows/eq_window.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {

struct DesignRect {
    int l, t, r, b;
};
// Indexed by button: 0 to 2 use the minimise, maximise and close images, 3 is the status button
// and 4 the mixer button; 7 to 9 have zero-size rectangles off the client and are also hidden.
constexpr DesignRect kButtonRects[MainWindow::kButtonCount] = {
    {1089, 0, 1117, 20}, {1117, 0, 1145, 20}, {1145, 0, 1192, 20}, {1109, 32, 1192, 57}, {138, 32, 221, 57},
    {228, 32, 311, 57},  {318, 32, 401, 57},  {-40, -20, -40, -20}, {-40, -20, -40, -20}, {-40, -20, -40, -20},
};
constexpr DesignRect kTitleRect{6, 0, 206, 27};
constexpr DesignRect kEqRect{264, 63, 1200, 574};
constexpr DesignRect kChanRect{0, 63, 1200, 680};
// Design height of the top strip that drags the window; mousePressEvent scales it by scale_y.
constexpr int kTitleStrip = 26;
constexpr int kComboWidth = 109;
constexpr int kComboHeight = 24;
constexpr int kComboTop = 32;
constexpr int kComboDropDown = 100;
const QString kFont = QStringLiteral("微软雅黑");
constexpr quint32 kCaptionLight = 0xFFF0F0F0;

QRect scaled(const DesignLayout& layout, const DesignRect& d) { return layout.edges(d.l, d.t, d.r, d.b); }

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

// Left, top and width come from edges(); height is the design height times scale_min, rounded to
// nearest: a 20-high button at 1.26 gives 25.2 + 0.5, truncated to 25.
QRect MainWindow::scaled_button_rect(int l, int t, int r, int b) const
{
    const QRect across = layout_.edges(l, t, r, b);
    return QRect(across.left(), across.top(), across.width(), static_cast<int>((b - t) * layout_.scale_min() + 0.5));
}

void MainWindow::create_controls()
{
    // Button i gets control id msg::kFirstButton + i; the combos below count from msg::kFirstCombo
    // the same way.
    for (int i = 0; i < kButtonCount; ++i) {
        auto* b = new ImageButton(static_cast<int>(msg::kFirstButton) + i, this);
        b->setObjectName(QStringLiteral("button%1").arg(i));
        b->set_index(i);
        b->set_text(QStringLiteral(" "));
        buttons_[static_cast<std::size_t>(i)] = b;
    }
    title_ = new SkinnedLabel(static_cast<int>(msg::kTitleLabel), this);
    title_->setObjectName(QStringLiteral("title"));
    for (int i = 0; i < 3; ++i) {
        auto* c = new SkinnedComboBox(static_cast<int>(msg::kFirstCombo) + i, this);
        c->setObjectName(QStringLiteral("combo%1").arg(i));
        combos_[static_cast<std::size_t>(i)] = c;
    }
    const text::TextRow* first_items[2] = {&text::kHighLevel, &text::kLowLevel};
    for (const auto* row : first_items)
        combos_[0]->addItem(row_text(*row));
    combos_[1]->addItems({QString::fromUtf8(text::kFourToSix), QString::fromUtf8(text::kTwoToSix)});
    combos_[2]->addItems({QString::fromUtf8(text::kLowPower), QString::fromUtf8(text::kHighPower)});
}

void MainWindow::place_buttons()
{
    for (int i = 0; i < kButtonCount; ++i) {
        const auto& d = kButtonRects[i];
        ImageButton* b = buttons_[static_cast<std::size_t>(i)];
        b->setGeometry(scaled_button_rect(d.l, d.t, d.r, d.b));
        // Geometry is redone on every layout; images and caption styles only on the first pass,
        // before layout_controls sets controls_created_.
        if (controls_created_)
            continue;
        b->set_images(resource_image(button_image(i)), &background_);
        const int flags = kLayoutCentre | kLayoutVCentre | kLayoutSingleLine;
        // The status button takes a smaller font; buttons 0 to 2 and 5 take their own pair of
        // caption colours, the rest one light colour for both states.
        if (i == kStatusButton)
            b->set_caption_style(flags, layout_.font(12), kFont, kCaptionLight, kCaptionLight);
        else if (i <= 2 || i == 5)
            b->set_caption_style(flags, layout_.font(14.5), kFont, 0xC8FAFAFA, 0xC8000000);
        else
            b->set_caption_style(flags, layout_.font(14.5), kFont, kCaptionLight, kCaptionLight);
    }
    for (int i = 7; i < kButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->hide();
}

void MainWindow::place_combos()
{
    // x is the running design position: each shown combo advances it by 10 + kComboWidth and a
    // hidden one does not, so with combo_shown_ {1, 0, 0} combo 0 sits at design x 20 and combos 1
    // and 2 at 139, moved off the top to y -1000.
    int x = 10;
    const int width = static_cast<int>(kComboWidth * layout_.scale_min());
    const int height = static_cast<int>(kComboHeight * layout_.scale_min());
    for (int i = 0; i < 3; ++i) {
        SkinnedComboBox* c = combos_[static_cast<std::size_t>(i)];
        const int left = layout_.x(x + 10);
        const int top = combo_shown_[static_cast<std::size_t>(i)] ? layout_.y(kComboTop) : -1000;
        c->setGeometry(left, top, width, height);
        if (!controls_created_) {
            c->set_skin(resource_image(kInputComboSkin), &background_, 3);
            c->set_index(i);
            c->set_font_family(kFont);
            c->set_font_size(16);
            c->set_text_color(0xFAFAFA);
        }
        // Visible rows are the scaled drop-down height over the combo height, at least 1, and
        // max(1, height) keeps a tiny scale from dividing by zero; at scale_min 1 this is 100 / 24
        // = 4.
        c->setMaxVisibleItems(std::max(1, static_cast<int>(kComboDropDown * layout_.scale_min()) / std::max(1, height)));
        if (combo_shown_[static_cast<std::size_t>(i)])
            x += 10 + kComboWidth;
    }
}

void MainWindow::layout_controls()
{
    // fit() runs even before the background is loaded so the scale stays current; the rest waits
    // until OnInitDialog has called load_bitmap.
    layout_.fit(size());
    if (!background_.loaded())
        return;
    // The background is rebuilt by stretching the whole resource image over the client on each
    // layout.
    const QImage source = resource_image(kMainBackground);
    background_.stretch(source, rect(), source.rect());

    if (!controls_created_) {
        title_->set_background(&background_);
        title_->set_style(layout_.font(14), kLayoutVCentre | kLayoutSingleLine, kCaptionLight, kFont);
        title_->set_text(QString::fromUtf8(text::kDeviceModel));
    }
    place_buttons();
    title_->setGeometry(scaled(layout_, kTitleRect));
    place_combos();
    // paintEvent clips with these rectangles, so they are refreshed before the update() below.
    eq_rect_ = scaled(layout_, kEqRect);
    chan_rect_ = scaled(layout_, kChanRect);
    if (chan_)
        chan_->setGeometry(chan_rect_);
    if (eq_) {
        eq_->setGeometry(eq_rect_);
        eq_->raise();  // over the channel window where the two overlap
    }
    // Set last, so a call made before the background loaded leaves the one-time skinning for a
    // later pass.
    controls_created_ = true;
    update();
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    MessageWindow<QWidget>::resizeEvent(e);
    layout_controls();
}

void MainWindow::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (!background_.loaded()) {
        p.fillRect(e->rect(), QColor(0x1c, 0x1f, 0x23));
        return;
    }
    // Under the embedded windows they paint themselves; only the strips above come from here.
    if (painted_once_ && (eq_window_ || chan_window_)) {
        // painted_once_ leaves the first paint unclipped, so the whole background is drawn once
        // before the embedded windows cover their areas.
        QRegion clip(rect());
        if (chan_window_) clip -= chan_rect_;
        if (eq_window_) clip -= eq_rect_;
        p.setClipRegion(clip);
    }
    // Source and target share e->rect() because layout_controls stretches background_ to the
    // client size.
    p.drawImage(e->rect(), background_.image(), e->rect());
    painted_once_ = true;
}

void MainWindow::mousePressEvent(QMouseEvent* e)
{
    // Only a left press in the scaled strip on a window that is not maximised starts a drag: at
    // scale_y 1.5 the strip is the top 39 pixels.
    if (e->button() == Qt::LeftButton && e->position().y() < kTitleStrip * layout_.scale_y() && !isMaximized()) {
        setCursor(Qt::PointingHandCursor);
        // The window system moves the window where it can; otherwise follow the mouse.
        if (!(windowHandle() && windowHandle()->startSystemMove())) {
            dragging_ = true;
            // Cursor offset from the frame's top-left, kept so the frame follows the mouse without
            // jumping.
            drag_offset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
        }
        return;
    }
    MessageWindow<QWidget>::mousePressEvent(e);
}

void MainWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPosition().toPoint() - drag_offset_);
        return;
    }
    MessageWindow<QWidget>::mouseMoveEvent(e);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* e)
{
    // A drag's release is not passed on; the cursor set on press is reset either way, since a
    // system move leaves dragging_ false.
    if (dragging_) {
        dragging_ = false;
        unsetCursor();
        return;
    }
    unsetCursor();
    MessageWindow<QWidget>::mouseReleaseEvent(e);
}

}  // namespace qrt::gui
