// The all-channel response graph: curves, handle and Q-knob drags, keys, wheel, legend,
// the owner's operations and the layout at other sizes.
#include "dsp/grids.h"
#include "gui/controls/control_notify.h"
#include "gui/controls/response_graph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QShortcut>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qrt::gui {
namespace {

using Note = std::array<int, 3>;

// Records each on_control call as {id, wparam, lparam} in arrival order, so tests can compare the
// exact sequence of notices.
struct Host : QWidget, ControlParent {
    std::vector<Note> got;
    void on_control(int id, int w, int l) override { got.push_back({id, w, l}); }
};

constexpr int kId = 6024;
// One past the last valid channel index. It is used to show that writing an out-of-range channel's
// elements touches no drawn channel.
constexpr int kNoSuchChannel = ResponseGraph::kMaxChannels;
// Band centres for elements 2 to 16. Elements 0 and 1 are the high-pass and low-pass crossovers.
constexpr std::array<double, 15> kBandFrequencies{40,   63,   125,  250,  400,  630,   800,  1250,
                                                   2000, 3150, 5000, 6300, 8000, 12500, 16000};

// Independent of the graph: where a frequency lies on a plot N pixels wide.
int x_on_plot(double f, int n) { return static_cast<int>(std::log10(f / 19.0) / std::log10(20000.0 / 19.0) * n); }

// The gain a handle y offset (from the zero line) stands for on a plot H pixels high.
double gain_at(int y, int h) { return std::clamp(-y * 400.0 / (h - 1), -200.0, 200.0) / 10.0; }

// The graph as the EQ window configures it, on six channels with the standard band layout.
class ResponseGraphTest : public ::testing::Test {
protected:
    // At scale 1 this size gives a plot 835 wide and 174 high starting at x = 30, by the formula
    // in the layout test. For example, x_on_plot(630, 835) is log10(630 / 19) / log10(20000 / 19)
    // * 835, about 0.503 * 835, so 420.
    void SetUp() override
    {
        host.resize(925, 202);
        graph = new ResponseGraph(kId, &host);
        graph->setGeometry(0, 0, 925, 202);
        graph->set_scale(1.0);
        graph->set_high_pass_range(19.7, 20600);
        graph->set_low_pass_range(19.7, 20600);
        graph->set_band_range(20, 20000);
        graph->set_frequency_mode(ResponseGraph::kModeWholeHertz);
        graph->set_colors(0xFF00C000, 0xFF646464, 0xFFE0E0E0);
        graph->set_legend(6, true);
        for (int c = 0; c < 6; ++c) {
            for (int k = 0; k < 15; ++k) {
                // Bands live at index k + 2 in each channel's element array. mark_changed flags
                // the channel so the next compose recomputes its curve.
                auto& e = graph->elements(c)[static_cast<std::size_t>(k + 2)];
                e.frequency = kBandFrequencies[static_cast<std::size_t>(k)];
                e.q = 5.7;
                e.gain = 0;
            }
            graph->mark_changed(c);
        }
        graph->select_channel(0);
        host.show();
        host.activateWindow();
        // The key cases need an active window so that setFocus really gives the graph keyboard
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    void mouse(QEvent::Type type, QPoint at)
    {
        // Press and move report the left button as held, and release reports none. A move reports
        // NoButton as its own button, as real moves do.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, graph->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(graph, &e);
    }
    void press(QPoint at) { mouse(QEvent::MouseButtonPress, at); }
    void move(QPoint at) { mouse(QEvent::MouseMove, at); }
    void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at); }
    void click(QPoint at) { press(at), release(at); }

