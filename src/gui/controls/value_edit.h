// ValueEdit: the value box that shows an integer parameter as text in one of the display modes,
// takes typed values, arrow keys and the wheel, and reports each change to its window.
#pragma once

#include <QWidget>
#include <optional>

#include "gui/controls/bgr_colour.h"
#include "gui/controls/value_format.h"

class QLineEdit;

namespace qrt::gui {

class ValueEdit : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEditId = 1124;  // object name of the embedded line edit

    explicit ValueEdit(int id, QWidget* parent = nullptr);

    int id() const { return id_; }

    // A typed number through the mode's parser (e.g. Q 5.7 becomes its table index); no notification.
    void set_value(double typed);
    // The position itself, clamped; no notification.
    void set_position(int position);

    void set_mode(int mode);
    void set_format(const QString& format);
    void set_divisor(int divisor);
    void set_range(int min, int max);
    void set_index(int index) { index_ = index; }
    // Colours as 0x00BBGGRR words.
    void set_colors(BgrColour idle_bg, BgrColour focused_bg, BgrColour frame, BgrColour text);
    void set_font_size(int size);
    // What typing text and pressing Enter does: parsed in the display mode, clamped, notified.
    void enter_text(const QString& text);
    // One step up (direction > 0) or down, as the arrow keys do.
    void step(int direction);

    int position() const { return position_; }
    int index() const { return index_; }
    const ValueFormat& value_format() const { return format_; }
    bool has_focus() const { return has_focus_; }
    // The last text typed into the box was not a value and was refused.
    bool refused() const { return refused_; }
    // The text shown for the current position.
    QString display_text() const { return format_position(position_, format_); }
    QLineEdit* line_edit() const { return edit_; }

signals:
    // Sent on every change: (control id, index, position).
    void notify(int id, int wparam, int lparam);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool handle_key(QKeyEvent* e);
    bool handle_wheel(QWheelEvent* e);
    std::optional<int> typed_input() const;
    int current_input() const;
    void refuse_typing();
    void change_to(int position);
    void commit_edit();
    void send_notify();
    void refresh_text();

    int id_;
    int position_ = 0;
    ValueFormat format_;
    int index_ = 0;
    bool has_focus_ = false;
    bool refused_ = false;  // the last typed text could not be read
    BgrColour idle_bg_ = 0x353535;
    BgrColour focused_bg_ = 0x353535;
    BgrColour frame_color_ = 0xD5CFCB;
    BgrColour text_color_ = 0;
    int font_size_ = 14;
    int wheel_rest_ = 0;
    QLineEdit* edit_ = nullptr;
};

}  // namespace qrt::gui
