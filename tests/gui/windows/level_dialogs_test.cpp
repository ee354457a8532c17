// Input volume and noise gate windows: what they show on opening and what slider moves write.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

#include "gui/windows/input_volume_dialog.h"
#include "gui/windows/noise_gate_dialog.h"
#include "link/device_state.h"
#include "text/text_row.h"

namespace qrt::gui {

namespace {

// Builds input volume and noise gate windows over a freshly initialised device state whose pending
// marks are cleared, so a pending slot after an action shows that the window wrote it. Input
// levels are set in all slots of an input at once. Each case creates its window over the same
// table, shows it, drives it with keys or a real mouse drag, and checks slider positions, label
// texts, slot values and pending marks. The language is forced to English so label texts can be
// compared, and TearDown restores it.
class ToolWindowVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        state_ = std::make_unique<qrt::link::DeviceState>();
        state_->initialise();
        state_->table.clear_pending_marks();
        saved_language_ = qrt::text::language_index();
        qrt::text::set_language_index(qrt::text::kEnglish);
    }
    void TearDown() override { qrt::text::set_language_index(saved_language_); }

    qrt::link::ParamTable& table() { return state_->table; }
    // A slot counts as written when its pending counter is above zero.
    bool pending(int slot) { return table()[slot].pending.load() > 0; }
    void set_level(int first_slot, std::uint16_t value)
    {
        // Stores the same raw value in every slot of one input, starting at first_slot.
        for (int k = 0; k < InputVolumeDialog::kSlotsPerInput; ++k)
            table()[first_slot + k].value.store(value);
    }

    std::unique_ptr<qrt::link::DeviceState> state_;
    int saved_language_ = 0;
};

// Drags the slider's handle to the far end of its groove with real mouse events.
void drag_to_end(QSlider* slider)
{
    // The option is filled from the slider's current state so that the style reports where the
    // handle is drawn now.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle =
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QPoint from = handle.center();
    // The target is 40 pixels beyond the slider's right edge, on the handle's row, so the handle
    // is pushed to the maximum.
    const QPoint to(slider->width() + 40, from.y());
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    // The move carries LeftButton as held, so the slider treats it as part of the drag started by
    // the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), slider->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

}  // namespace

TEST_F(ToolWindowVolume, OpeningShowsLevelsAndWritesValidOnesBack)
{
    struct Case {
        std::uint16_t slot_value;
        int position;
        bool written;  // a level the slider cannot show is not written back on opening
    };
    // A stored value of 500 + p is shown as position p, e.g. 537 is 37. 1150 and 20 are cases the
    // test treats as levels the slider cannot show: the expected positions are 100 and 20, and
    // nothing is written back.
    const Case cases[] = {{537, 37, true}, {500, 0, true}, {600, 100, true}, {1150, 100, false}, {20, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot_value);
        table().clear_pending_marks();
        set_level(InputVolumeDialog::kUsbFirstSlot, c.slot_value);
        set_level(InputVolumeDialog::kBtFirstSlot, c.slot_value);
        // In the first case one of the six USB slots holds 512. The window still shows 37 and then
        // writes 537 to all six, including that one.
        table()[InputVolumeDialog::kUsbFirstSlot + 3].value.store(c.slot_value == 537 ? 512 : c.slot_value);
        InputVolumeDialog window(table());
        // Checked before show, where the label is expected to hold the bare position.
        EXPECT_EQ(window.label(InputVolumeDialog::kUsbLabel)->text(), QString("USB_VOL:%1").arg(c.position));
        window.show();
        EXPECT_EQ(window.slider(InputVolumeDialog::kUsbSlider)->value(), c.position);
        EXPECT_EQ(window.slider(InputVolumeDialog::kBtSlider)->value(), c.position);
        // The optical slider and label are hidden, and its slots are never marked pending.
        EXPECT_FALSE(window.slider(InputVolumeDialog::kOpticalSlider)->isVisible());
        EXPECT_FALSE(window.label(InputVolumeDialog::kOpticalLabel)->isVisible());
        // The Bt label pads the position to three places, e.g. "BT_VOL: 37".
        EXPECT_EQ(window.label(InputVolumeDialog::kBtLabel)->text(), QString::asprintf("BT_VOL:%3d", c.position));
        for (int first : {InputVolumeDialog::kUsbFirstSlot, InputVolumeDialog::kBtFirstSlot})
            for (int k = 0; k < InputVolumeDialog::kSlotsPerInput; ++k) {
                EXPECT_EQ(pending(first + k), c.written) << first + k;
                if (c.written) {
                    EXPECT_EQ(table().value(first + k), 500 + c.position) << first + k;
                }
            }
        for (int k = 0; k < InputVolumeDialog::kSlotsPerInput; ++k)
            EXPECT_FALSE(pending(InputVolumeDialog::kOpticalFirstSlot + k));
    }
}

