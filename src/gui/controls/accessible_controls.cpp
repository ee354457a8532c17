// The accessibility interfaces of the image button, fader, value edit, label and delay
// diagram, and the factory that hands them to Qt.
#include "gui/controls/accessible_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

#include "gui/controls/delay_diagram.h"
#include "gui/controls/fader.h"
#include "gui/controls/row_text.h"
#include "gui/controls/image_button.h"
#include "gui/controls/skinned_label.h"
#include "gui/controls/value_edit.h"
#include "text/window_rows.h"

namespace qrt::gui {

namespace {

// The window's name for the control, else the text it shows.
QString name_or(const QWidget* w, const QString& shown)
{
    // An accessible name set on the widget always wins. Otherwise the trimmed shown text is used,
    // so callers that pass {} report an empty name when the window gave none.
    const QString name = w->accessibleName();
    return name.isEmpty() ? shown.trimmed() : name;
}

// A push button or, in states 1 and 2, a toggle button that is checked in state 2.
class AccessibleImageButton : public QAccessibleWidget {
public:
    explicit AccessibleImageButton(ImageButton* b) : QAccessibleWidget(b, QAccessible::Button) {}

    ImageButton* button() const { return static_cast<ImageButton*>(widget()); }
    // Any nonzero state counts as a toggle, so the role's checkable flag and the single offered
    // action switch together with the button's state.
    bool toggle() const { return button()->state() != 0; }

    QString text(QAccessible::Text t) const override
    {
        // When the window names the button, the caption is still exposed as the Value. Without a
        // window name, the caption is already the Name and no Value is added.
        if (t == QAccessible::Name)
            return name_or(button(), button()->text());
        // A button named by its window shows a value as its caption (a position, a polarity).
        if (t == QAccessible::Value && !button()->accessibleName().isEmpty())
            return button()->text().trimmed();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        // Both flags are recomputed from the button's state on every query;
        // announce_checked_change only tells assistive technology to read them again.
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = toggle();
        s.checked = button()->state() == 2;
        return s;
    }
    QStringList actionNames() const override
    {
        // Only one action is listed, but doAction accepts either name, so a client holding the
        // other name from before a state change still clicks.
        return {toggle() ? toggleAction() : pressAction()};
    }
    void doAction(const QString& action) override
    {
        // Any other action name is ignored.
        if (action == pressAction() || action == toggleAction())
            button()->click();
    }
    // An empty list: no key bindings are reported for any action.
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A slider whose value is the fader's number in the units it stands for (value / scale).
class AccessibleFader : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleFader(Fader* f) : QAccessibleWidget(f, QAccessible::Slider) {}

    Fader* fader() const { return static_cast<Fader*>(widget()); }
    // At least 1, so the divisions below never divide by zero or by a negative scale; with scale
    // 100, a raw value of 1250 reads as 12.5.
    double scale() const { return std::max(1, fader()->scale()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return name_or(fader(), {});
        if (t == QAccessible::Value)
            return QString::number(fader()->value() / scale());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return fader()->value() / scale(); }
    void setCurrentValue(const QVariant& value) override
    {
        // The inverse of currentValue, rounded to the nearest raw unit: 12.504 with scale 100
        // gives 1250.4, which becomes 1250.
        fader()->set_user_value(static_cast<int>(std::lround(value.toDouble() * scale())));
    }
    QVariant maximumValue() const override { return fader()->maximum() / scale(); }
    QVariant minimumValue() const override { return fader()->minimum() / scale(); }
    // One raw unit in displayed units, for example 0.01 when the scale is 100.
    QVariant minimumStepSize() const override { return 1.0 / scale(); }

    QStringList actionNames() const override
    {
        // The increase and decrease actions come first, followed by whatever the base widget
        // offers.
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        // Each step moves by one of the fader's own steps; any other name falls through to the
        // base class.
        if (action == increaseAction())
            fader()->step(1);
        else if (action == decreaseAction())
            fader()->step(-1);
        else
            QAccessibleWidget::doAction(action);
    }
};

// The first number in a shown text ("12.50", "-3.0dB"); 0 for texts without one ("OFF").
double shown_number(const QString& text)
{
    // Compiled once and shared by all calls. The first match wins: "-3.0dB" gives -3.0, "12.50"
    // gives 12.5, and "OFF" gives 0. The minus sign is the only sign recognised.
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured().toDouble() : 0.0;
}

// A spin box whose value is the number the edit shows; setting it, or its text, is typing it.
class AccessibleValueEdit : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleValueEdit(ValueEdit* e) : QAccessibleWidget(e, QAccessible::SpinBox) {}

