// The progress window: composes the bar and texts over its artwork and keeps itself over its owner.
#include "gui/windows/progress_window.h"

#include "gui/app/message_layer.h"
#include "gui/artwork/artwork.h"
#include "gui/controls/row_text.h"
#include "platform/host.h"
#include "text/text_row.h"
#include "text/window_rows.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qrt::gui {

namespace {

// hide_progress posts this with platform::kMsgLink, so the receiver can tell this notice apart
// from the link's other messages.
constexpr int kProgressHidden = 8;  // WPARAM of message 1025: the progress window was hidden

// Only a conversion that takes a floating-point argument survives safe_format; integer, string and
// length-modified ones such as "%d" or "%lf" end up shown literally.
bool is_float_conversion(char c) { return std::strchr("eEfFgGaA", c) != nullptr; }

// Keeps the first floating-point conversion (at most three digits of width and of
// precision) and turns every other '%' into a literal, so a title can never make printf
// read an argument that is not there.
std::string safe_format(const std::string& in)
{
    // For example "Saving %5.1f%% of 100%" becomes "Saving %5.1f%% of 100%%": the first spec is
    // kept, the escaped percent stays, and the trailing lone '%' is doubled.
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // An escaped percent is copied whole and skipped, so its second '%' is not read as the
        // start of a new conversion.
        if (i + 1 < in.size() && in[i + 1] == '%') {
            out += "%%";
            ++i;
            continue;
        }
        // printf flag characters may come before the width.
        std::size_t j = i + 1;
        while (j < in.size() && std::strchr("-+ #0", in[j]))
            ++j;
        const std::size_t width_start = j;
        while (j < in.size() && std::isdigit(static_cast<unsigned char>(in[j])))
            ++j;
        // "%1234f" fails here. Only its '%' is doubled, and the loop then copies "1234f" as plain
        // characters.
        bool ok = j - width_start <= 3;
        if (j < in.size() && in[j] == '.') {
            const std::size_t prec_start = ++j;
            while (j < in.size() && std::isdigit(static_cast<unsigned char>(in[j])))
                ++j;
            ok = ok && j - prec_start <= 3;
        }
        // A second floating conversion, a bad width or precision, or a missing conversion letter
        // all fall to the else branch. The text after the '%' is then copied literally by later
        // iterations.
        if (!used && ok && j < in.size() && is_float_conversion(in[j])) {
            out.append(in, i, j - i + 1);
            used = true;
            i = j;
        } else {
            out += "%%";
        }
    }
    return out;
}

