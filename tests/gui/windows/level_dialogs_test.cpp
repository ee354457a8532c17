// Input volume and noise gate windows: what they show on opening and what slider moves write.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

#include "app/noise_gate.h"
#include "app/win_in_vol.h"
#include "link/device_state.h"
#include "text/text_row.h"

namespace {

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
    bool pending(int slot) { return table()[slot].pending.load() > 0; }
    void set_level(int first_slot, std::uint16_t value)
    {
        for (int k = 0; k < CWin_InVOL::kSlotsPerInput; ++k)
            table()[first_slot + k].value.store(value);
    }

    std::unique_ptr<qrt::link::DeviceState> state_;
    int saved_language_ = 0;
};

// Drags the slider's handle to the far end of its groove with real mouse events.
void drag_to_end(QSlider* slider)
{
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
    const QPoint to(slider->width() + 40, from.y());
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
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
    const Case cases[] = {{537, 37, true}, {500, 0, true}, {600, 100, true}, {1150, 100, false}, {20, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot_value);
        table().clear_pending_marks();
        set_level(CWin_InVOL::kUsbFirstSlot, c.slot_value);
        set_level(CWin_InVOL::kBtFirstSlot, c.slot_value);
        table()[CWin_InVOL::kUsbFirstSlot + 3].value.store(c.slot_value == 537 ? 512 : c.slot_value);
        CWin_InVOL window(table());
        EXPECT_EQ(window.label(CWin_InVOL::kUsbLabel)->text(), QString("USB_VOL:%1").arg(c.position));
        window.show();
        EXPECT_EQ(window.slider(CWin_InVOL::kUsbSlider)->value(), c.position);
        EXPECT_EQ(window.slider(CWin_InVOL::kBtSlider)->value(), c.position);
        EXPECT_FALSE(window.slider(CWin_InVOL::kOpticalSlider)->isVisible());
        EXPECT_FALSE(window.label(CWin_InVOL::kOpticalLabel)->isVisible());
        EXPECT_EQ(window.label(CWin_InVOL::kBtLabel)->text(), QString::asprintf("BT_VOL:%3d", c.position));
        for (int first : {CWin_InVOL::kUsbFirstSlot, CWin_InVOL::kBtFirstSlot})
            for (int k = 0; k < CWin_InVOL::kSlotsPerInput; ++k) {
                EXPECT_EQ(pending(first + k), c.written) << first + k;
                if (c.written) {
                    EXPECT_EQ(table().value(first + k), 500 + c.position) << first + k;
                }
            }
        for (int k = 0; k < CWin_InVOL::kSlotsPerInput; ++k)
            EXPECT_FALSE(pending(CWin_InVOL::kOpticalFirstSlot + k));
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
        {CWin_InVOL::kUsbSlider, CWin_InVOL::kUsbFirstSlot, Qt::Key_End, 100, "USB_VOL:100"},
        {CWin_InVOL::kUsbSlider, CWin_InVOL::kUsbFirstSlot, Qt::Key_Right, 38, "USB_VOL: 38"},
        {CWin_InVOL::kBtSlider, CWin_InVOL::kBtFirstSlot, Qt::Key_Home, 0, "BT_VOL:  0"},
        {CWin_InVOL::kBtSlider, CWin_InVOL::kBtFirstSlot, Qt::Key_PageUp, 47, "BT_VOL: 47"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        set_level(CWin_InVOL::kUsbFirstSlot, 537);
        set_level(CWin_InVOL::kBtFirstSlot, 537);
        CWin_InVOL window(table());
        window.show();
        table().clear_pending_marks();
        QTest::keyClick(window.slider(c.slider), c.key);
        const int other = c.first_slot == CWin_InVOL::kUsbFirstSlot ? CWin_InVOL::kBtFirstSlot : CWin_InVOL::kUsbFirstSlot;
        for (int k = 0; k < CWin_InVOL::kSlotsPerInput; ++k) {
            EXPECT_EQ(table().value(c.first_slot + k), 500 + c.position);
            EXPECT_TRUE(pending(c.first_slot + k));
            EXPECT_FALSE(pending(other + k));
            EXPECT_FALSE(pending(CWin_InVOL::kOpticalFirstSlot + k));
        }
        EXPECT_EQ(window.label(c.slider + 1)->text(), QString::fromUtf8(c.label));
    }
}

TEST_F(ToolWindowVolume, DraggingUsbSliderToTheEndWritesSixHundred)
{
    set_level(CWin_InVOL::kUsbFirstSlot, 537);
    CWin_InVOL window(table());
    window.show();
    table().clear_pending_marks();
    drag_to_end(window.slider(CWin_InVOL::kUsbSlider));
    for (int slot = 1908; slot <= 1913; ++slot) {
        EXPECT_EQ(table().value(slot), 600);
        EXPECT_TRUE(pending(slot));
    }
    EXPECT_EQ(window.label(CWin_InVOL::kUsbLabel)->text(), "USB_VOL:100");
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
        table()[CNoise_Gate::kThresholdSlot].value.store(c.slot_value);
        table().clear_pending_marks();
        CNoise_Gate window(table());
        window.show();
        EXPECT_EQ(window.slider()->value(), c.position);
        EXPECT_EQ(window.label()->text(), QString("Noise Gate:%1").arg(c.position));
        EXPECT_FALSE(pending(CNoise_Gate::kThresholdSlot));
        EXPECT_EQ(table().value(CNoise_Gate::kThresholdSlot), c.slot_value);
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
        table()[CNoise_Gate::kThresholdSlot].value.store(12);
        CNoise_Gate window(table());
        window.show();
        QTest::keyClick(window.slider(), c.key);
        EXPECT_EQ(table().value(CNoise_Gate::kThresholdSlot), c.code);
        EXPECT_TRUE(pending(CNoise_Gate::kThresholdSlot));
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
    const Case cases[] = {{0, "噪声门", "USB音量:"}, {1, "噪聲門", "USB音量:"}, {2, "Noise Gate", "USB_VOL:"}};
    table()[CNoise_Gate::kThresholdSlot].value.store(5);
    set_level(CWin_InVOL::kUsbFirstSlot, 505);
    for (const Case& c : cases) {
        qrt::text::set_language_index(c.language);
        CNoise_Gate gate(table());
        EXPECT_EQ(gate.windowTitle(), QString::fromUtf8(c.gate_title));
        EXPECT_EQ(gate.label()->text(), QString::fromUtf8(c.gate_title) + ":5");
        CWin_InVOL volume(table());
        EXPECT_EQ(volume.label(CWin_InVOL::kUsbLabel)->text(), QString::fromUtf8(c.usb_label) + "5");
    }
}