    ValueEdit* edit() const { return static_cast<ValueEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // All three flags follow isEnabled, so a disabled edit reports itself as read-only and not
        // focusable.
        s.focusable = edit()->isEnabled();
        s.editable = edit()->isEnabled();
        s.readOnly = !edit()->isEnabled();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return name_or(edit(), {});
        if (t == QAccessible::Value)
            return edit()->display_text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        // Only the Value text can be set, and it goes through the same entry path as typed text;
        // setting any other text kind does nothing.
        if (t == QAccessible::Value)
            edit()->enter_text(text);
    }
    // The value is parsed back from the displayed text, so it is in whatever units the current
    // display mode shows, and it reads 0 while the display has no number.
    QVariant currentValue() const override { return shown_number(edit()->display_text()); }
    // The value is entered as text: 12.5 becomes "12.5", which is then handled as if the user had
    // typed it.
    void setCurrentValue(const QVariant& value) override { edit()->enter_text(QString::number(value.toDouble())); }
    QVariant maximumValue() const override
    {
        // The larger of f.min and f.max is used, so a format with reversed ends still yields an
        // end position; that position is formatted and reparsed so the bound is in the displayed
        // units.
        const ValueFormat& f = edit()->value_format();
        return shown_number(format_position(std::max(f.min, f.max), f));
    }
    QVariant minimumValue() const override
    {
        const ValueFormat& f = edit()->value_format();
        return shown_number(format_position(std::min(f.min, f.max), f));
    }
    QVariant minimumStepSize() const override { return 0.0; }  // steps follow the display mode