// Families are tried in order and the first installed one is used, with CJK families ahead of a
// general sans-serif fallback.
QFont panel_font()
{
    QFont f;
    f.setFamilies({QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(25.0);
    return f;
}

}  // namespace

// text_ is still empty here, so the first composed image shows only the artwork and the 0 % bar
// until set_progress formats the title.
ProgressWindow::ProgressWindow(QWidget* owner, QObject* message_target)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      message_target_(message_target ? message_target : owner)
{
    setWindowOpacity(kOpacity);
    setFixedSize(kWidth, kHeight);
    setFont(panel_font());
    title_ = row_text(text::link_messages::kWelcome);
    update_mask();
    compose();
    centre_over_owner();
}

// For a total of 100 and a value of 50: 50·489/100 = 244.5, truncated to 244, plus 27 gives 271. A
// zero, negative or NaN total, or a non-finite value, gives kBarStart, and so does a negative
// value after the clamp.
int ProgressWindow::bar_width_for(double value, double total)
{
    if (!(total > 0) || !std::isfinite(value))
        return kBarStart;
    const double span = std::clamp(value * kBarSpan / total, 0.0, double(kWidth));
    return static_cast<int>(span) + kBarStart;
}

QString ProgressWindow::format_title(const QString& title, double value, double total)
{
    const std::string fmt = safe_format(title.toStdString());
    return QString::fromStdString(platform::format_progress(fmt, value, total));
}

// value_ is reset before set_title so the first formatted percent and the bar start from 0.
// raise() lifts the panel above its siblings.
void ProgressWindow::show_progress(const QString& title, double total)
{
    total_ = total;
    value_ = 0;
    set_title(title);
    show();
    raise();
}

// Each update re-centres the panel, so a panel the user dragged returns over its owner at the next
// progress step.
void ProgressWindow::set_progress(double value)
{
    value_ = value;
    text_ = format_title(title_, value_, total_);
    bar_width_ = bar_width_for(value_, total_);
    compose();
    centre_over_owner();
    update();
}

// The release store pairs with the acquire load in hidden_flag, for readers on other threads.
void ProgressWindow::set_title(const QString& title)
{
    title_ = title;
    hidden_.store(false, std::memory_order_release);
    set_progress(value_);
}

void ProgressWindow::set_sub_text(const QString& text)
{
    sub_text_ = text;
    compose();
    update();
}

// The flag is set only after hide(), so a thread that sees true never finds the panel still
// visible.
void ProgressWindow::hide_progress()
{
    hide();
    hidden_.store(true, std::memory_order_release);
    post(message_target_.data(), platform::kMsgLink, kProgressHidden, 0);
}

// The total is kept. Only the texts and the value are cleared, so compose draws an empty panel
// with the 27-pixel bar before it hides.
void ProgressWindow::reject()
{
    // A close request leaves the panel blank at 0 for its next use.
    centre_over_owner();
    title_.clear();
    sub_text_.clear();
    set_progress(0);
    hide_progress();
}

// All drawing happens here into composed_, and paintEvent only copies it. A change to any text or
// to bar_width_ needs compose() before update().
void ProgressWindow::compose()
{
    QImage image = resource_image(kProgressBackground).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QImage bar = resource_image(kProgressBar);
    // The bar artwork is cut at its own width, whatever bar_width_for returned.
    const int w = std::min(bar_width_, bar.width());
    p.drawImage(QPoint(0, 0), bar, QRect(0, 0, w, bar.height()));
    p.setFont(font());
    p.setPen(QColor(255, 0, 0));
    p.drawText(QRect(0, kTextTop, kWidth, kHeight - kTextTop), Qt::AlignCenter | Qt::TextSingleLine, text_);
    p.drawText(QRect(0, 0, kWidth, kSubTextHeight), Qt::AlignCenter | Qt::TextSingleLine, sub_text_);
    p.end();
    composed_ = image;
}

void ProgressWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into rect() scales the cached image if the widget's size ever differs from the
    // artwork's.
    p.drawImage(rect(), composed_);
}

void ProgressWindow::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    update_mask();
}

void ProgressWindow::update_mask()
{
    // Corners rounded by a 10 x 10 ellipse, as a region (a mask has no soft edges).
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(rect(), 5, 5);
    p.end();
    setMask(mask);
}

// With an owner frame at (100,100) of 800×600, the centre is (499,399), and subtracting (270,80)
// moves the panel to (229,319). Without an owner or a screen the panel stays where it is.
void ProgressWindow::centre_over_owner()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (owner)
        area = owner->frameGeometry();
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

// Other buttons keep the default handling. When the platform refuses a system move, the offset
// from the pointer to the top-left corner is kept for mouseMoveEvent.
void ProgressWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(e);
    // The body drags the window; the system move is preferred where the platform has one.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    dragging_ = true;
    drag_offset_ = e->globalPosition().toPoint() - pos();
}

void ProgressWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_)
        move(e->globalPosition().toPoint() - drag_offset_);
    else
        QDialog::mouseMoveEvent(e);
}

void ProgressWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (dragging_ && e->button() == Qt::LeftButton)
        dragging_ = false;
    else
        QDialog::mouseReleaseEvent(e);
}

}  // namespace qrt::gui
