// How the value edit shows an integer position as text in each display mode, and reads typed
// text back into a position.
#pragma once

#include <QString>
#include <optional>

namespace qrt::gui {

// Display modes of the value edit; the numbers are the ones the windows use.
enum ValueMode : int {
    kModePlain = 0,       // p / k with the format
    kModeBalance = 1,     // "Center", "L%d", "R%d"
    kModeMilliseconds = 2,// 81-step millisecond table
    kModeFrequency = 3,   // frequency grid, "OFF" below 19.7 Hz
    kModeOffBelow20 = 4,  // p / k, "OFF" below 20
    kModeQ = 5,           // Q table
    kModeOffAtMin = 7,    // "OFF" at the minimum, else p / k with the format
    kModeDelayMs = 8,     // samples at 48 kHz as milliseconds
    kModeDelayCm = 9,     // samples as centimetres of sound travel
    kModeDelayInch = 10,  // samples as inches
    kModeTime = 12,       // 107-step time table, 0.3 ms .. 100 ms
};

struct ValueFormat {
    int mode = kModePlain;
    int min = 0;
    int max = 100;
    int divisor = 1;                          // 0 reads as 1
    QString format = QStringLiteral("%0.0fdB");  // one floating conversion; anything else shows "%0.0f"
};

// The text shown for position p (p is clamped to [min, max] and to the mode's table first).
QString format_position(int p, const ValueFormat& f);

// The number position p stands for: its table entry in the table modes, else p, divided by
// the divisor (the delay and balance modes give p / divisor as well).
double position_value(int p, const ValueFormat& f);

// Typed text to a position: only 0-9, '.', '-' count towards the number; "R", "L" (balance) and
// "OFF" (mode 7) are markers. The result is clamped to [min, max].
int parse_text(const QString& text, const ValueFormat& f);

// What a user typed, read strictly: one number (a decimal comma is a point), an optional
// "k" for thousands, an optional unit (Hz, kHz, dB, dBu, ms, cm, in, inch), and the
// markers of the mode ("R"/"L" before a balance, "OFF", "Center"). The position, or
// nullopt when the text is not such a value, so the caller keeps what it had.
std::optional<int> read_typed(const QString& text, const ValueFormat& f);

// A bare number (as a window sets it, e.g. Q 5.7) through the same mode's parser.
int parse_number(double x, const ValueFormat& f);

// Index in t[0..n-1]: n-1 when x >= t[n-1]; for a rising table the first i >= 1 with x <= t[i],
// for a falling one the first i >= 1 with x >= t[i]; otherwise n-1.
int table_lookup(double x, const double* t, int n);

// printf-style formatting of one double, independent of the C locale; a format that is not a
// single floating conversion (plus literal text and "%%") falls back to "%0.0f".
QString format_double(const QString& format, double v);

}  // namespace qrt::gui