    QStringList actionNames() const override
    {
        // A disabled edit offers no actions.
        if (!edit()->isEnabled())
            return {};
        return {increaseAction(), decreaseAction(), setFocusAction()};
    }
    void doAction(const QString& action) override
    {
        if (action == increaseAction())
            edit()->step(1);
        else if (action == decreaseAction())
            edit()->step(-1);
        else if (action == setFocusAction())
            edit()->line_edit()->setFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

class AccessibleLabel : public QAccessibleWidget {
public:
    // A static text item named by the window, or else by the label's own text.
    explicit AccessibleLabel(SkinnedLabel* l) : QAccessibleWidget(l, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return name_or(widget(), static_cast<SkinnedLabel*>(widget())->text());
        return QAccessibleWidget::text(t);
    }
};

// The four moves of the listening point an action makes, by one arrow key's step.
struct DiagramMove {
    // The fixed action name matched in doAction; its localised name comes from row.
    const char* action;
    const text::TextRow* row;
    // The signs of the move, multiplied by DelayDiagram::kKeyStep: across moves along x, and along
    // moves along y.
    int across, along;
};
const std::array<DiagramMove, 4>& diagram_moves()
{
    // Built once, on the first call. Forward is -1 along because cabin y grows downward on screen,
    // so moving forward lowers y, just as the Up arrow key does.
    static const std::array<DiagramMove, 4> moves{{{"Move left", &text::channel_window::kMoveLeft, -1, 0},
                                                   {"Move right", &text::channel_window::kMoveRight, 1, 0},
                                                   {"Move forward", &text::channel_window::kMoveForward, 0, -1},
                                                   {"Move back", &text::channel_window::kMoveBack, 0, 1}}};
    return moves;
}

// The listening point: its place in metres from the front-left corner, moved by four actions.
class AccessibleDelayDiagram : public QAccessibleWidget {
public:
    explicit AccessibleDelayDiagram(DelayDiagram* d) : QAccessibleWidget(d, QAccessible::Graphic) {}

    DelayDiagram* diagram() const { return static_cast<DelayDiagram*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return name_or(diagram(), {});
        // Value and Description carry the same text, with two decimals and x first, for example
        // "0.75 m, 1.20 m".
        if (t == QAccessible::Value || t == QAccessible::Description) {
            const dsp::CabinPoint p = diagram()->listener();
            return QString::asprintf("%.2f m, %.2f m", p.x, p.y);
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Always reported as focusable, whatever the widget's current focus state.
        s.focusable = true;
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        for (const DiagramMove& m : diagram_moves())
            names << QLatin1String(m.action);
        // The four moves followed by the focus action, in the order of diagram_moves.
        return names << setFocusAction();
    }
    QString localizedActionName(const QString& action) const override
    {
        // Localised names come from each move's text row; any other action gets the base class's
        // name.
        for (const DiagramMove& m : diagram_moves())
            if (action == QLatin1String(m.action))
                return row_text(*m.row);
        return QAccessibleWidget::localizedActionName(action);
    }
    void doAction(const QString& action) override
    {
        // The first move whose name matches shifts the point by one key step, for example "Move
        // left" gives (-0.05, 0). move_listener then limits the point to the cabin and notifies
        // the window.
        for (const DiagramMove& m : diagram_moves())
            if (action == QLatin1String(m.action))
                return diagram()->move_listener(m.across * DelayDiagram::kKeyStep, m.along * DelayDiagram::kKeyStep);
        if (action == setFocusAction())
            diagram()->setFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* control_factory(const QString& class_name, QObject* object)
{
    // qobject_cast alone would also accept subclasses; the class-name comparison limits each
    // interface to objects whose exact class is one of these five. Returning nullptr leaves any
    // other object to Qt's remaining factories and its built-in interfaces.
    if (auto* b = qobject_cast<ImageButton*>(object); b && class_name == QLatin1String(b->metaObject()->className()))
        return new AccessibleImageButton(b);
    if (auto* f = qobject_cast<Fader*>(object); f && class_name == QLatin1String(f->metaObject()->className()))
        return new AccessibleFader(f);
    if (auto* e = qobject_cast<ValueEdit*>(object); e && class_name == QLatin1String(e->metaObject()->className()))
        return new AccessibleValueEdit(e);
    if (auto* l = qobject_cast<SkinnedLabel*>(object); l && class_name == QLatin1String(l->metaObject()->className()))
        return new AccessibleLabel(l);
    if (auto* d = qobject_cast<DelayDiagram*>(object); d && class_name == QLatin1String(d->metaObject()->className()))
        return new AccessibleDelayDiagram(d);
    return nullptr;
}

}  // namespace

void install_accessible_controls()
{
    // A function-local static runs its initialiser once, even with concurrent callers, so repeated
    // calls from every control constructor register the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(control_factory);
        return true;
    }();
    (void)installed;
}

void announce_value_change(QObject* control, const QVariant& value)
{
    // Nothing is built or sent while no assistive technology is active.
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent e(control, value);
    QAccessible::updateAccessibility(&e);
}

void announce_checked_change(QObject* control)
{
    if (!QAccessible::isActive())
        return;
    // Only the checked bit is set, which marks that the checked state changed, not what it is now;
    // clients read the new value from state().
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent e(control, changed);
    QAccessible::updateAccessibility(&e);
}

void announce_name_change(QObject* control)
{
    if (!QAccessible::isActive())
        return;
    // Clients re-read the Name text after this event.
    QAccessibleEvent e(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&e);
}

}  // namespace qrt::gui