    void wheel(int delta)
    {
        const QPointF at(400, 100);
        // A delta of 120 is one standard wheel notch.
        QWheelEvent e(at, graph->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(graph, &e);
    }

    // Writes through this reference change channel 0 directly, so the tests follow them with
    // mark_changed before the curve is read again.
    dsp::FilterElement& element(int e) { return graph->elements(0)[static_cast<std::size_t>(e)]; }
    int left() const { return graph->plot_rect().left(); }
    int n() const { return graph->plot_width(); }
    int h() const { return graph->plot_height(); }

    Host host;
    ResponseGraph* graph = nullptr;
};

TEST_F(ResponseGraphTest, CurvesFollowTheElementsAndOnlyNeededChannelsAreRecomputed)
{
    // With every gain at zero the curve reduces to two points on the zero line. One is one pixel
    // left of the plot and the other is the widget's right edge.
    graph->compose();
    const int y0 = graph->zero_line();
    const auto& flat = graph->polyline(0);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[0], QPoint(left() - 1, y0));
    EXPECT_EQ(flat[1], QPoint(925, y0));
    // Between the 63 Hz and 125 Hz handles the flat curve lies on the zero line in its colour.
    const int between = left() + (x_on_plot(63, n()) + x_on_plot(125, n())) / 2;
    // Sampled midway between two handles so that no handle square covers the pixel.
    EXPECT_EQ(graph->image().pixel(between, y0), 0xFF00C000u);

    graph->set_band_gain(0, 5, 6.0);  // +6 dB at 630 Hz
    graph->set_channel_shown(1, true);
    // Channel 1 becomes shown, so compose recomputes it and clears its flag. Channel 2 stays
    // flagged with an empty polyline because it is hidden.
    graph->mark_changed(2);  // changed but hidden: not worth computing
    graph->compose();
    const auto& line = graph->polyline(0);
    // Once a band is raised, the polyline spans the whole widget from x = 0. No two neighbouring
    // points share a height, and x strictly increases.
    ASSERT_GT(line.size(), 3u);
    EXPECT_EQ(line.front(), QPoint(0, y0));
    EXPECT_EQ(line.back(), QPoint(925, y0));
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        EXPECT_NE(line[i].y(), line[i - 1].y()) << i;
        EXPECT_GT(line[i].x(), line[i - 1].x()) << i;
    }
    const auto peak = std::min_element(line.begin(), line.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
    // Expected peak height: 6 dB is 60 tenths, and 60 * 174 / 400 is about 26 pixels above the
    // zero line, at x near 30 + 420.
    EXPECT_NEAR(y0 - peak->y(), 6.0 * 10 * h() / 400, 1.0);
    EXPECT_NEAR(peak->x(), left() + x_on_plot(630, n()), 2);

    EXPECT_FALSE(graph->channel_changed(1));
    EXPECT_EQ(graph->polyline(1).size(), 2u);
    EXPECT_TRUE(graph->channel_changed(2));
    EXPECT_TRUE(graph->polyline(2).empty());
}

