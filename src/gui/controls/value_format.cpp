// Display and parsing rules of the value edit: the mode tables, formats and typed-text markers.
#include "gui/controls/value_format.h"

#include "dsp/grids.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace qrt::gui {

namespace {

constexpr int kMsCount = 81;
constexpr int kTimeCount = 107;
constexpr int kQLookupCount = 101;  // the table's last entry repeats 128

std::array<double, kMsCount> make_ms_table()
{
    std::array<double, kMsCount> t{};
    for (int i = 0; i < kMsCount; ++i)
        t[i] = std::trunc(62.5 * i);
    return t;
}

// 0.3 .. 1.0 in tenths, then 2 .. 100 whole milliseconds; tenths built by division so that
// typed values such as 0.6 compare equal to their entries.
std::array<double, kTimeCount> make_time_table()
{
    std::array<double, kTimeCount> t{};
    for (int i = 0; i < 8; ++i)
        t[i] = (3 + i) / 10.0;
    for (int i = 8; i < kTimeCount; ++i)
        t[i] = i - 6;
    return t;
}

const std::array<double, kMsCount> kMsTable = make_ms_table();
const std::array<double, kTimeCount> kTimeTable = make_time_table();

// size and lookup_size differ only in the Q mode, where typed values are matched against 101
// entries.
struct Table {
    const double* values;
    int size;         // entries that may be shown
    int lookup_size;  // entries that typed values are matched against
};

// Returns false for every mode without a table, so callers fall through to their per-mode switch.
bool table_for(int mode, Table& out)
{
    switch (mode) {
    case kModeMilliseconds: out = {kMsTable.data(), kMsCount, kMsCount}; return true;
    case kModeFrequency: out = {qrt::dsp::kFrequencyGrid.data(), qrt::dsp::kFrequencyGridSize, qrt::dsp::kFrequencyGridSize}; return true;
    case kModeQ: out = {qrt::dsp::kQTable.data(), qrt::dsp::kQTableSize, kQLookupCount}; return true;
    case kModeTime: out = {kTimeTable.data(), kTimeCount, kTimeCount}; return true;
    default: return false;
    }
}

// A zero divisor reads as 1, so no position is divided by zero.
int divisor_of(const ValueFormat& f) { return f.divisor == 0 ? 1 : f.divisor; }

int clamp_position(double v, const ValueFormat& f)
{
    const double lo = std::min(f.min, f.max);
    const double hi = std::max(f.min, f.max);
    // NaN goes to the lower bound; other values, infinities included, are clamped before the int
    // cast, which keeps the conversion in range.
    if (std::isnan(v))
        return static_cast<int>(lo);
    return static_cast<int>(std::clamp(v, lo, hi));
}

// Truncation that does not lose a whole unit to binary fractions: 2.3 * 10 is 22.999999999999996.
double trunc_exact(double v)
{
    const double r = std::round(v);
    // The tolerance scales with the value, so 22.999999999999996 rounds to 23 instead of
    // truncating to 22.
    if (std::abs(v - r) <= 1e-9 * std::max(1.0, std::abs(v)))
        return r;
    return std::trunc(v);
}

QString fmt(const char* format, double v) { return QString::asprintf(format, v); }

// Accepts exactly one conversion: "%%" is skipped, then flags, a width and a precision of at most
// two digits each, an optional 'l', and one of fFeEgG. "%0.1fdB" and "%5.2f%%" pass; "%d" and
// "%100f" fail. Non-ASCII digits are refused.
bool valid_float_format(const QString& format)
{
    int conversions = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        if (++i < format.size() && format[i] == u'%')
            continue;
        while (i < format.size() && QStringView(u"-+ #0").contains(format[i]))
            ++i;
        int digits = 0;
        while (i < format.size() && format[i].isDigit() && format[i].unicode() < 128)
            ++i, ++digits;
        if (i < format.size() && format[i] == u'.') {
            ++i;
            int precision = 0;
            while (i < format.size() && format[i].isDigit() && format[i].unicode() < 128)
                ++i, ++precision;
            digits = std::max(digits, precision);
        }
        if (digits > 2)
            return false;  // keeps widths and precisions sane
        if (i < format.size() && format[i] == u'l')
            ++i;
        if (i >= format.size() || !QStringView(u"fFeEgG").contains(format[i]))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

QString format_table_entry(int mode, double v)
{
    switch (mode) {
    case kModeMilliseconds: return fmt("%0.0fms", v);
    // Frequencies below 19.7 show "OFF"; under 100 they get one decimal, above that none.
    case kModeFrequency: return v < 19.7 ? QStringLiteral("OFF") : v < 100 ? fmt("%0.1f", v) : fmt("%0.0f", v);
    case kModeQ: return v < 10 ? fmt("%0.2f", v) : v < 100 ? fmt("%0.1f", v) : fmt("%0.0f", v);
    default: return v < 1 ? fmt("%0.1fms", v) : fmt("%0.0fms", v);
    }
}

QString format_balance(int p, const ValueFormat& f)
{
    // The centre is max / 2: with max 100, position 30 shows "L20" and 70 shows "R20".
    const int h = f.max / 2;
    if (p == h)
        return QStringLiteral("Center");
    return p < h ? QStringLiteral("L%1").arg(h - p) : QStringLiteral("R%1").arg(p - h);
}

// Samples at 48 kHz scaled to whole units of the display; 64-bit so that no position overflows.
double delay_units(int p, std::int64_t per_ms)
{
    // Integer arithmetic truncates: p 48 with per_ms 10000 gives 10000, which the ms mode shows as
    // 1.000 after dividing by 10000.
    return static_cast<double>(static_cast<std::int64_t>(p) * per_ms / 48);
}

struct Typed {
    double x = 0;
    bool right = false, left = false, off = false, empty = false;
};

// Keeps digits, '.' and '-' from anywhere in the text and parses the leading number they form:
// "L-12dB" gives -12, "1a2" gives 12, "1.2.3" gives 1.2. Empty text or a lone "-" gives 0; an
// out-of-range number gives the largest double with its sign.
double leading_number(const QString& text)
{
    std::string kept;
    for (const QChar ch : text) {
        if ((ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'-')
            kept.push_back(static_cast<char>(ch.unicode()));
        else if (ch == QChar(0x2212))  // the typographic minus
            kept.push_back('-');
    }
    double x = 0;
    const auto [end, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), x);
    if (ec == std::errc::result_out_of_range)
        return kept.front() == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return ec == std::errc() ? x : 0.0;
}

int parse(const Typed& t, const ValueFormat& f)
{
    const int k = divisor_of(f);
    const double x = t.x;
    Table table{};
    if (table_for(f.mode, table)) {
        const double v = x * k;
        // The typed number is scaled by the divisor; values at or below the first entry go to
        // index 0, others to the first entry at or beyond them.
        return clamp_position(v <= table.values[0] ? 0 : table_lookup(v, table.values, table.lookup_size), f);
    }
    const double half = (static_cast<double>(f.max) - f.min) / 2;
    switch (f.mode) {
    case kModeBalance:
        // "R" adds to the truncated half range and "L" subtracts from it: with range 0..100, "L20"
        // gives 30 and "R20" gives 70.
        return clamp_position(trunc_exact(t.right ? x + std::trunc(half) : t.left ? std::trunc(half) - x : x), f);
    case kModeOffAtMin:
        return t.off ? clamp_position(f.min, f) : clamp_position(trunc_exact(x * k), f);
    // Milliseconds become 48 samples each, rounded half up: 1.5 gives 72.
    case kModeDelayMs: return clamp_position(std::trunc(x * 48 + 0.5), f);
    case kModeDelayCm: return clamp_position(std::trunc(t.empty ? x * 48 + 0.5 : x * 48 / 34.6 + 0.5), f);
    case kModeDelayInch: return clamp_position(std::trunc(x * 48 / 34.6 * 2.54 + 0.5), f);
    default: return clamp_position(trunc_exact(x * k), f);
    }
}

}  // namespace

int table_lookup(double x, const double* t, int n)
{
    if (n <= 0)
        return 0;
    // A value at or past the last entry, or a one-entry table, gives the last index.
    if (x >= t[n - 1] || n == 1)
        return n - 1;
    // The first two entries decide the direction, so the table needs at least two distinct leading
    // entries.
    const bool rising = t[1] > t[0];
    for (int i = 1; i < n; ++i) {
        if (rising ? x <= t[i] : x >= t[i])
            return i;
    }
    return n - 1;
}

QString format_double(const QString& format, double v)
{
    if (!valid_float_format(format))
        return fmt("%0.0f", v);
    // The format is handed to asprintf as UTF-8, only after it passed the single-conversion check.
    return QString::asprintf(format.toUtf8().constData(), v);
}

QString format_position(int p, const ValueFormat& f)
{
    p = clamp_position(p, f);
    const double k = divisor_of(f);
    Table table{};
    if (table_for(f.mode, table))
        return format_table_entry(f.mode, table.values[std::clamp(p, 0, table.size - 1)] / k);
    switch (f.mode) {
    case kModeBalance: return format_balance(p, f);
    case kModeOffBelow20: return p / k < 20 ? QStringLiteral("OFF") : fmt("%0.0f", p / k);
    // The minimum, or anything below it, shows "OFF"; above it the configured format applies.
    case kModeOffAtMin: return p > f.min ? format_double(f.format, p / k) : QStringLiteral("OFF");
    case kModeDelayMs: return fmt("%0.3f", delay_units(p, 10000) / k / 10000);
    // Samples become centimetres at 34.6 cm per 48 samples: position 48 gives 34600, shown as
    // 34.60.
    case kModeDelayCm: return fmt("%0.2f", delay_units(p, 34600) / k / 1000);
    case kModeDelayInch: return fmt("%0.2f", delay_units(p, 34600) / k / 2540);
    default: return format_double(f.format, p / k);
    }
}

double position_value(int p, const ValueFormat& f)
{
    p = clamp_position(p, f);
    const double k = divisor_of(f);
    Table table{};
    if (table_for(f.mode, table))
        return table.values[std::clamp(p, 0, table.size - 1)] / k;
    return p / k;
}

int parse_text(const QString& text, const ValueFormat& f)
{
    Typed t;
    t.x = leading_number(text);
    t.right = text.contains(u'R');
    t.left = text.contains(u'L');
    // The markers are found anywhere in the text and are case-sensitive here; read_typed
    // upper-cases its marker first.
    t.off = text.contains(QStringLiteral("OFF"));
    t.empty = text.isEmpty();
    return parse(t, f);
}

std::optional<int> read_typed(const QString& text, const ValueFormat& f)
{
    const QString t = text.trimmed();
    // "OFF" is accepted only in modes 7 and 3; in any other mode it falls to the pattern and is
    // refused.
    const bool off_allowed = f.mode == kModeOffAtMin || f.mode == kModeFrequency;
    if (off_allowed && t.compare(QStringLiteral("OFF"), Qt::CaseInsensitive) == 0)
        return parse_text(QStringLiteral("OFF"), f);
    if (f.mode == kModeBalance && t.compare(QStringLiteral("Center"), Qt::CaseInsensitive) == 0)
        return clamp_position(std::trunc((static_cast<double>(f.max) - f.min) / 2), f);
    static const QRegularExpression kValue(
        QStringLiteral(R"(^([RL])?\s*([-\x{2212}]?(?:\d+(?:[.,]\d*)?|[.,]\d+))\s*(k)?\s*(hz|db|dbu|ms|cm|in|inch)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kValue.match(t);
    // An "R" or "L" prefix is refused outside the balance mode.
    if (!m.hasMatch() || (!m.captured(1).isEmpty() && f.mode != kModeBalance))
        return std::nullopt;
    QString number = m.captured(2);
    number.replace(u',', u'.').replace(QChar(0x2212), u'-');
    bool ok = false;
    double x = number.toDouble(&ok);
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    // "k" multiplies by 1000 only with no unit or with Hz: "2k" and "2kHz" give 2000, "2kms" is
    // refused. Other units are accepted but do not change the number.
    if (!m.captured(3).isEmpty()) {
        const QString unit = m.captured(4).toLower();
        if (!unit.isEmpty() && unit != QStringLiteral("hz"))  // "k" only makes kilohertz
            return std::nullopt;
        x *= 1000;
    }
    const QString marker = m.captured(1).toUpper();
    // The number is rebuilt with six fixed decimals and the marker in front, so the lenient parser
    // sees only clean digits.
    return parse_text(marker + QString::number(x, 'f', 6), f);
}

int parse_number(double x, const ValueFormat& f)
{
    Typed t;
    // Infinities and NaN read as 0 before the mode's parser runs.
    t.x = std::isfinite(x) ? x : 0.0;
    return parse(t, f);
}

}  // namespace qrt::gui
