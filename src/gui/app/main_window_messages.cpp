// The main window's message map: device events, channel selection, control changes,
// the link-copy prompt and re-labelling in the current language.
#include "gui/app/main_window.h"
#include "link/link_engine.h"
#include "link/wifi_transport.h"

#include "gui/controls/image_button.h"
#include "gui/controls/row_text.h"
#include "gui/controls/skinned_combo_box.h"
#include "gui/controls/skinned_label.h"
#include "gui/windows/link_copy_prompt.h"
#include "gui/windows/wifi_device_picker.h"
#include "link/slot_space.h"
#include "text/language.h"
#include "text/shared_rows.h"

namespace qrt::gui {

namespace {
// on_select_channel ignores values outside 0..6.
constexpr int kChannels = 7;  // six outputs and the all-channel view
}  // namespace

// Control notifications take the same path as posted messages, the control id serving as the
// message number.
void MainWindow::on_control(int id, int wparam, int lparam)
{
    on_message(static_cast<unsigned>(id), wparam, lparam);
}

// Button and combo ranges first, then the named messages; any other number goes to on_command,
// whose result is returned.
bool MainWindow::on_message(unsigned message, qintptr w, qintptr l)
{
    // Button i arrives as kFirstButton + i.
    if (message >= msg::kFirstButton && message < msg::kFirstButton + kButtonCount) {
        on_button(static_cast<int>(message - msg::kFirstButton));
        return true;
    }
    if (message >= msg::kFirstCombo && message < msg::kFirstCombo + 3) {
        // Only the input-source selector acts; the other two are never shown.
        if (message == msg::kFirstCombo)
            on_input_selected(combos_[0]->selected());
        return true;
    }
    switch (message) {
    case msg::kLink: on_link(static_cast<int>(w), l); return true;
    case msg::kRelabel: relabel(); return true;
    case msg::kSelectChannel: on_select_channel(static_cast<int>(w)); return true;
    case msg::kControlChanged: on_control_changed(static_cast<int>(w), static_cast<int>(l)); return true;
    case msg::kLinkCopyPrompt: on_link_copy_prompt(); return true;
    case msg::kFocusLeaves: on_focus_leaves(static_cast<int>(w), static_cast<int>(l)); return true;
    default: return on_command(static_cast<int>(message));
    }
}

// Each kind is handled first, then re-emitted as link_event so open dialogs such as the mixer
// follow it too.
void MainWindow::on_link(int kind, qintptr value)
{
    switch (kind) {
    case link::linkmsg::kSlotChanged: on_slot_changed(static_cast<int>(value)); break;
    case link::linkmsg::kConnection: on_connection(static_cast<int>(value)); break;
    case link::linkmsg::kWifiChoice: choose_wifi_device(); break;
    default: break;  // table refreshed, refresh done, progress hidden: nothing to redraw here
    }
    emit link_event(kind, value);
}

void MainWindow::on_slot_changed(int slot)
{
    // Ignores slot numbers outside the table.
    if (!link::ParamTable::is_slot(slot))
        return;
    // The input source goes to the selector, not to the embedded windows; a value no entry shows
    // leaves the selector as it is.
    if (slot == link::slot::kInputSource) {
        const int value = link_->state().table.value(slot);
        last_input_value_ = value;
        // Follows the device whenever the shown entry differs, also when a local change
        // was made since the last report.
        const int entry = input_entry_for_value(value);
        if (entry >= 0 && combos_[0]->selected() != entry)
            combos_[0]->set_selected(entry);  // the face shows the selected item
        return;
    }
    // A new active mode redraws the whole shown channel.
    if (slot == link::slot::kActiveMode) {
        if (eq_window_) eq_window_->show_channel(current_channel_);
        return;
    }
    // A slot that no control of the shown channel displays goes to the EQ window as another
    // output's change.
    const RefreshTarget t = refresh_target(slot, current_channel_);
    EmbeddedWindow* window = t.window == RefreshTarget::Window::Eq        ? eq_window_
                             : t.window == RefreshTarget::Window::Channel ? chan_window_
                                                                          : nullptr;
    if (window)
        window->refresh_control(t.control);
    else if (eq_window_)
        eq_window_->channel_slot_changed(slot);
}

void MainWindow::on_connection(int state)
{
    ImageButton* status = buttons_[kStatusButton];
    const bool connected = state == link::linkmsg::kConnected;
    // Button state 2 with the connected text for a connection, state 1 with the disconnected text
    // otherwise.
    status->set_state(connected ? 2 : 1);
    status->set_text(row_text(connected ? text::kConnected : text::kDisconnected));
    title_->set_text(QString::fromUtf8(text::kDeviceModel));
}

void MainWindow::choose_wifi_device()
{
    // Modal; the chosen address is applied only when the transport is the WiFi one and an address
    // was chosen, 0 meaning none.
    WifiDevicePicker chooser(link_->wifi(), this);
    chooser.exec();
    if (auto* wifi = dynamic_cast<link::WifiTransport*>(link_->transport()); wifi && chooser.chosen_address() != 0)
        wifi->set_chosen_device(chooser.chosen_address());
}

void MainWindow::on_select_channel(int value)
{
    // An out-of-range value keeps the old channel but still redraws it.
    if (value >= 0 && value < kChannels)
        current_channel_ = value;
    if (eq_window_)
        eq_window_->show_channel(current_channel_);
}

void MainWindow::notify_slot(int slot)
{
    // Posted as a link slot report, so mirrored slots reach on_slot_changed the way device reports
    // do.
    post(this, msg::kLink, link::linkmsg::kSlotChanged, slot);
}

void MainWindow::on_control_changed(int window, int item)
{
    // Items that write nothing end here; otherwise the window's encoded value, cut to 16 bits, is
    // written and mirrored to linked channels.
    const auto target = item_target(window, item);
    if (!target)
        return;
    // Window 8 is read from the channel window, every other window number from the EQ window.
    ItemSource* source = window == kChannelWindow ? chan_window_ : eq_window_;
    if (!source)
        return;
    const auto value = static_cast<std::uint16_t>(source->item_value(item));
    apply_item(link_->state().table, channel_links(), *target, value, [this](int s) { notify_slot(s); });
}

void MainWindow::on_link_copy_prompt()
{
    // Cancelling turns the link master off and copies nothing. Accepting switches the front, rear
    // and bass links on, leaves the all link as it was, then copies each pair from the side the
    // prompt chose.
    LinkCopyPrompt prompt(0, this);
    if (prompt.exec() != QDialog::Accepted) {
        set_link_master_on(false);
        return;
    }
    set_link_master_on(true);
    ChannelLinks links = channel_links();
    links.front = links.rear = links.bass = true;
    set_channel_links(links);
    copy_linked_pairs(link_->state().table, links, prompt.choice(), [this](int s) { notify_slot(s); });
}

// Tab past the last control of one embedded window goes on to the other one.
void MainWindow::on_focus_leaves(int window, int direction)
{
    // Focus alternates between the two windows; with the other one absent it stays where it is.
    EmbeddedWindow* next = window == kChannelWindow ? eq_window_ : chan_window_;
    if (next)
        next->take_focus(direction);
}

void MainWindow::relabel_status_button()
{
    ImageButton* status = buttons_[kStatusButton];
    // Only text that matches a connection state is replaced by that row in the current language;
    // other text stays.
    const QString shown = status->text().trimmed();
    if (const text::TextRow* row = text::match_connection_state(shown.toStdString()))
        status->set_text(row_text(*row));
}

void MainWindow::fill_input_selector()
{
    SkinnedComboBox* c = combos_[0];
    const int selected = c->selected();
    // Signals stay blocked while the items are replaced, so refilling sends no selection on to
    // on_input_selected.
    const QSignalBlocker quiet(c);  // refilling is not a user's choice
    c->clear();
    // Entry order matches kInputSourceValues: AUX 1, BT 2, high level 3, USB 7.
    c->addItems({QString::fromUtf8(text::kInputAux), QString::fromUtf8(text::kInputBt),
                 row_text(text::kHighLevel), QString::fromUtf8(text::kInputUsb)});
    // Keeps the old entry, or entry 0 when the old one is out of range.
    c->set_selected(selected >= 0 && selected < c->count() ? selected : 0);
}

void MainWindow::relabel()
{
    relabel_status_button();
    // Button i from 4 on takes rows[i - 4]; buttons 0 to 2 get no text here and the status button
    // is relabelled from its shown state.
    const text::TextRow* rows[] = {&text::kMixer, &text::kMemory, &text::kOption,
                                   &text::kTestSet, &text::kStartTest, &text::kStopTest};
    for (int i = 4; i < kButtonCount; ++i)
        buttons_[static_cast<std::size_t>(i)]->set_text(row_text(*rows[i - 4]));
    fill_input_selector();
    if (eq_window_) eq_window_->relabel();
    if (chan_window_) chan_window_->relabel();
}

void MainWindow::on_input_selected(int entry)
{
    // Entry 3 writes 7 into the input-source slot; entries outside 0..3 write nothing.
    if (entry < 0 || entry >= 4)
        return;
    link_->state().table.write_value(link::slot::kInputSource, static_cast<std::uint16_t>(kInputSourceValues[entry]));
}

}  // namespace qrt::gui
