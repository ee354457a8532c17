// What each of the channel window's controls does: levels and faders, polarity and mutes,
// the output selection and the link groups, the delay unit, the delay diagram, the speaker
// position menu and the keyboard order.
#include "gui/windows/channel_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <functional>

#include "dsp/cabin_delays.h"
#include "dsp/encodings.h"
#include "gui/app/window_messages.h"
#include "gui/controls/delay_diagram.h"
#include "gui/controls/fader.h"
#include "gui/controls/focus_keys.h"
#include "gui/controls/image_button.h"
#include "gui/controls/row_text.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/value_edit.h"
#include "gui/controls/value_format.h"
#include "link/item_codes.h"

namespace qrt::gui {

namespace {

namespace ci = link::channel_item;

// Keyboard order: 0 the master edit, 1..6 the level edits, 7..12 the delay edits.
constexpr int kFocusLast = 12;
// The output each link group reports as the selection: front, rear, bass.
constexpr int kFrontFirst = 0;
constexpr int kRearFirst = 2;
constexpr int kBassFirst = 4;

bool on(const ImageButton* b) { return b->state() == 2; }

}  // namespace

void ChannelWindow::on_control(int id, int wparam, int lparam)
{
    (void)wparam;
    auto in = [id](int first, int n) { return id >= first && id < first + n ? id - first : -1; };
    if (int k = in(kSelectButton, kOutputs); k >= 0) return select_output(k);
    if (int k = in(kPositionButton, kOutputs); k >= 0) return open_position_menu(k);
    if (int k = in(kPolarityButton, kOutputs); k >= 0) {
        refresh_caption(kCaptionPolarity + k);
        return send_item(ci::kOutputPolarity + k);
    }
    if (int k = in(kMuteButton, kOutputs); k >= 0) return send_item(ci::kOutputMute + k);
    if (int k = in(kLevelEdit, kOutputs); k >= 0) return on_level_edit(k);
    if (int k = in(kLevelFader, kOutputs); k >= 0) return on_level_fader(k, lparam);
    if (int k = in(kDelayEdit, kOutputs); k >= 0) {
        if (k < dsp::kCornerOutputs)
            diagram_follows_delays();
        return send_item(ci::kOutputDelay + k);
    }
    if (int j = in(kFunctionButton, kFunctionCount); j >= 0) return on_function(j);
    switch (id) {
    case kMasterFader: return on_master_fader(lparam);
    case kMasterEdit: return on_master_edit();
    case kUnitCombo: return set_unit(unit_combo_->selected());
    case kDiagram: return on_diagram_moved();
    default: return;
    }
}

bool ChannelWindow::on_message(unsigned message, qintptr, qintptr)
{
    const int k = static_cast<int>(message) - kSelectButton;
    if (k < 0 || k >= kOutputs)
        return false;
    select_output(k);
    return true;
}

void ChannelWindow::on_level_edit(int k)
{
    const Strip& s = strip(k);
    s.level_fader->set_value(s.level_edit->position() * s.level_fader->scale());
    s.level_fader->repaint();
    send_item(ci::kOutputLevel + k);
}

void ChannelWindow::on_level_fader(int k, int value)
{
    const Strip& s = strip(k);
    s.level_edit->set_value(static_cast<double>(value) / s.level_fader->scale());
    send_item(ci::kOutputLevel + k);
}

void ChannelWindow::on_master_edit()
{
    master_fader_->set_value(master_edit_->position() * master_fader_->scale());
    master_fader_->repaint();
    send_item(ci::kMasterLevel);
}

void ChannelWindow::on_master_fader(int value)
{
    master_edit_->set_value(static_cast<double>(value) / master_fader_->scale());
    send_item(ci::kMasterLevel);
}

// The button has already switched when its notification arrives.
void ChannelWindow::on_function(int j)
{
    switch (j) {
    case kFrontLink:
    case kRearLink:
    case kAllLink:
    case kBassLink: return on_link_button(j);
    case kSurround: return send_item(ci::kSurround);
    case kBassBoost: return send_item(ci::kBassBoost);
    case kMilliseconds: return set_unit(kUnitMilliseconds);
    case kCentimetres: return set_unit(kUnitCentimetres);
    case kInches: return set_unit(kUnitInches);
    case kDiagramMode: return set_diagram_mode(!diagram_mode_);
    case kLinkMaster: return on_link_master();
    case kReset: return reset_delays();
    case kMasterMute: return send_item(ci::kMasterMute);
    default: return;  // the option button has no action of its own
    }
}

// A link switched on asks the main window which side to copy; either way the selection
// moves to the group's first output.
void ChannelWindow::on_link_button(int j)
{
    if (on(function_button(j)) && main_window_)
        send(main_window_, msg::kLinkCopyPrompt, kChannelWindow, j);
    const int first = j == kRearLink ? kRearFirst : j == kBassLink ? kBassFirst : kFrontFirst;
    post(this, static_cast<unsigned>(kSelectButton + first), 0, 0);
}

void ChannelWindow::on_link_master()
{
    if (on(function_button(kLinkMaster))) {
        if (main_window_)
            send(main_window_, msg::kLinkCopyPrompt, kChannelWindow, kLinkMaster);
    } else {
        for (int j : {kFrontLink, kRearLink, kBassLink})
            function_button(j)->set_state(1);
    }
    post(this, static_cast<unsigned>(kSelectButton + kFrontFirst), 0, 0);
}

// Selecting an output of a linked group selects the whole group; the main window's EQ
// window then shows the group's first output.
void ChannelWindow::select_output(int k)
{
    int first = k;
    int last = k;
    if ((on(function_button(kAllLink)) && k < 4) || (on(function_button(kFrontLink)) && k <= 1)) {
        first = kFrontFirst;
        last = on(function_button(kAllLink)) ? 3 : 1;
    } else if (on(function_button(kRearLink)) && (k == 2 || k == 3)) {
        first = kRearFirst;
        last = 3;
    } else if (on(function_button(kBassLink)) && k >= 4) {
        first = kBassFirst;
        last = 5;
    }
    highlight(first, last);
    // The output in both parameters: the main window reads the first, as it posts itself.
    if (main_window_)
        post(main_window_, msg::kSelectChannel, first, first);
}

void ChannelWindow::highlight(int first, int last)
{
    for (int k = 0; k < kOutputs; ++k) {
        const int state = k >= first && k <= last ? 2 : 1;
        strip(k).select->set_state(state);
        strip(k).mirror->set_state(state);
    }
}

std::array<bool, ChannelWindow::kOutputs> ChannelWindow::selected_outputs() const
{
    std::array<bool, kOutputs> out{};
    for (int k = 0; k < kOutputs; ++k)
        out[static_cast<std::size_t>(k)] = on(strip(k).select);
    return out;
}

ChannelLinks ChannelWindow::links() const
{
    if (!master_edit_)
        return {};
    return {on(function_button(kFrontLink)), on(function_button(kRearLink)), on(function_button(kAllLink)),
            on(function_button(kBassLink))};
}

void ChannelWindow::set_links(const ChannelLinks& links)
{
    if (!master_edit_)
        return;
    function_button(kFrontLink)->set_state(links.front ? 2 : 1);
    function_button(kRearLink)->set_state(links.rear ? 2 : 1);
    function_button(kAllLink)->set_state(links.all ? 2 : 1);
    function_button(kBassLink)->set_state(links.bass ? 2 : 1);
}

bool ChannelWindow::link_master_on() const { return master_edit_ && on(function_button(kLinkMaster)); }

void ChannelWindow::set_link_master_on(bool on)
{
    if (master_edit_)
        function_button(kLinkMaster)->set_state(on ? 2 : 1);
}

// The stored sample counts stay; only what the edits show changes.
void ChannelWindow::set_unit(int unit)
{
    if (unit < kUnitMilliseconds || unit > kUnitInches)
        return;
    unit_ = unit;
    for (int u = 0; u < 3; ++u)
        function_button(kMilliseconds + u)->set_state(u == unit ? 2 : 1);
    if (unit_combo_->selected() != unit)
        unit_combo_->set_selected(unit);
    const int mode = unit == kUnitMilliseconds ? kModeDelayMs : unit == kUnitCentimetres ? kModeDelayCm : kModeDelayInch;
    for (const Strip& s : strips_) {
        s.delay->set_mode(mode);
        s.delay->repaint();
    }
}

// In the diagram the four main outputs' delays follow the listening point: their edits take
// no typing and are skipped by the keyboard; Reset appears where the mirror row was.
void ChannelWindow::set_diagram_mode(bool enter)
{
    diagram_mode_ = enter;
    for (int k = 0; k < kOutputs; ++k) {
        strip(k).mirror->setVisible(!enter);
        if (k < dsp::kCornerOutputs) {
            ValueEdit* e = strip(k).delay;
            if (enter && e->line_edit()->hasFocus())
                e->line_edit()->clearFocus();
            e->line_edit()->hide();
            e->setEnabled(!enter);
        }
    }
    function_button(kReset)->setVisible(enter);
    function_button(kDiagramMode)->set_state(enter ? 2 : 1);
    if (enter) {
        // The point starts where the outputs' present delays put the listener.
        diagram_follows_delays();
        diagram_->set_listener(dsp::listener_for_delays(corner_delays()));
    }
    diagram_->setVisible(enter);
    refresh_caption(kCaptionDiagramMode);
    update();
}

// One step of a drag: the four delays as typed milliseconds, each edit shown and reported.
void ChannelWindow::on_diagram_moved()
{
    const auto ms = dsp::corner_delays_ms(diagram_->listener());
    const ValueFormat typed_ms{kModeDelayMs, 0, dsp::kMaxDelaySamples, 1, {}};
    for (int k = 0; k < dsp::kCornerOutputs; ++k) {
        show_delay(k, parse_number(ms[static_cast<std::size_t>(k)], typed_ms));
        send_item(ci::kOutputDelay + k);
    }
    diagram_follows_delays();
}

void ChannelWindow::reset_delays()
{
    if (!diagram_mode_)
        return;
    for (int k = 0; k < kOutputs; ++k) {
        show_delay(k, 0);
        send_item(ci::kOutputDelay + k);
    }
    diagram_->set_listener({dsp::kCabinWidth / 2, dsp::kCabinLength / 2});
    diagram_follows_delays();
}

// The menu lists every position; the output's own carries the check mark, and positions that
// another output holds (or that overlap one it holds) are greyed.
void ChannelWindow::open_position_menu(int k)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("position_menu"));
    const std::function<void(QMenu*, const std::vector<SpeakerPositions::MenuEntry>&)> fill =
        [&](QMenu* m, const std::vector<SpeakerPositions::MenuEntry>& entries) {
            for (const auto& e : entries) {
                if (e.code < 0) {
                    fill(m->addMenu(row_text(*e.label)), e.children);
                    continue;
                }
                QAction* a = m->addAction(row_text(*e.label));
                a->setData(kPositionCommand + e.code);
                if (positions_.code(k) == e.code) {
                    a->setCheckable(true);
                    a->setChecked(true);
                }
                a->setEnabled(positions_.available(k, e.code));
            }
        };
    fill(&menu, SpeakerPositions::menu());
    ImageButton* b = strip(k).position;
    open_menu_ = &menu;
    QAction* chosen = menu.exec(b->mapToGlobal(QPoint(0, b->height())));
    open_menu_ = nullptr;
    if (chosen)
        assign_position(k, chosen->data().toInt() - kPositionCommand);
}