TEST_F(ResponseGraphTest, DraggingABandHandleMovesFrequencyAndGain)
{
    struct Case {
        const char* name;
        int mode;
        bool locked;
        double frequency;  // stored after a drag to about 45.3 Hz
        const char* label;
    };
    // Whole-hertz mode stores the rounded frequency and grid mode stores the grid entry the test
    // expects. Band lock keeps the 40 Hz start while the gain still follows the cursor.
    const Case cases[] = {
        {"whole hertz", ResponseGraph::kModeWholeHertz, false, 45, "F:45 Q:5.70 G:"},
        {"grid", ResponseGraph::kModeGrid, false, 45.9, "F:45.9 Q:5.70 G:"},
        {"band lock", ResponseGraph::kModeWholeHertz, true, 40, "F:40 Q:5.70 G:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from the same 40 Hz, 0 dB handle, because the previous case left it
        // moved.
        element(2).frequency = 40;
        element(2).gain = 0;
        graph->mark_changed(0);
        graph->set_frequency_mode(c.mode);
        graph->set_band_lock(c.locked);
        const QPoint start = graph->handle_centre(2);
        host.got.clear();

        press(start);
        EXPECT_EQ(graph->selected_element(), 2);
        EXPECT_EQ(graph->dragged_element(), 2);
        const int y0 = graph->zero_line();
        const int x = left() + x_on_plot(45.3, n());
        // The path goes up 30 pixels, far above the plot, far below it, and back. gain_at(-30,
        // 174) is 30 * 400 / 173, about 69.4 tenths or 6.94 dB. The two outliers clamp to +20 and
        // -20 dB.
        const QPoint path[] = {{x, y0 - 30}, {x, -50}, {x, 500}, {x, y0 - 30}};
        const double gains[] = {gain_at(-30, h()), 20.0, -20.0, gain_at(-30, h())};
        for (std::size_t i = 0; i < std::size(path); ++i) {
            move(path[i]);
            EXPECT_DOUBLE_EQ(element(2).frequency, c.frequency) << i;
            EXPECT_DOUBLE_EQ(element(2).gain, gains[i]) << i;
            // Under band lock the handle never leaves its start column; otherwise it follows the
            // cursor's x.
            EXPECT_EQ(graph->handle_centre(2).x(), c.locked ? start.x() : x) << i;
        }
        release(path[3]);
        EXPECT_EQ(graph->dragged_element(), -1);
        // After release the handle x is derived again from the stored frequency, so a rounded or
        // locked value moves it off the cursor column. Its y stays 30 pixels above the zero line.
        EXPECT_EQ(graph->handle_offset(2), QPoint(x_on_plot(c.frequency, n()), -30));
        EXPECT_TRUE(graph->label_text().startsWith(QLatin1String(c.label))) << graph->label_text().toStdString();
        // The whole drag yields five identical band notices. lparam 0 is the band index of element
        // 2.
        EXPECT_EQ(host.got, std::vector<Note>(5, Note{kId, ResponseGraph::kNotifyBand, 0}));
    }
}

TEST_F(ResponseGraphTest, CrossoverHandlesKeepTheirHeightAndStopAtTheirRange)
{
    graph->set_crossover_frequency(0, ResponseGraph::kHighPass, 80);
    graph->set_crossover_frequency(0, ResponseGraph::kLowPass, 5000);
    struct Case {
        int element;
        QPoint to;
        double frequency;
        int wparam;
    };
    // Dragging left of the widget clamps the high-pass to its 19.7 Hz minimum. A vertical
    // overshoot changes only the frequency. Dragging far right clamps the low-pass to 20600 Hz.
    const Case cases[] = {
        {0, {-300, 0}, 19.7, ResponseGraph::kNotifyHighPass},
        {0, {left() + x_on_plot(45.3, n()), 500}, 45, ResponseGraph::kNotifyHighPass},
        {1, {3000, 40}, 20600, ResponseGraph::kNotifyLowPass},
    };
    // Crossover handles sit 100 tenths below the zero line: 174 * 100 / 400 is 43.5, truncated to
    // 43.
    const int height = static_cast<int>(h() * 100 / 400.0);  // 10 dB below the zero line
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        ASSERT_EQ(graph->handle_offset(c.element).y(), height);
        host.got.clear();
        press(graph->handle_centre(c.element));
        move(c.to);
        EXPECT_EQ(graph->handle_offset(c.element).y(), height);
        EXPECT_DOUBLE_EQ(element(c.element).frequency, c.frequency);
        release(c.to);
        EXPECT_EQ(graph->handle_offset(c.element), QPoint(x_on_plot(c.frequency, n()), height));
        // Each crossover drag yields exactly two notices, with lparam 0 and the high-pass or
        // low-pass wparam.
        EXPECT_EQ(host.got, (std::vector<Note>{{kId, c.wparam, 0}, {kId, c.wparam, 0}}));
    }
}

