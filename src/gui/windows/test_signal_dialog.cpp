// Test signal window: per output, noise or a logarithmic sweep, its range and run time.
#include "gui/windows/test_signal_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>

#include "dsp/encodings.h"
#include "gui/controls/row_text.h"
#include "gui/controls/tool_window.h"
#include "text/shared_rows.h"
#include "text/window_rows.h"

namespace qrt::gui {

namespace {

// The three test types are the codes 1 to 3, and radio t of a column stands for type t + 1. That
// is why fill_column and type_chosen index the radios with type - 1.
constexpr int kWhite = TestChannelSetting::kWhite;
constexpr int kPink = TestChannelSetting::kPink;
constexpr int kSweep = TestChannelSetting::kSweep;

// Ids of column j's start and end labels and spins, indexed by j. The first column does not follow
// the step of 10 that the others keep, so these come from tables rather than a formula like
// check_id.
constexpr std::array<int, 6> kStartLabelIds{1021, 1027, 1037, 1047, 1057, 1067};
constexpr std::array<int, 6> kEndLabelIds{1022, 1028, 1038, 1048, 1058, 1068};
constexpr std::array<int, 6> kStartSpinIds{1017, 1031, 1041, 1051, 1061, 1071};
constexpr std::array<int, 6> kEndSpinIds{1018, 1032, 1042, 1052, 1062, 1072};
// Group boxes of the last kHiddenColumns columns, 4 and 5. Only these groups get an id, and
// build_column indexes this table with j - 4.
constexpr std::array<int, 2> kHiddenGroupIds{1030, 1040};

// Column geometry, in pixels.
constexpr int kColumnX = 8;
// The pitch is 4 pixels more than a group's width, which leaves a gap between columns. Six columns
// make the window 8 + 6 * 102 + 6 = 626 pixels wide, and the constructor trims it by kNarrowerBy
// to 421 once the last two are hidden.
constexpr int kColumnPitch = 102;
constexpr int kColumnWidth = 98;
constexpr int kEditWidth = 62;

// j must be 0..5; the array is indexed without a check.
const qrt::text::TextRow* channel_row(int j)
{
    static const std::array<const qrt::text::TextRow*, 6> rows{&qrt::text::kCh1, &qrt::text::kCh2, &qrt::text::kCh3,
                                                               &qrt::text::kCh4, &qrt::text::kCh5, &qrt::text::kCh6};
    return rows[static_cast<std::size_t>(j)];
}

}  // namespace

// An up-down control with a buddy edit: it steps the number the edit holds and keeps
// the edit showing its position, always inside its range.
class TestSignalDialog::Spin : public QWidget {
public:
    // The up button goes to buttons_[0] with a step of +1, the down button to buttons_[1] with -1.
    // resizeEvent relies on that order.
    Spin(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy)
    {
        add_button(Qt::UpArrow, "up", +1);
        add_button(Qt::DownArrow, "down", -1);
    }

    // Clamps value to the range, shows it in the buddy and returns it.
    int set_position(int value)
    {
        // For example, 25000 shows and returns 20600, and an empty edit read as 0 becomes 20.
        position_ = std::clamp(value, kSpinMin, kSpinMax);
        buddy_->setText(QString::number(position_));
        return position_;
    }
    // What the buddy holds, as the control reads it before a step.
    int buddy_value() const { return std::clamp(buddy_->text().toInt(), kSpinMin, kSpinMax); }

    // Called with +1 or -1 on every click, including auto-repeated ones. Clicks do nothing until
    // connect_column sets it.
    std::function<void(int)> on_step;

protected:
    // With an odd height the extra pixel goes to the down button: 23 gives 11 above and 12 below.
    void resizeEvent(QResizeEvent*) override
    {
        const int half = height() / 2;
        buttons_[0]->setGeometry(0, 0, width(), half);
        buttons_[1]->setGeometry(0, half, width(), height() - half);
    }

private:
    void add_button(Qt::ArrowType arrow, const char* name, int delta)
    {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setObjectName(QString::fromLatin1(name));
        // Holding a button repeats clicked, so each repeat is one step and one posted apply.
        button->setAutoRepeat(true);
        // Clicking the arrows leaves keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, delta] {
            if (on_step)
                on_step(delta);
        });
        buttons_[delta > 0 ? 0 : 1] = button;
    }

    QLineEdit* buddy_;
    std::array<QToolButton*, 2> buttons_{};
    int position_ = kSpinMin;
};

