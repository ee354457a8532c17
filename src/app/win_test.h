// Test signal window and the test signals it sets up: noise or a logarithmic sweep per output.
#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <array>
#include <cstdint>
#include <map>

#include "app/message_layer.h"
#include "link/param_table.h"
#include "platform/clock.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// One output's test setting; the array of six lives for the whole run.
struct TestChannelSetting {
    std::int32_t type = 0;  // 1 white noise, 2 pink noise, 3 sweep (0 shows as white noise)
    std::int32_t enabled = 0;
    std::int32_t start = 0;  // sweep start, Hz
    std::int32_t end = 0;    // sweep end, Hz
    std::uint32_t start_tick = 0;
    std::int32_t run_time = 0;  // seconds
};

// Start Test, Stop Test and the sweep timers: writes the test slots of the outputs.
class TestSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int kChannels = 6;
    static constexpr int kSweepPeriodMs = 50;
    static constexpr int kSignalSlot = 34;   // + 2 * channel
    static constexpr int kRunTimeSlot = 35;  // + 2 * channel; 0 stops the signal
    static constexpr std::uint16_t kWhiteNoiseCode = 30001;
    static constexpr std::uint16_t kPinkNoiseCode = 30000;
    static constexpr std::uint32_t kStartPauseMs = 200;

    explicit TestSignals(qrt::link::ParamTable& table, qrt::platform::Clock& clock = qrt::platform::real_clock(),
                         QObject* parent = nullptr);

    std::array<TestChannelSetting, kChannels>& settings() { return settings_; }
    const std::array<TestChannelSetting, kChannels>& settings() const { return settings_; }

    // Starts every enabled channel's signal, then pauses 200 ms so the link can send it.
    void start_test();
    // Zeroes the run time of all six channels and stops every sweep.
    void stop_test();
    // One sweep step of a channel (what its 50 ms timer runs).
    void sweep_step(int channel);
    bool sweeping(int channel) const;

    // Shortest run time (s) of a sweep from start to end at the device's sweep rate.
    static double shortest_sweep_time(double start, double end);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    qrt::link::ParamTable& table_;
    qrt::platform::Clock& clock_;
    std::array<TestChannelSetting, kChannels> settings_{};
    std::array<QBasicTimer, kChannels> timers_;
};

class CWinTest : public qrt::gui::MessageWindow<QDialog> {
    Q_OBJECT
public:
    static constexpr int kApplyMessage = 1278;
    static constexpr int kSpinMin = 20;
    static constexpr int kSpinMax = 20600;
    static constexpr int kHiddenColumns = 2;
    static constexpr int kNarrowerBy = 205;

    // Control ids of column j (0..5).
    static int check_id(int j) { return 1013 + 10 * j; }
    static int radio_id(int j, int type) { return 1013 + type + 10 * j; }  // type 1..3
    static int start_label_id(int j);
    static int end_label_id(int j);
    static int start_edit_id(int j) { return 1019 + 10 * j; }
    static int end_edit_id(int j) { return 2020 + 10 * j; }
    static int start_spin_id(int j);
    static int end_spin_id(int j);
    static int run_label_id(int j) { return 1073 + 2 * j; }
    static int run_edit_id(int j) { return 1074 + 2 * j; }
    static int run_spin_id(int j) { return 1085 + j; }

    explicit CWinTest(TestSignals& test_signals, QWidget* parent = nullptr);

    // The control of an id above (a spin is a widget holding an up and a down button).
    QWidget* control(int id) const;
    // Reads every column into the settings, clamping and correcting as the spins do.
    void apply();
    // Posts the apply message to the window itself, as the spins do after each step.
    void post_apply();
    bool on_message(unsigned msg, qintptr w, qintptr l) override;

public slots:
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Spin;
    struct Column {
        QCheckBox* check;
        std::array<QRadioButton*, 3> radios;
        QLabel* start_label;
        QLabel* end_label;
        QLabel* run_label;
        QLineEdit* start_edit;
        QLineEdit* end_edit;
        QLineEdit* run_edit;
        Spin* start_spin;
        Spin* end_spin;
        Spin* run_spin;
    };
    void build_column(int j);
    void fill_column(int j);
    void connect_column(int j);
    void set_sweep_controls(int j, bool enabled);
    void type_chosen(int j, int type);
    void start_stepped(int j, int delta);
    void end_stepped(int j, int delta);
    void run_stepped(int j, int delta);
    void apply_column(int j);
    void add(int id, QWidget* widget);

    TestSignals& signals_;
    std::array<Column, TestSignals::kChannels> columns_{};
    std::map<int, QWidget*> controls_;
};
