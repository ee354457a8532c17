// The copy-direction prompt shown when a channel link is switched on.
#pragma once

#include <QDialog>

class QRadioButton;
class QPushButton;

namespace qrt::gui {

class LinkCopyPrompt : public QDialog {
    Q_OBJECT
public:
    // initial_choice 0 checks "copy left to right", 1 "copy right to left".
    explicit LinkCopyPrompt(int initial_choice = 0, QWidget* parent = nullptr);

    // 0: left to right, 1: right to left.
    int choice() const { return choice_; }

    QRadioButton* radio(int i) const { return radios_[i]; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    int choice_;
    QRadioButton* radios_[2]{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace qrt::gui