TEST_F(ResponseGraphTest, QKnobsChangeQThroughTheTableOnlyWhenMovedSideways)
{
    // Band 7 is element 9, the 1250 Hz band.
    constexpr int kBand = 7, kElement = kBand + 2;
    graph->set_band_gain(0, kBand, 10);  // lifts the band and its knobs clear of the other handles
    click(graph->handle_centre(kElement));
    ASSERT_EQ(graph->selected_element(), kElement);
    const int hx = graph->handle_offset(kElement).x();
    auto expected_q = [&](bool right, int x) {
        const int xp = x - left();
        // Example: a right-knob cursor 34 pixels right of the handle gives d = 10 and an index of
        // 101 - 10.1 = 90.9, truncated to 90. Further out lowers the index, and the clamp keeps it
        // within 0 to 101.
        const double d = (right ? xp - hx : hx - xp) - 24;  // beyond the handle's own reach
        return dsp::kQTable[static_cast<std::size_t>(std::clamp(static_cast<int>(101 - d * 1.01), 0, 101))];
    };
    const std::vector<Note> one{{kId, ResponseGraph::kNotifyBand, kBand}};

    for (const bool right : {false, true}) {  // press, jiggle vertically, release: Q untouched
        SCOPED_TRACE(right);
        const QPoint k = graph->q_knob_centre(right);
        host.got.clear();
        press(k);
        move(k + QPoint(0, 4));
        release(k + QPoint(0, 6));
        EXPECT_EQ(element(kElement).q, 5.7);
        // Even with Q unchanged, the gesture ends with a band notice carrying the band index.
        EXPECT_EQ(host.got.back(), one.front());
    }

    // The first sideways pixel moves Q by a few table steps, not by the knob's whole offset.
    for (const bool right : {false, true}) {
        element(kElement).q = 5.7;
        const QPoint k = graph->q_knob_centre(right);
        press(k);
        move(k + QPoint(right ? 1 : -1, 0));
        release(k + QPoint(right ? 1 : -1, 0));
        // The result must be within six table entries of the default index. This shows the drag is
        // measured from the press point, not from the knob's distance to the handle.
        EXPECT_LE(std::abs(dsp::q_index_for(element(kElement).q) - dsp::kDefaultQIndex), 6) << element(kElement).q;
    }

    struct Drag {
        bool right;
        std::vector<int> dx;  // successive cursor offsets from the press point
    };
    // For each knob the cursor goes out, further out, then back past the press point.
    const Drag drags[] = {{true, {10, 30, -20}}, {false, {-10, -30, 15}}};
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.right);
        element(kElement).q = 5.7;
        const QPoint k = graph->q_knob_centre(d.right);
        host.got.clear();
        press(k);
        std::vector<double> qs;
        for (const int dx : d.dx) {
            move(k + QPoint(dx, 0));
            EXPECT_EQ(element(kElement).q, expected_q(d.right, k.x() + dx)) << dx;
            qs.push_back(element(kElement).q);
        }
        release(k + QPoint(d.dx.back(), 0));
        EXPECT_EQ(element(kElement).q, qs.back());
        EXPECT_GE(qs[0], qs[1]);  // further out: broader band
        EXPECT_LE(qs[1], qs[2]);
        EXPECT_NE(qs.front(), 5.7);
        // One notice per move, plus one more for the gesture.
        EXPECT_EQ(host.got, std::vector<Note>(d.dx.size() + 1, one.front()));
    }

    element(kElement).q = 5.7;
    // Taken while the knobs still show, so the press lands where a knob was drawn.
    const QPoint hidden = graph->q_knob_centre(true);
    graph->set_q_knobs_visible(false);
    host.got.clear();
    press(hidden);
    move(hidden + QPoint(20, 0));
    release(hidden + QPoint(20, 0));
    EXPECT_EQ(element(kElement).q, 5.7);
    // With the knobs hidden the press hits nothing: Q stays at 5.7 and no notice is sent.
    EXPECT_TRUE(host.got.empty());
}

