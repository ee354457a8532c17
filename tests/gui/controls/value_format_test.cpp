// Display and parsing rules of the value edit, mode by mode.
#include "gui/controls/value_format.h"

#include "dsp/grids.h"

#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <string>

namespace qrt::gui {
namespace {

// Fills every field of a ValueFormat; with no divisor or format given, positions are shown
// unscaled with the "%0.0fdB" format, so plain cases that pass no format show a dB unit.
ValueFormat make(int mode, int min, int max, int divisor = 1, const char* format = "%0.0fdB")
{
    ValueFormat f;
    f.mode = mode;
    f.min = min;
    f.max = max;
    f.divisor = divisor;
    f.format = QString::fromUtf8(format);
    return f;
}

// Searches the grid for an exact double match, so it only finds values the grid holds exactly,
// such as 1000. It gives -1 when the value is absent, and a case built on such a value would then
// expect position -1.
int grid_index(double hz)
{
    for (int i = 0; i < qrt::dsp::kFrequencyGridSize; ++i)
        if (qrt::dsp::kFrequencyGrid[i] == hz)
            return i;
    return -1;
}

// One display case: a raw position (it may lie outside min..max), the format it is shown with, and
// the expected text.
struct ShowCase {
    const char* name;
    ValueFormat f;
    int position;
    const char* shown;
};

TEST(ValueFormatTest, EachModeShowsPositionsAsText)
{
    // Frequency keeps one decimal below 100 ("99.0") and none from 1000. A position past the grid
    // or the time table shows the last entry. Q shows two decimals below 10, one below 100 and
    // none above. Plain divides by the divisor and clamps first: 500 with max 100 shows "100dB".
    // Divisor 0 acts as 1, and a format with %n or two conversions falls back to the bare number.
    const ShowCase cases[] = {
        {"balance centre", make(kModeBalance, 0, 20), 10, "Center"},
        {"balance left", make(kModeBalance, 0, 20), 7, "L3"},
        {"balance right", make(kModeBalance, 0, 20), 14, "R4"},
        {"ms table start", make(kModeMilliseconds, 0, 80), 0, "0ms"},
        {"ms table truncates 62.5", make(kModeMilliseconds, 0, 80), 1, "62ms"},
        {"ms table 187", make(kModeMilliseconds, 0, 80), 3, "187ms"},
        {"ms table end", make(kModeMilliseconds, 0, 80), 80, "5000ms"},
        {"frequency 19 is OFF", make(kModeFrequency, 0, 362), 0, "OFF"},
        {"frequency 19.7", make(kModeFrequency, 0, 362), 1, "19.7"},
        {"frequency 99 keeps a decimal", make(kModeFrequency, 0, 362), grid_index(99), "99.0"},
        {"frequency 1000", make(kModeFrequency, 0, 362), grid_index(1000), "1000"},
        {"frequency last", make(kModeFrequency, 0, 362), 362, "20600"},
        {"frequency index beyond the grid", make(kModeFrequency, 20, 20000), 20000, "20600"},
        {"OFF below 20", make(kModeOffBelow20, 0, 1000), 19, "OFF"},
        {"20 and above", make(kModeOffBelow20, 0, 1000), 20, "20"},
        {"OFF below 20 after the divisor", make(kModeOffBelow20, 0, 1000, 10), 250, "25"},
        {"Q first", make(kModeQ, 0, 101), 0, "0.40"},
        {"Q default 5.7", make(kModeQ, 0, 101), 46, "5.70"},
        {"Q 10.1 one decimal", make(kModeQ, 0, 101), 56, "10.1"},
        {"Q 102 whole", make(kModeQ, 0, 101), 96, "102"},
        {"Q last", make(kModeQ, 0, 101), 101, "128"},
        {"OFF at min", make(kModeOffAtMin, 0, 60), 0, "OFF"},
        {"above min uses the format", make(kModeOffAtMin, 0, 60, 10, "%0.1fdB"), 35, "3.5dB"},
        {"delay 48 samples", make(kModeDelayMs, 0, 960), 48, "1.000"},
        {"delay truncates to 1/10000 ms", make(kModeDelayMs, 0, 960), 1, "0.021"},
        {"delay 20 ms", make(kModeDelayMs, 0, 960), 960, "20.000"},
        {"distance cm", make(kModeDelayCm, 0, 960), 48, "34.60"},
        {"distance cm one sample", make(kModeDelayCm, 0, 960), 1, "0.72"},
        {"distance inch", make(kModeDelayInch, 0, 960), 48, "13.62"},
        {"delay of a huge position does not overflow", make(kModeDelayMs, 0, 2000000000), 2000000000, "41666666.667"},
        {"time 0.3", make(kModeTime, 0, 106), 0, "0.3ms"},
        {"time 1.0", make(kModeTime, 0, 106), 7, "1ms"},
        {"time 2", make(kModeTime, 0, 106), 8, "2ms"},
        {"time last", make(kModeTime, 0, 106), 106, "100ms"},
        {"time position beyond its table", make(kModeTime, 0, 107), 107, "100ms"},
        {"plain with divisor", make(kModePlain, -200, 200, 10, "%0.1f"), -35, "-3.5"},
        {"plain with a unit", make(kModePlain, -300, 60, 10, "%0.1f dBu"), -300, "-30.0 dBu"},
        {"mode 6 is plain", make(6, 0, 100, 1, "%0.0f%%"), 40, "40%"},
        {"clamped before shown", make(kModePlain, 0, 100), 500, "100dB"},
        {"divisor 0 reads as 1", make(kModePlain, 0, 100, 0, "%0.0f"), 7, "7"},
        {"unsafe format falls back", make(kModePlain, 0, 100, 1, "%s%n"), 5, "5"},
        {"two conversions fall back", make(kModePlain, 0, 100, 1, "%f%f"), 5, "5"},
    };
    // Streaming the case name makes a failure report which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(format_position(c.position, c.f).toStdString(), c.shown) << c.name;
}

struct ParseCase {
    const char* name;
    ValueFormat f;
    const char* typed;
    int position;
};

// Typed text is read leniently; anything unreadable ends up as a clamped position instead of being
// rejected.
TEST(ValueFormatTest, TypedTextBecomesClampedPosition)
{
    // Four hundred nines exceed the largest double, so reading them overflows; the case expects
    // plain clamping to max all the same.
    static const std::string beyond_double(400, '9');
    // Balance "R4" is 10+4=14, and "R40" would be 50 but clamps to 20. Delay "0.5" ms is 0.5·48=24
    // samples, and 25 ms (1200) clamps to 960. One inch is 2.54 cm ≈ 3.52 samples, which rounds to
    // 4. Table modes take the first entry at or above the typed value: "100" Hz gives 101's index,
    // "63" ms gives 2, and "1.5" gives 8 (2 ms). "0.29"·100 must give 29 even though the binary
    // product falls just short. "1e5" loses the letter and reads as 15, so ·10 gives 150.
    const ParseCase cases[] = {
        {"balance right", make(kModeBalance, 0, 20), "R4", 14},
        {"balance left", make(kModeBalance, 0, 20), "L3", 7},
        {"balance bare number", make(kModeBalance, 0, 20), "12", 12},
        {"balance far right clamps", make(kModeBalance, 0, 20), "R40", 20},
        {"delay ms rounds", make(kModeDelayMs, 0, 960), "0.5", 24},
        {"delay ms clamps high", make(kModeDelayMs, 0, 960), "25", 960},
        {"delay ms clamps negative", make(kModeDelayMs, 0, 960), "-3", 0},
        {"delay cm", make(kModeDelayCm, 0, 960), "34.6", 48},
        {"delay cm empty", make(kModeDelayCm, 0, 960), "", 0},
        {"delay inch", make(kModeDelayInch, 0, 960), "1", 4},
        {"frequency OFF", make(kModeFrequency, 0, 362), "OFF", 0},
        {"frequency at the first entry", make(kModeFrequency, 0, 362), "19", 0},
        {"frequency 19.7", make(kModeFrequency, 0, 362), "19.7", 1},
        {"frequency exact entry", make(kModeFrequency, 0, 362), "1000", grid_index(1000)},
        {"frequency between entries rounds up", make(kModeFrequency, 0, 362), "100", grid_index(101)},
        {"frequency above the grid", make(kModeFrequency, 0, 362), "99999", 362},
        {"Q 5.7", make(kModeQ, 0, 101), "5.7", 46},
        {"Q below the table", make(kModeQ, 0, 101), "0.3", 0},
        {"Q 128 is the first 128", make(kModeQ, 0, 101), "128", 100},
        {"ms table exact", make(kModeMilliseconds, 0, 80), "62", 1},
        {"ms table rounds up", make(kModeMilliseconds, 0, 80), "63", 2},
        {"ms table end", make(kModeMilliseconds, 0, 80), "5000ms", 80},
        {"time tenths", make(kModeTime, 0, 106), "0.6", 3},
        {"time 1", make(kModeTime, 0, 106), "1", 7},
        {"time between steps", make(kModeTime, 0, 106), "1.5", 8},
        {"time 100", make(kModeTime, 0, 106), "100ms", 106},
        {"OFF gives min", make(kModeOffAtMin, 0, 60), "OFF", 0},
        {"mode 7 number with unit", make(kModeOffAtMin, 0, 60), "12dB", 12},
        {"decimal times divisor", make(kModePlain, -200, 200, 10), "2.3", 23},
        {"no unit lost to binary fractions", make(kModePlain, 0, 10000, 100), "0.29", 29},
        {"negative decimal", make(kModePlain, -200, 200, 10), "-3.5", -35},
        {"typographic minus", make(kModePlain, -200, 200, 10), "\u22123.5", -35},
        {"letters only read as 0", make(kModePlain, -200, 200, 10), "abc", 0},
        {"exponent letters are dropped", make(kModePlain, -200, 200, 10), "1e5", 150},
        {"huge number clamps", make(kModePlain, -200, 200, 10), "99999999999999999999999999999", 200},
        {"huge beyond double clamps", make(kModePlain, -200, 200, 1), beyond_double.c_str(), 200},
        {"huge negative clamps", make(kModePlain, -200, 200, 10), "-99999999999999999999999999999", -200},
    };
    // Converts from UTF-8 so the typographic minus (U+2212) reaches the parser as one character.
    for (const auto& c : cases)
        EXPECT_EQ(parse_text(QString::fromUtf8(c.typed), c.f), c.position) << c.name;
}

// Q runs to 100 here, not 101: positions 100 and 101 both show "128", and reading "128" back gives
// 100.
TEST(ValueFormatTest, ShownTextReadsBackToTheSamePosition)
{
    const ValueFormat formats[] = {
        make(kModeBalance, 0, 20), make(kModeMilliseconds, 0, 80), make(kModeFrequency, 0, 362),
        make(kModeQ, 0, 100), make(kModeOffAtMin, 0, 60), make(kModeDelayMs, 0, 960),
        make(kModeDelayCm, 0, 960), make(kModeDelayInch, 0, 960), make(kModeTime, 0, 106),
        make(kModePlain, -200, 200, 10, "%0.1f"),
    };
    for (const auto& f : formats) {
        for (int p = f.min; p <= f.max; ++p) {
            if (f.mode == kModeBalance && p == f.max / 2)
                continue;  // "Center" carries no number
            // ASSERT stops at the first mismatch, so one broken mode cannot flood the log with
            // hundreds of positions.
            ASSERT_EQ(parse_text(format_position(p, f), f), p) << "mode " << f.mode << " text " << format_position(p, f).toStdString();
        }
    }
}

// read_typed returns no value, instead of a fallback position, for text with no number, two
// numbers, an exponent, a kilo prefix outside frequency, a balance marker outside balance mode, or
// only blanks. It accepts a "k" or "kHz" suffix, "Hz", lowercase "off", a decimal comma, and a
// unit after a space.
TEST(ValueFormatTest, TypedTextIsReadStrictlyInTheFormsPeopleType)
{
    struct Case { const char* name; ValueFormat f; const char* typed; std::optional<int> position; } cases[] = {
        {"kilohertz", make(kModeFrequency, 0, 362), "1k", grid_index(1000)},
        {"decimal kilohertz", make(kModeFrequency, 0, 362), "1.25k", parse_text("1250", make(kModeFrequency, 0, 362))},
        {"spelt out", make(kModeFrequency, 0, 362), "1 kHz", grid_index(1000)},
        {"with unit", make(kModeFrequency, 0, 362), "1000Hz", grid_index(1000)},
        {"frequency OFF", make(kModeFrequency, 0, 362), "off", 0},
        {"decimal comma", make(kModePlain, -200, 200, 10), "-3,5", -35},
        {"unit after a space", make(kModeOffAtMin, 0, 60), "12 dB", 12},
        {"balance", make(kModeBalance, 0, 20), "R4", 14},
        {"letters", make(kModeFrequency, 0, 362), "abc", std::nullopt},
        {"letters in Q", make(kModeQ, 0, 101), "abc", std::nullopt},
        {"two numbers", make(kModePlain, 0, 100), "1 2", std::nullopt},
        {"exponent", make(kModePlain, -200, 200, 10), "1e5", std::nullopt},
        {"kilo of decibels", make(kModeOffAtMin, 0, 60), "1kdB", std::nullopt},
        {"balance marker elsewhere", make(kModePlain, 0, 100), "R4", std::nullopt},
        {"empty", make(kModePlain, 0, 100), "  ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_typed(QString::fromUtf8(c.typed), c.f), c.position) << c.name;
    // Everything the box shows reads back as typed text.
    const ValueFormat shown[] = {make(kModeFrequency, 0, 362), make(kModeQ, 0, 100), make(kModeTime, 0, 106),
                                 make(kModeDelayMs, 0, 960), make(kModeOffAtMin, 0, 60), make(kModeBalance, 0, 20)};
    for (const auto& f : shown)
        for (int p = f.min; p <= f.max; ++p)
            ASSERT_EQ(read_typed(format_position(p, f), f), p) << format_position(p, f).toStdString();
}

// A bare double goes through the same mode rules as typed text: Q 5.7 maps to 46 and -30.0 times
// divisor 10 gives -300.
TEST(ValueFormatTest, BareNumbersUseTheModeParser)
{
    EXPECT_EQ(parse_number(5.7, make(kModeQ, 0, 101)), 46);
    EXPECT_EQ(parse_number(-30.0, make(kModePlain, -300, 60, 10)), -300);
    EXPECT_EQ(parse_number(1000, make(kModeFrequency, 0, 362)), grid_index(1000));
}

// table_lookup takes a value, a table pointer and its entry count, and returns an index into that
// table.
TEST(ValueFormatTest, TableLookupRoundsUpAndStopsAtTheEnd)
{
    const std::array<double, 4> rising{1, 2, 4, 8};
    // 3 falls between the entries 2 and 4, so it rounds up to index 2, the entry 4; the exact 4
    // gives the same index.
    EXPECT_EQ(table_lookup(3, rising.data(), 4), 2);
    EXPECT_EQ(table_lookup(4, rising.data(), 4), 2);
    // A value above every entry gives the last index, never the count.
    EXPECT_EQ(table_lookup(9, rising.data(), 4), 3);
    // A value below the first entry still gives index 1, not 0.
    EXPECT_EQ(table_lookup(0.5, rising.data(), 4), 1);
    // With a one-entry table the answer is index 0 whatever the value.
    EXPECT_EQ(table_lookup(5, rising.data(), 1), 0);
}

}  // namespace
}  // namespace qrt::gui
