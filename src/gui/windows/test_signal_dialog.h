// Test signal window: per output, noise or a logarithmic sweep, its range and run time.
#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <array>
#include <cstdint>
#include <map>

#include "gui/app/message_layer.h"
#include "gui/windows/test_signals.h"
#include "link/param_table.h"
#include "platform/clock.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qrt::gui {

class TestSignalDialog : public MessageWindow<QDialog> {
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

    explicit TestSignalDialog(TestSignals& test_signals, QWidget* parent = nullptr);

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

}  // namespace qrt::gui