TEST_F(ResponseGraphTest, KeysAndWheelStepTheSelectedElement)
{
    enum Input { Up, Down, WheelForward, WheelBack };
    struct Case {
        const char* name;
        int element;
        double start;  // gain of a band, frequency of a crossover
        Input input;
        double expected;
        bool notifies;
    };
    // Band gains step by 0.1 dB, stop at ±20 dB and still notify at the limit. Crossovers step
    // through a frequency table in which Up lowers and Down raises the frequency. Up at 19 Hz, or
    // the wheel on the high-pass, changes nothing and sends nothing.
    const Case cases[] = {
        {"band up", 4, 0, Up, 0.1, true},
        {"band down", 4, 0, Down, -0.1, true},
        {"band up to the top", 4, 19.95, Up, 20, true},
        {"band down at the bottom", 4, -20, Down, -20, true},
        {"band wheel forward", 4, 0, WheelForward, 0.1, true},
        {"band wheel back", 4, 1, WheelBack, 0.9, true},
        {"high-pass up at the first entry", 0, 19, Up, 19, false},
        {"high-pass down past the gap at 100", 0, 100, Down, 103, true},
        {"high-pass up", 0, 100, Up, 99, true},
        {"low-pass down", 1, 19000, Down, 19400, true},
        {"crossover wheel", 0, 100, WheelForward, 100, false},
    };
    int stolen = 0;
    // These host shortcuts fire only if the graph lets an arrow key through, so stolen stays 0
    // only when the graph consumes both keys.
    QShortcut up(QKeySequence(Qt::Key_Up), &host);
    QShortcut down(QKeySequence(Qt::Key_Down), &host);
    QObject::connect(&up, &QShortcut::activated, [&] { ++stolen; });
    QObject::connect(&down, &QShortcut::activated, [&] { ++stolen; });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool band = c.element >= 2;
        if (band) {
            graph->set_band_gain(0, c.element - 2, c.start);
            click(graph->handle_centre(c.element));
        } else {
            element(c.element).frequency = c.start;
            graph->mark_changed(0);
            graph->set_crossover_type(0, c.element == 0 ? 8 : 9);  // selects the crossover
        }
        ASSERT_EQ(graph->selected_element(), c.element);
        graph->setFocus();
        host.got.clear();
        switch (c.input) {
        case Up: QTest::keyClick(graph, Qt::Key_Up); break;
        case Down: QTest::keyClick(graph, Qt::Key_Down); break;
        case WheelForward: wheel(120); break;
        case WheelBack: wheel(-120); break;
        }
        if (band) {
            EXPECT_NEAR(element(c.element).gain, c.expected, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(element(c.element).frequency, c.expected);
            // The crossover handle's x must follow the stepped frequency.
            EXPECT_EQ(graph->handle_offset(c.element).x(), x_on_plot(c.expected, n()));
        }
        const int wparam = band ? ResponseGraph::kNotifyBand : c.element == 0 ? ResponseGraph::kNotifyHighPass
                                                                               : ResponseGraph::kNotifyLowPass;
        // Band notices carry the band index; crossover notices carry 0.
        const int lparam = band ? c.element - 2 : 0;
        const std::vector<Note> expected = c.notifies ? std::vector<Note>{{kId, wparam, lparam}} : std::vector<Note>{};
        EXPECT_EQ(host.got, expected);
    }
    EXPECT_EQ(stolen, 0);
}

