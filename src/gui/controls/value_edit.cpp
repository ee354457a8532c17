// The value box's input handling (typing, arrows, wheel), notification and painting.
#include "gui/controls/value_edit.h"

#include "gui/controls/accessible_controls.h"
#include "gui/controls/bgr_colour.h"
#include "gui/controls/control_notify.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace qrt::gui {

// The line edit stays hidden except while the user types; otherwise paintEvent draws the value
// itself. The event filter routes the edit's keys, wheel and focus changes through eventFilter.
// The set_font_size and set_colors calls push the default font and palette onto the edit.
ValueEdit::ValueEdit(int id, QWidget* parent) : QWidget(parent), id_(id)
{
    install_accessible_controls();
    // paintEvent fills the whole rectangle on every paint, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(kEditId));
    edit_->setFrame(false);
    edit_->setAlignment(Qt::AlignCenter);
    edit_->hide();
    edit_->installEventFilter(this);
    set_font_size(font_size_);
    set_colors(idle_bg_, focused_bg_, frame_color_, text_color_);
    refresh_text();
}

void ValueEdit::set_value(double typed)
{
    // Goes through parse_number, so in the table modes the number becomes a table index; nothing
    // is notified, and the box repaints at once.
    position_ = parse_number(typed, format_);
    refresh_text();
    repaint();
}

void ValueEdit::set_position(int position)
{
    // The bounds are ordered first, so a range given with min above max still clamps.
    position_ = std::clamp(position, std::min(format_.min, format_.max), std::max(format_.min, format_.max));
    refresh_text();
    update();
}

void ValueEdit::set_mode(int mode)
{
    format_.mode = mode;
    // Re-clamps and re-renders the text under the new mode; the format, divisor and range setters
    // do the same.
    set_position(position_);
}

void ValueEdit::set_format(const QString& format)
{
    format_.format = format;
    set_position(position_);
}

void ValueEdit::set_divisor(int divisor)
{
    format_.divisor = divisor;
    set_position(position_);
}

void ValueEdit::set_range(int min, int max)
{
    format_.min = min;
    format_.max = max;
    set_position(position_);
}

void ValueEdit::set_colors(BgrColour idle_bg, BgrColour focused_bg, BgrColour frame, BgrColour text)
{
    idle_bg_ = idle_bg;
    focused_bg_ = focused_bg;
    frame_color_ = frame;
    text_color_ = text;
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, from_bgr(focused_bg_));
    pal.setColor(QPalette::Text, from_bgr(text_color_));
    edit_->setPalette(pal);
    update();
}

void ValueEdit::set_font_size(int size)
{
    font_size_ = std::max(1, size);
    QFont f = font();
    f.setPixelSize(font_size_);
    setFont(f);
    edit_->setFont(f);
    update();
}

// The box's own position unless the user has typed something else into the edit; nullopt
// for typed text that is not a value.
std::optional<int> ValueEdit::typed_input() const
{
    const QString typed = edit_->text();
    // An untouched edit returns the exact position instead of re-parsing its formatted text, which
    // in table modes or with rounded formats could land on a neighbouring position.
    return typed == display_text() ? position_ : read_typed(typed, format_);
}

int ValueEdit::current_input() const { return typed_input().value_or(position_); }

// Text that cannot be read changes nothing and sends nothing; the box says it was refused
// until the next value is accepted.
void ValueEdit::refuse_typing()
{
    refused_ = true;
    edit_->setText(display_text());
    edit_->selectAll();
    update();
}

void ValueEdit::refresh_text()
{
    // Text is not overwritten while the user is typing in the edit, but the new value is still
    // announced.
    if (!edit_->hasFocus())
        edit_->setText(display_text());
    announce_value_change(this, display_text());
}

void ValueEdit::send_notify()
{
    // The parent message and the Qt signal carry the same id, index and position.
    send_to_parent(this, id_, index_, position_);
    emit notify(id_, index_, position_);
}

// Unlike refresh_text, this rewrites the edit's text even while it has focus, and it notifies even
// when the clamped position is unchanged.
void ValueEdit::change_to(int position)
{
    refused_ = false;
    position_ = std::clamp(position, std::min(format_.min, format_.max), std::max(format_.min, format_.max));
    edit_->setText(display_text());
    announce_value_change(this, display_text());
    send_notify();
    repaint();
}

void ValueEdit::enter_text(const QString& text)
{
    if (isEnabled())
        change_to(parse_text(text, format_));
}