void ChannelWindow::assign_position(int k, int code)
{
    if (!positions_.assign(k, code))
        return;
    positions_.save();
    refresh_caption(kCaptionPosition + k);
    send_item(ci::kSpeakerPosition + k);
}

ValueEdit* ChannelWindow::focus_edit(int index) const
{
    if (index == 0)
        return master_edit_;
    if (index >= 1 && index <= kOutputs)
        return strip(index - 1).level_edit;
    if (index > kOutputs && index <= kFocusLast)
        return strip(index - 1 - kOutputs).delay;
    return nullptr;
}

bool ChannelWindow::focusable(int index) const
{
    const ValueEdit* e = focus_edit(index);
    return e && e->isEnabled() && !e->isHidden();
}

void ChannelWindow::focus_at(int index)
{
    ValueEdit* e = focus_edit(index);
    focus_index_ = index;
    e->line_edit()->setText(e->display_text());
    e->line_edit()->show();
    e->line_edit()->setFocus(Qt::TabFocusReason);
    e->line_edit()->selectAll();
}

// One step forward or back from the focus index; past either end the focus leaves the window
// (the main window hands it to the EQ window) and the index wraps.
bool ChannelWindow::step_focus(int step)
{
    for (int i = focus_index_ + step; i >= 0 && i <= kFocusLast; i += step) {
        if (focusable(i)) {
            focus_at(i);
            return true;
        }
    }
    focus_index_ = step > 0 ? 0 : kFocusLast;
    if (QWidget* f = focusWidget())
        f->clearFocus();
    if (main_window_)
        post(main_window_, msg::kFocusLeaves, kChannelWindow, step);
    return true;
}

void ChannelWindow::take_focus(int direction)
{
    const int step = direction > 0 ? 1 : -1;
    for (int i = step > 0 ? 0 : kFocusLast; i >= 0 && i <= kFocusLast; i += step)
        if (focusable(i))
            return focus_at(i);
}

bool ChannelWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        // The focus index follows whatever edit the user focused.
        for (int i = 0; i <= kFocusLast; ++i)
            if (focus_edit(i)->line_edit() == watched)
                focus_index_ = i;
    }
    if (e->type() == QEvent::KeyPress)
        if (const int step = focus_step(*static_cast<QKeyEvent*>(e)))
            return step_focus(step);
    return QWidget::eventFilter(watched, e);
}

}  // namespace qrt::gui