TEST_F(ResponseGraphTest, LegendTogglesOtherChannelsAndPostsItsNotice)
{
    struct Case {
        int box;
        bool shown_after;
        bool posts;
    };
    // Box 2 toggles on and then off, and box 5 turns on. Box 0, the current channel's own box,
    // leaves its flag false and posts nothing.
    const Case cases[] = {{2, true, true}, {2, false, true}, {5, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        host.got.clear();
        click(graph->legend_box(c.box).center());
        EXPECT_EQ(graph->channel_shown(c.box), c.shown_after);
        EXPECT_TRUE(host.got.empty());  // posted, not sent
        // The legend notice reaches the host only once posted events are delivered.
        QCoreApplication::sendPostedEvents();
        const std::vector<Note> expected =
            c.posts ? std::vector<Note>{{kId, ResponseGraph::kNotifyLegend, 0}} : std::vector<Note>{};
        EXPECT_EQ(host.got, expected);
    }
    // Toggling other channels never moves the current channel.
    EXPECT_EQ(graph->current_channel(), 0);
    graph->compose();
    // Channel 5, turned on through the legend, is recomputed by compose.
    EXPECT_FALSE(graph->channel_changed(5));
    EXPECT_FALSE(graph->polyline(5).empty());
}

TEST_F(ResponseGraphTest, OwnerOperationsClampAndFormat)
{
    struct GainCase {
        double gain;
        int channel, band;
        double stored;
    };
    // Gains clamp to ±20 dB. The last case writes channel 1 and must leave channel 0's band alone.
    const GainCase gains[] = {{25, 0, 3, 20}, {-25, 0, 3, -20}, {3.3, 0, 3, 3.3}, {7, 1, 3, 7}};
    for (const GainCase& c : gains) {
        graph->set_band_gain(c.channel, c.band, c.gain);
        EXPECT_DOUBLE_EQ(graph->elements(c.channel)[static_cast<std::size_t>(c.band + 2)].gain, c.stored) << c.gain;
        if (c.channel == 0) {
            // Handle y is the gain in tenths times h / 400, truncated and negated. So 3.3 dB gives
            // 33 * 174 / 400, about 14.4, hence -14, and a clamped 20 dB gives -87.
            EXPECT_EQ(graph->handle_offset(c.band + 2).y(), -static_cast<int>(h() / 400.0 * c.stored * 10)) << c.gain;
        }
    }
    EXPECT_DOUBLE_EQ(element(5).gain, 3.3);  // the other channel's change left the handle's channel alone
    graph->set_band_gain(20, 3, 5);          // out of range: ignored, nothing breaks
    graph->set_band_gain(0, 15, 5);
    graph->elements(kNoSuchChannel)[0].frequency = 1;  // lands nowhere that is drawn
    // Neither the first nor the last real channel sees the stray write.
    for (const int channel : {0, ResponseGraph::kMaxChannels - 1})
        EXPECT_NE(graph->elements(channel)[0].frequency, 1.0) << channel;

    struct TypeCase {
        int code;
        int element;  // -1: rejected
    };
    // In this table, 8, 40 and 66 go to element 0, and 31 and 69 go to element 1. The codes 7, 32,
    // 33, 39 and 70 are rejected.
    const TypeCase types[] = {{7, -1}, {8, 0}, {31, 1}, {32, -1}, {33, -1}, {39, -1}, {40, 0}, {66, 0}, {69, 1}, {70, -1}};
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.code);
        // Selecting the other crossover first shows that an accepted code moves the selection and
        // a rejected one keeps it.
        graph->set_crossover_type(0, c.element == 0 ? 9 : 10);  // the other element, selected
        const int before = graph->selected_element();
        const int types_before[] = {element(0).type, element(1).type};
        graph->set_crossover_type(0, c.code);
        if (c.element < 0) {
            EXPECT_EQ(element(0).type, types_before[0]);
            EXPECT_EQ(element(1).type, types_before[1]);
            EXPECT_EQ(graph->selected_element(), before);
        } else {
            EXPECT_EQ(element(c.element).type, c.code);
            EXPECT_EQ(graph->selected_element(), c.element);
            EXPECT_EQ(graph->label_element(), c.element);
        }
    }

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));  // a decimal comma must not leak into the text
    struct LabelCase {
        int mode;
        int band;  // -1: the high-pass
        double value;
        const char* text;
    };
    // Mode 1 rounds like the whole-hertz drag case and mode 0 like the grid case. In mode 1 the
    // high-pass reads OFF at 20000 Hz, above it and at 5 Hz, but shows 19.7 Hz as 20. In mode 0,
    // 19.7 Hz reads OFF. A band at 5 Hz shows 20.
    const LabelCase labels[] = {
        {1, -1, 20000, "F:OFF"}, {1, -1, 30000, "F:OFF"}, {1, -1, 19.7, "F:20"}, {0, -1, 19.7, "F:OFF"}, {1, -1, 5, "F:OFF"},
        {0, -1, 152, "F:152"}, {1, 0, 45.3, "F:45 Q:5.70 G:0.0"},  {0, 0, 45.3, "F:45.9 Q:5.70 G:0.0"},
        {0, 2, 125, "F:125 Q:5.70 G:0.0"}, {1, 0, 5, "F:20 Q:5.70 G:0.0"},
    };
    for (const LabelCase& c : labels) {
        SCOPED_TRACE(c.text);
        graph->set_frequency_mode(c.mode);
        if (c.band < 0) {
            graph->set_crossover_frequency(0, ResponseGraph::kHighPass, c.value);
            // Setting the type selects the high-pass, so the label shows it.
            graph->set_crossover_type(0, 8);
        } else {
            // After this call the label shows the band just set.
            graph->set_band_frequency(c.band, c.value);
        }
        EXPECT_EQ(graph->label_text(), QString::fromLatin1(c.text));
    }
    graph->set_band_q(1, 0.3);
    // Band 1 is the 63 Hz band. Q prints with two decimals and gain with one.
    EXPECT_EQ(graph->label_text(), QStringLiteral("F:63 Q:0.30 G:0.0"));
    QLocale::setDefault(saved);
}