void ValueEdit::step(int direction)
{
    // Steps from the typed value when it can be read, so typing 10 and pressing Up gives 11
    // without pressing Enter first.
    if (isEnabled())
        change_to(current_input() + (direction > 0 ? 1 : -1));
}

void ValueEdit::commit_edit()
{
    const std::optional<int> typed = typed_input();
    has_focus_ = false;
    edit_->hide();
    // Unreadable text keeps the old position and marks the box refused; only a real change is
    // notified.
    refused_ = !typed.has_value();
    const int parsed = typed.value_or(position_);
    const bool changed = parsed != position_;
    position_ = parsed;
    edit_->setText(display_text());
    repaint();
    if (changed)
        send_notify();
}

bool ValueEdit::handle_key(QKeyEvent* e)
{
    if (!isEnabled())
        return false;
    switch (e->key()) {
    case Qt::Key_Up: step(1); return true;
    case Qt::Key_Down: step(-1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const std::optional<int> typed = typed_input())
            change_to(*typed);
        else
            refuse_typing();
        return true;
    case Qt::Key_Escape:  // cancels the typing; it must not reach the window behind
        // With the edit hidden there is no typing to cancel, so the key passes on.
        if (!edit_->isVisible())
            return false;
        edit_->setText(display_text());
        // Losing focus runs commit_edit; the text was reset first, so that commit finds no change
        // and sends nothing.
        edit_->clearFocus();
        return true;
    default: return false;
    }
}

bool ValueEdit::handle_wheel(QWheelEvent* e)
{
    if (!isEnabled())
        return false;
    // Deltas accumulate so a fine-grained wheel steps once per 120 units: deltas of 40, 40, 40
    // give one step. Each step notifies separately.
    wheel_rest_ += e->angleDelta().y();
    while (wheel_rest_ >= 120) {
        wheel_rest_ -= 120;
        change_to(current_input() + 1);
    }
    while (wheel_rest_ <= -120) {
        wheel_rest_ += 120;
        change_to(current_input() - 1);
    }
    return true;
}

bool ValueEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != edit_)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    // Handled keys and wheel events return true so the edit never sees them; focus events fall
    // through and return false.
    case QEvent::KeyPress: return handle_key(static_cast<QKeyEvent*>(e));
    case QEvent::Wheel: return handle_wheel(static_cast<QWheelEvent*>(e));
    case QEvent::FocusIn:
        has_focus_ = true;
        // On entering the edit, any readable typed text becomes the position and is notified.
        position_ = current_input();
        send_notify();
        update();
        break;
    case QEvent::FocusOut: commit_edit(); break;
    default: break;
    }
    return false;
}

void ValueEdit::mousePressEvent(QMouseEvent* e)
{
    if (!isEnabled() || e->button() != Qt::LeftButton)
        return;
    // The edit opens over the box with all its text selected, so the first keystroke replaces the
    // value.
    edit_->setText(display_text());
    edit_->show();
    edit_->setFocus(Qt::MouseFocusReason);
    edit_->selectAll();
    repaint();
}

// A release over the edit belongs to the edit; elsewhere it ends the typing.
void ValueEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // The edit's geometry is in this widget's coordinates, as is the event position; clearing
    // focus commits through FocusOut.
    if (edit_->isVisible() && !edit_->geometry().contains(e->position().toPoint()))
        edit_->clearFocus();
}

void ValueEdit::wheelEvent(QWheelEvent* e)
{
    if (handle_wheel(e))
        e->accept();
}

void ValueEdit::keyPressEvent(QKeyEvent* e)
{
    if (!handle_key(e))
        QWidget::keyPressEvent(e);
}

void ValueEdit::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

void ValueEdit::resizeEvent(QResizeEvent* e)
{
    // The 2-pixel inset matches the text rectangle in paintEvent, so the text does not shift when
    // the edit opens.
    edit_->setGeometry(rect().adjusted(2, 2, -2, -2));
    QWidget::resizeEvent(e);
}

void ValueEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), from_bgr(has_focus_ ? focused_bg_ : idle_bg_));
    // The frame turns red while the last typed text stands refused.
    p.setPen(refused_ ? QColor(0xE0, 0x40, 0x40) : from_bgr(frame_color_));
    // A one-pixel pen draws one pixel past the right and bottom of the rectangle, hence the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(from_bgr(text_color_));
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextSingleLine, display_text());
    if (!isEnabled())
        p.fillRect(rect(), QColor(20, 20, 20, 140));  // dims the box; the text stays readable
}

}  // namespace qrt::gui