TEST_F(ToolWindowVolume, SliderMovesWriteAllSixSlotsOfTheirInput)
{
    struct Case {
        int slider;
        int first_slot;
        Qt::Key key;
        int position;
        const char* label;
    };
    // Both inputs start at 37 (537).
    const Case cases[] = {
        {InputVolumeDialog::kUsbSlider, InputVolumeDialog::kUsbFirstSlot, Qt::Key_End, 100, "USB_VOL:100"},
        {InputVolumeDialog::kUsbSlider, InputVolumeDialog::kUsbFirstSlot, Qt::Key_Right, 38, "USB_VOL: 38"},
        {InputVolumeDialog::kBtSlider, InputVolumeDialog::kBtFirstSlot, Qt::Key_Home, 0, "BT_VOL:  0"},
        {InputVolumeDialog::kBtSlider, InputVolumeDialog::kBtFirstSlot, Qt::Key_PageUp, 47, "BT_VOL: 47"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        set_level(InputVolumeDialog::kUsbFirstSlot, 537);
        set_level(InputVolumeDialog::kBtFirstSlot, 537);
        InputVolumeDialog window(table());
        window.show();
        // Marks are cleared after opening, so only the key press counts.
        table().clear_pending_marks();
        // From 37: End goes to 100, Right to 38, Home to 0, and PageUp to 47.
        QTest::keyClick(window.slider(c.slider), c.key);
        const int other = c.first_slot == InputVolumeDialog::kUsbFirstSlot ? InputVolumeDialog::kBtFirstSlot : InputVolumeDialog::kUsbFirstSlot;
        for (int k = 0; k < InputVolumeDialog::kSlotsPerInput; ++k) {
            EXPECT_EQ(table().value(c.first_slot + k), 500 + c.position);
            EXPECT_TRUE(pending(c.first_slot + k));
            // Only the moved input's slots are written; the other input and the optical ones stay
            // untouched.
            EXPECT_FALSE(pending(other + k));
            EXPECT_FALSE(pending(InputVolumeDialog::kOpticalFirstSlot + k));
        }
        // Each label is the control just after its slider, and after a move the number is padded
        // to three places.
        EXPECT_EQ(window.label(c.slider + 1)->text(), QString::fromUtf8(c.label));
    }
}

TEST_F(ToolWindowVolume, DraggingUsbSliderToTheEndWritesSixHundred)
{
    set_level(InputVolumeDialog::kUsbFirstSlot, 537);
    InputVolumeDialog window(table());
    window.show();
    table().clear_pending_marks();
    drag_to_end(window.slider(InputVolumeDialog::kUsbSlider));
    // Checks the USB slots 1908 to 1913 by number: each should hold 600 (position 100) and be
    // pending.
    for (int slot = 1908; slot <= 1913; ++slot) {
        EXPECT_EQ(table().value(slot), 600);
        EXPECT_TRUE(pending(slot));
    }
    EXPECT_EQ(window.label(InputVolumeDialog::kUsbLabel)->text(), "USB_VOL:100");
}

TEST_F(ToolWindowVolume, NoiseGateOpensAtFirstCodeAtLeastTheSlotAndWritesNothing)
{
    struct Case {
        std::uint16_t slot_value;
        int position;
    };
    // Above the last code (103) the slider keeps its starting position.
    const Case cases[] = {{0, 0}, {5, 5}, {11, 11}, {12, 12}, {13, 12}, {15, 14}, {30, 18}, {103, 20}, {104, 0},
                          {65535, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot_value);
        table()[NoiseGateDialog::kThresholdSlot].value.store(c.slot_value);
        table().clear_pending_marks();
        NoiseGateDialog window(table());
        window.show();
        EXPECT_EQ(window.slider()->value(), c.position);
        EXPECT_EQ(window.label()->text(), QString("Noise Gate:%1").arg(c.position));
        // Opening never writes the threshold: the slot keeps its value and stays unmarked, even
        // when the slider shows a different position.
        EXPECT_FALSE(pending(NoiseGateDialog::kThresholdSlot));
        EXPECT_EQ(table().value(NoiseGateDialog::kThresholdSlot), c.slot_value);
    }
}

TEST_F(ToolWindowVolume, NoiseGateMovesWriteTheCodeOfThePosition)
{
    struct Case {
        Qt::Key key;
        std::uint16_t code;
        const char* label;
    };
    // From a slot value of 12 (position 12).
    const Case cases[] = {{Qt::Key_End, 103, "Noise Gate: 20"},
                          {Qt::Key_Right, 14, "Noise Gate: 13"},
                          {Qt::Key_Left, 11, "Noise Gate: 11"},
                          {Qt::Key_Home, 0, "Noise Gate:  0"},
                          {Qt::Key_PageUp, 103, "Noise Gate: 20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        table()[NoiseGateDialog::kThresholdSlot].value.store(12);
        NoiseGateDialog window(table());
        window.show();
        QTest::keyClick(window.slider(), c.key);
        EXPECT_EQ(table().value(NoiseGateDialog::kThresholdSlot), c.code);
        EXPECT_TRUE(pending(NoiseGateDialog::kThresholdSlot));
        // After a move the label pads the position to three places.
        EXPECT_EQ(window.label()->text(), QString::fromUtf8(c.label));
    }
}

TEST_F(ToolWindowVolume, TitlesAndLabelsFollowTheLanguage)
{
    struct Case {
        int language;
        const char* gate_title;
        const char* usb_label;
    };
    // Language numbers 0, 1 and 2 each map to their own title and USB label prefix. Setting the
    // language inside the loop is safe because TearDown restores the saved one.
    const Case cases[] = {{0, "噪声门", "USB音量:"}, {1, "噪聲門", "USB音量:"}, {2, "Noise Gate", "USB_VOL:"}};
    table()[NoiseGateDialog::kThresholdSlot].value.store(5);
    set_level(InputVolumeDialog::kUsbFirstSlot, 505);
    for (const Case& c : cases) {
        qrt::text::set_language_index(c.language);
        NoiseGateDialog gate(table());
        EXPECT_EQ(gate.windowTitle(), QString::fromUtf8(c.gate_title));
        // The gate label is the title followed by ":" and the position, 5 here for slot value 5.
        EXPECT_EQ(gate.label()->text(), QString::fromUtf8(c.gate_title) + ":5");
        InputVolumeDialog volume(table());
        // 505 is position 5, and the USB label is checked before show, without padding.
        EXPECT_EQ(volume.label(InputVolumeDialog::kUsbLabel)->text(), QString::fromUtf8(c.usb_label) + "5");
    }
}

}  // namespace qrt::gui