// ---- window ----

int TestSignalDialog::start_label_id(int j) { return kStartLabelIds[static_cast<std::size_t>(j)]; }
int TestSignalDialog::end_label_id(int j) { return kEndLabelIds[static_cast<std::size_t>(j)]; }
int TestSignalDialog::start_spin_id(int j) { return kStartSpinIds[static_cast<std::size_t>(j)]; }
int TestSignalDialog::end_spin_id(int j) { return kEndSpinIds[static_cast<std::size_t>(j)]; }

// Every column is built, filled and connected, hidden or not, so controls_ holds the ids of all
// six and apply still reads all six.
TestSignalDialog::TestSignalDialog(TestSignals& test_signals, QWidget* parent)
    : qrt::gui::MessageWindow<QDialog>(parent), signals_(test_signals)
{
    setWindowTitle(row_text(qrt::text::kTestSet));
    setStyleSheet(tool_window_style());
    const int full_width = kColumnX + TestSignals::kChannels * kColumnPitch + 6;
    setFixedSize(full_width, 286);
    for (int j = 0; j < TestSignals::kChannels; ++j) {
        build_column(j);
        fill_column(j);
        // Connecting after filling keeps fill_column's setChecked calls from running the toggled
        // handler while the settings are being read.
        connect_column(j);
    }
    // Only four outputs are offered.
    for (int j = TestSignals::kChannels - kHiddenColumns; j < TestSignals::kChannels; ++j)
        for (auto& [id, widget] : controls_)
            if (widget->property("column").toInt() == j)
                widget->hide();
    // height() is still the 286 set above; only the width shrinks, once the last two columns are
    // hidden.
    setFixedSize(full_width - kNarrowerBy, height());
}

