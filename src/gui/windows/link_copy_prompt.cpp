// Copy-direction prompt: two radio buttons, OK and exit, texts in the current language.
#include "gui/windows/link_copy_prompt.h"
#include "gui/controls/row_text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "text/shared_rows.h"

namespace qrt::gui {

// Any initial_choice other than 1 falls back to 0, so exactly one radio starts checked and
// choice() returns 0 or 1.
LinkCopyPrompt::LinkCopyPrompt(int initial_choice, QWidget* parent) : QDialog(parent), choice_(initial_choice == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("prompting"));
    setWindowTitle(QString::fromUtf8(text::kDeviceModel));
    setStyleSheet(QStringLiteral("QDialog{background:#23272c;} QRadioButton{color:#e6eaee;} "
                                 "QPushButton{color:#e6eaee;background:#2f353c;border:1px solid #3f8f99;"
                                 "padding:4px 16px;} QPushButton:pressed{background:#1d6f78;}"));
    auto* column = new QVBoxLayout(this);
    const text::TextRow* rows[2] = {&text::kCopyLeftToRight, &text::kCopyRightToLeft};
    for (int i = 0; i < 2; ++i) {
        radios_[i] = new QRadioButton(row_text(*rows[i]), this);
        // The object names run radio1000 and radio1001, the radio's index plus 1000.
        radios_[i]->setObjectName(QStringLiteral("radio%1").arg(1000 + i));
        radios_[i]->setChecked(i == choice_);
        // A click stores the radio's index at once, so choice_ holds the last clicked radio
        // whichever button then closes the dialog.
        connect(radios_[i], &QRadioButton::clicked, this, [this, i] { choice_ = i; });
        column->addWidget(radios_[i]);
    }
    auto* row = new QHBoxLayout;
    ok_ = new QPushButton(row_text(text::kOk), this);
    cancel_ = new QPushButton(row_text(text::kExit), this);
    // As the default button, OK is what Enter presses, accepting with the current choice.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(ok_);
    row->addWidget(cancel_);
    column->addLayout(row);
}

}  // namespace qrt::gui
