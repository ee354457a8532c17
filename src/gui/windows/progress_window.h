// The progress window: the one topmost, semi-transparent panel every long operation shows.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <atomic>
#include <string>

namespace qrt::gui {

class ProgressWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 541;
    static constexpr int kHeight = 161;
    static constexpr int kBarSpan = 489;  // bar pixels between 0 % and 100 %
    static constexpr int kBarStart = 27;  // bar pixels shown at 0 %
    static constexpr int kTextTop = 90;
    static constexpr int kSubTextHeight = 30;
    static constexpr double kOpacity = 220.0 / 255.0;

    // owner: the main window; the panel centres over it and posts (1025, 8, 0) to
    // message_target (the owner when null) whenever it is hidden.
    explicit ProgressWindow(QWidget* owner, QObject* message_target = nullptr);

    // GUI thread only. title is a printf format with one floating-point placeholder
    // for the percent; anything else in it is shown literally.
    void show_progress(const QString& title, double total);
    void set_progress(double value);
    void set_title(const QString& title);
    void set_sub_text(const QString& text);
    void hide_progress();

    // Set whenever the panel is hidden, cleared whenever a title is set for showing.
    // Readable from any thread.
    bool hidden_flag() const { return hidden_.load(std::memory_order_acquire); }

    QString title() const { return title_; }
    QString text() const { return text_; }
    QString sub_text() const { return sub_text_; }
    double total() const { return total_; }
    double value() const { return value_; }
    int bar_width() const { return bar_width_; }
    const QImage& composed() const { return composed_; }

    // Width of the filled bar for value of total (whole pixels, never negative).
    static int bar_width_for(double value, double total);
    // The title with value·100/total in its placeholder.
    static QString format_title(const QString& title, double value, double total);

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void compose();
    void centre_over_owner();
    void update_mask();

    QPointer<QObject> message_target_;
    QString title_;
    QString text_;
    QString sub_text_;
    double total_ = 100.0;
    double value_ = 0.0;
    int bar_width_ = kBarStart;
    QImage composed_;
    std::atomic<bool> hidden_{true};
    bool dragging_ = false;
    QPoint drag_offset_;
};

}  // namespace qrt::gui