// Unknown ids give nullptr. This includes the group boxes of the first four columns, which are
// never added.
QWidget* TestSignalDialog::control(int id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void TestSignalDialog::add(int id, QWidget* widget)
{
    // A repeated id replaces the earlier widget.
    controls_[id] = widget;
}

void TestSignalDialog::build_column(int j)
{
    // Column 2, for example, starts at 8 + 2 * 102 = 212.
    const int x = kColumnX + j * kColumnPitch;
    auto* group = new QGroupBox(this);
    group->setGeometry(x, 6, kColumnWidth, 272);
    if (j >= TestSignals::kChannels - kHiddenColumns)
        add(kHiddenGroupIds[static_cast<std::size_t>(j - (TestSignals::kChannels - kHiddenColumns))], group);
    // The constructor hides a column by looking in controls_ for widgets with this property. A
    // widget must therefore be both added and tagged to be hidden, as the last two groups are.
    group->setProperty("column", j);

    Column& c = columns_[j];
    // Each column's controls are children of the dialog, not of the group box, and sit over the
    // group through absolute coordinates.
    c.check = new QCheckBox(row_text(*channel_row(j)), this);
    c.check->setGeometry(x + 6, 14, kColumnWidth - 12, 22);
    const std::array<const qrt::text::TextRow*, 3> radio_rows{
        &qrt::text::test_signal::kWhiteNoise, &qrt::text::test_signal::kPinkNoise, &qrt::text::test_signal::kSweep};
    for (int t = 0; t < 3; ++t) {
        c.radios[t] = new QRadioButton(row_text(*radio_rows[t]), this);
        c.radios[t]->setGeometry(x + 4, 40 + 22 * t, kColumnWidth - 6, 22);
        c.radios[t]->setAutoExclusive(false);  // one group per column, below
    }
    // The label sits at y, and the edit and its spin sit 20 pixels below, the spin just right of
    // the edit.
    auto make_field = [&](int y, const qrt::text::TextRow& row, QLabel*& label, QLineEdit*& edit, Spin*& spin) {
        label = new QLabel(row_text(row), this);
        label->setGeometry(x + 6, y, kColumnWidth - 10, 20);
        edit = new QLineEdit(this);
        edit->setGeometry(x + 6, y + 20, kEditWidth, 22);
        // Only up to five digits can be typed, so the text is empty or at most 99999. Empty reads
        // as 0, and any value outside 20..20600 is clamped when a spin or apply reads it.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), edit));
        spin = new Spin(edit, this);
        spin->setGeometry(x + 6 + kEditWidth, y + 20, 18, 22);
    };
    make_field(112, qrt::text::test_signal::kStartFrequency, c.start_label, c.start_edit, c.start_spin);
    make_field(162, qrt::text::test_signal::kEndFrequency, c.end_label, c.end_edit, c.end_spin);
    make_field(212, qrt::text::test_signal::kRunTime, c.run_label, c.run_edit, c.run_spin);

    add(check_id(j), c.check);
    for (int t = 0; t < 3; ++t)
        add(radio_id(j, t + 1), c.radios[t]);
    add(start_label_id(j), c.start_label);
    add(end_label_id(j), c.end_label);
    add(run_label_id(j), c.run_label);
    add(start_edit_id(j), c.start_edit);
    add(end_edit_id(j), c.end_edit);
    add(run_edit_id(j), c.run_edit);
    add(start_spin_id(j), c.start_spin);
    add(end_spin_id(j), c.end_spin);
    add(run_spin_id(j), c.run_spin);
    // Tags every widget of the column so the constructor's hiding loop can find it.
    for (QWidget* w : {static_cast<QWidget*>(c.check), static_cast<QWidget*>(c.radios[0]),
                       static_cast<QWidget*>(c.radios[1]), static_cast<QWidget*>(c.radios[2]),
                       static_cast<QWidget*>(c.start_label), static_cast<QWidget*>(c.end_label),
                       static_cast<QWidget*>(c.run_label), static_cast<QWidget*>(c.start_edit),
                       static_cast<QWidget*>(c.end_edit), static_cast<QWidget*>(c.run_edit),
                       static_cast<QWidget*>(c.start_spin), static_cast<QWidget*>(c.end_spin),
                       static_cast<QWidget*>(c.run_spin)})
        w->setProperty("column", j);
}

void TestSignalDialog::fill_column(int j)
{
    const TestChannelSetting& s = signals_.settings()[j];
    Column& c = columns_[j];
    // A stored type of 0, or any unknown code, checks the white noise radio. The stored value
    // itself is only rewritten from the radios when apply_column runs.
    const int type = (s.type == kPink || s.type == kSweep) ? s.type : kWhite;
    c.radios[type - 1]->setChecked(true);
    // Start and end fields are enabled only for a sweep; the run time stays enabled for every
    // type.
    set_sweep_controls(j, type == kSweep);
    c.check->setChecked(s.enabled > 0);
    // The spins clamp what they are given and show it in their edits.
    c.start_spin->set_position(s.start);
    c.end_spin->set_position(s.end);
    c.run_spin->set_position(s.run_time);
}

void TestSignalDialog::connect_column(int j)
{
    Column& c = columns_[j];
    // The enabled flag is written at once; apply_column reads the box again anyway.
    connect(c.check, &QCheckBox::toggled, this, [this, j](bool on) { signals_.settings()[j].enabled = on ? 1 : 0; });
    for (int t = 0; t < 3; ++t)
        connect(c.radios[t], &QRadioButton::clicked, this, [this, j, t] { type_chosen(j, t + 1); });
    c.start_spin->on_step = [this, j](int delta) { start_stepped(j, delta); };
    c.end_spin->on_step = [this, j](int delta) { end_stepped(j, delta); };
    c.run_spin->on_step = [this, j](int delta) { run_stepped(j, delta); };
}

void TestSignalDialog::set_sweep_controls(int j, bool enabled)
{
    Column& c = columns_[j];
    for (QWidget* w : {static_cast<QWidget*>(c.start_label), static_cast<QWidget*>(c.start_edit),
                       static_cast<QWidget*>(c.start_spin), static_cast<QWidget*>(c.end_label),
                       static_cast<QWidget*>(c.end_edit), static_cast<QWidget*>(c.end_spin)})
        w->setEnabled(enabled);
}

void TestSignalDialog::type_chosen(int j, int type)
{
    Column& c = columns_[j];
    // Auto-exclusion is off, so the column's other radios are unchecked here by hand.
    for (int t = 0; t < 3; ++t)
        c.radios[t]->setChecked(t == type - 1);
    set_sweep_controls(j, type == kSweep);
    signals_.settings()[j].type = type;
    // Only a sweep triggers an immediate apply, which reads every column and lengthens the run
    // time to the sweep's minimum. Noise types only store the type.
    if (type == kSweep)
        apply();
}

// Keeps start below the end the window shows. With end 1000 and start 999, a +1 step gives 1000,
// which is pulled back to 999. When end shows 20, end - 1 is clamped up to 20, so start can equal
// end.
void TestSignalDialog::start_stepped(int j, int delta)
{
    Column& c = columns_[j];
    // Compared with the end the window shows: the stored one may not be applied yet.
    const int end = c.end_spin->buddy_value();
    int value = c.start_spin->buddy_value() + delta;
    if (value >= end)
        value = end - 1;
    // The stepped value is stored directly; the full apply follows later through the posted
    // message.
    signals_.settings()[j].start = c.start_spin->set_position(value);
    post_apply();
}

// Keeps end above start. With start 500 and end 501, a -1 step gives 500, which is pushed to 501.
// At start 20600, 20601 is clamped back to 20600.
void TestSignalDialog::end_stepped(int j, int delta)
{
    Column& c = columns_[j];
    const int start = c.start_spin->buddy_value();
    int value = c.end_spin->buddy_value() + delta;
    if (start >= value)
        value = start + 1;
    signals_.settings()[j].end = c.end_spin->set_position(value);
    post_apply();
}

void TestSignalDialog::run_stepped(int j, int delta)
{
    Column& c = columns_[j];
    // The run time in seconds is clamped to the same 20..20600 range as the frequencies.
    signals_.settings()[j].run_time = c.run_spin->set_position(c.run_spin->buddy_value() + delta);
    post_apply();
}

void TestSignalDialog::post_apply()
{
    qrt::gui::post(this, kApplyMessage, 0, 0);
}

// Any other message returns false and is left to whatever called this.
bool TestSignalDialog::on_message(unsigned msg, qintptr, qintptr)
{
    if (msg != kApplyMessage)
        return false;
    apply();
    return true;
}

void TestSignalDialog::apply()
{
    // Hidden columns are read as well, so their stored settings keep being clamped and corrected.
    for (int j = 0; j < TestSignals::kChannels; ++j)
        apply_column(j);
}

void TestSignalDialog::apply_column(int j)
{
    TestChannelSetting& s = signals_.settings()[j];
    Column& c = columns_[j];
    s.enabled = c.check->isChecked() ? 1 : 0;
    // With no radio checked, the stored type is left as it was.
    for (int t = 0; t < 3; ++t)
        if (c.radios[t]->isChecked())
            s.type = t + 1;
    // The edits are the source here, so typed text is taken. Each value is clamped by its spin,
    // which also rewrites the edit.
    s.start = c.start_spin->set_position(c.start_edit->text().toInt());
    s.end = c.end_spin->set_position(c.end_edit->text().toInt());
    // An end below start is raised to equal it. For example, start 5000 and end 300 give end 5000.
    // Here end may equal start, unlike when stepping.
    if (s.end < s.start)
        s.end = c.end_spin->set_position(s.start);
    s.run_time = c.run_spin->set_position(c.run_edit->text().toInt());
    // A sweep's run time is raised to its shortest time: 20 to 20600 Hz needs 139 s, so a typed 30
    // becomes 139.
    if (s.type == kSweep) {
        const double shortest = TestSignals::shortest_sweep_time(s.start, s.end);
        if (s.run_time < shortest)
            s.run_time = c.run_spin->set_position(static_cast<int>(shortest));
    }
}

void TestSignalDialog::accept()
{
    // Applying first makes the settings match the edits even when a typed value was never stepped.
    apply();
    QDialog::accept();
}

void TestSignalDialog::keyPressEvent(QKeyEvent* event)
{
    // The OK button is not shown; Enter still applies and closes.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Every other key, such as Escape, gets QDialog's usual handling.
    QDialog::keyPressEvent(event);
}

void TestSignalDialog::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar also applies, so typed values are not lost.
    apply();
    QDialog::closeEvent(event);
}

}  // namespace qrt::gui