TEST_F(ResponseGraphTest, ValueLabelStaysClearOfItsHandleAndTheNeighbours)
{
    // Bands at the plot's corners and in the crowded middle, high and low.
    struct Case { int band; double gain; } cases[] = {{0, 0}, {0, 18}, {7, -18}, {7, 18}, {14, 0}, {14, -19}, {5, 0}};
    for (const auto& c : cases) {
        graph->set_band_gain(0, c.band, c.gain);
        graph->set_band_q(c.band, 5.7);  // makes the band the label element
        // Queued events are processed before the label rectangle is read.
        QCoreApplication::processEvents();
        const QRect label = graph->label_rect();
        const int e = c.band + 2;
        // adjusted(0, 0, 1, 1) lets the label reach one pixel past the plot rectangle's right and
        // bottom edges.
        EXPECT_TRUE(graph->plot_rect().adjusted(0, 0, 1, 1).contains(label)) << "band " << c.band << " gain " << c.gain;
        // Only the band's own handle and its direct neighbours are checked. The crossovers 0 and 1
        // and indices past the last element are skipped.
        for (int near = e - 1; near <= e + 1; ++near) {
            if (near < 2 || near >= ResponseGraph::kElements)
                continue;
            EXPECT_FALSE(label.intersects(graph->square_at(graph->handle_centre(near))))
                << "band " << c.band << " gain " << c.gain << " covers element " << near;
        }
        graph->set_band_gain(0, c.band, 0);
    }
}

TEST_F(ResponseGraphTest, LayoutFollowsSizeAndScale)
{
    graph->set_band_gain(0, 7, 10);
    struct Case {
        QSize size;
        double scale;
    };
    // The sizes are twice the design size, the design size, empty, smaller than the margins, and
    // twice the size again to check recovery.
    const Case cases[] = {{{1850, 404}, 2.0}, {{925, 202}, 1.0}, {{0, 0}, 1.0}, {{40, 30}, 1.0}, {{1850, 404}, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        graph->set_scale(c.scale);
        graph->resize(c.size);
        const double s = c.scale;
        // Worked example at 1850 by 404 and scale 2: left 60, top 20, n = 1850 - 120 - 60 = 1670,
        // h = 404 - 36 - 20 = 348. The zero line is at 20 + 174 = 194, and the legend box is 80 by
        // 30 at (1754, 10). At 40 by 30, n goes negative and clamps to 0 while h is 2.
        const int left = static_cast<int>(30 * s), top = static_cast<int>(10 * s);
        const int n = std::max(0, c.size.width() - static_cast<int>(60 * s) - left);
        const int h = std::max(0, c.size.height() - static_cast<int>(18 * s) - top);
        EXPECT_EQ(graph->plot_rect(), QRect(left, top, n, h));
        EXPECT_EQ(graph->zero_line(), top + h / 2);
        EXPECT_EQ(graph->handle_offset(7).x(), x_on_plot(630, n));
        EXPECT_EQ(graph->handle_offset(0).y(), static_cast<int>(h / 400.0 * 100));
        EXPECT_EQ(graph->handle_offset(1).y(), static_cast<int>(h / 400.0 * 100));
        EXPECT_EQ(graph->legend_box(0), QRect(left + n + static_cast<int>(12 * s), top / 2, static_cast<int>(40 * s),
                                              static_cast<int>(15 * s)));
        graph->compose();
        // An empty widget composes to a null image; any other size composes to an image of exactly
        // that size.
        EXPECT_EQ(graph->image().isNull(), c.size.isEmpty());
        if (!c.size.isEmpty()) {
            EXPECT_EQ(graph->image().size(), c.size);
        }
        // Input at any size must be harmless.
        click(QPoint(c.size.width() / 2, c.size.height() / 2));
        QTest::keyClick(graph, Qt::Key_Up);
        wheel(120);
    }
    // Back at twice the design size: the lifted band's handle still stands about 10 dB up.
    EXPECT_NEAR(graph->handle_offset(9).y(), -graph->plot_height() / 4.0, 2.0);
}

}  // namespace
}  // namespace qrt::gui
