// qrt812 response: a channel's summed crossover and EQ response from a mode or scene file.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

#include "cli/args.h"
#include "cli/cli.h"
#include "cli/preset_io.h"
#include "dsp/channel_elements.h"
#include "dsp/filter_design.h"
#include "dsp/response_grid.h"
#include "link/default_values.h"

namespace qrt::cli {

namespace {

// Printed only for help; usage errors are thrown as UsageError instead.
constexpr const char* kResponseUsage =
    "Usage: qrt812 response FILE --channel C [--mode M] [--width N]\n"
    "\n"
    "Prints CSV 'frequency_hz,gain_db' with N + 10 rows on the logarithmic response grid\n"
    "from 19 Hz (N points per 19 Hz..20 kHz, the last rows slightly beyond): output channel C's\n"
    "crossover and 15 EQ bands summed, as the amplifier applies them.\n"
    "\n"
    "  --channel C   output channel 0..5\n"
    "  --mode M      stored mode 1..8 of a scene file (default 1)\n"
    "  --width N     grid points across 19 Hz..20 kHz, 1..100000 (default 1000)\n";

// With H = 40 and a range of 40 dB the drawing offset of a point equals its dB value.
constexpr int kUnitHeight = 40;

}  // namespace

// err goes unused; every failure surfaces as a UsageError or as the runtime_error from
// load_preset.
int run_response_command(const std::vector<std::string>& in, std::ostream& out, std::ostream& /*err*/)
{
    if (wants_help(in)) {
        out << kResponseUsage;
        return 0;
    }
    // A copy is needed because take_option removes matched options from the vector it is given.
    std::vector<std::string> args = in;
    const auto channel_text = take_option(args, "--channel");
    const auto mode_text = take_option(args, "--mode");
    const auto width_text = take_option(args, "--width");
    // After the three options are taken out, exactly one positional FILE must remain.
    if (args.size() != 1)
        throw UsageError{"response: expected one FILE, see 'qrt812 response --help'"};
    if (!channel_text)
        throw UsageError{"response: --channel C is required"};
    const int channel = static_cast<int>(parse_int(*channel_text, 0, 5, "--channel"));
    const int width = width_text ? static_cast<int>(parse_int(*width_text, 1, 100000, "--width")) : 1000;
    // --mode is 1-based on the command line and turned into index mode-1 when the values are read.
    const int mode = mode_text ? static_cast<int>(parse_int(*mode_text, 1, 8, "--mode")) : 1;

    const LoadedPreset preset = load_preset(args[0]);
    // Explicit --mode is refused for a mode file; without it, mode 1 reads index 0, the mode
    // file's only mode.
    if (mode_text && preset.kind == PresetKind::Mode)
        throw UsageError{"response: --mode applies to scene files; '" + args[0] + "' is a mode file"};

    // Slots a short mode file does not hold read as the amplifier's defaults.
    std::vector<std::uint16_t> slots(link::kDefaultValues.size());
    // Default values are narrowed to 16 bits to fill every slot first.
    std::transform(link::kDefaultValues.begin(), link::kDefaultValues.end(), slots.begin(),
                   [](std::uint32_t v) { return static_cast<std::uint16_t>(v); });
    const std::vector<int> values = mode_values(preset, mode - 1);
    // The file's values then overwrite slots from slot 0, so a mode file with fewer values keeps
    // defaults in its remaining slots.
    std::transform(values.begin(), values.end(), slots.begin(), [](int v) { return static_cast<std::uint16_t>(v); });
    // Builds output channel C's crossover and EQ elements from the full slot array.
    const dsp::ElementList elements = dsp::element_list_from_slots(slots.data(), channel);
    const dsp::ResponseGrid grid(width, kUnitHeight);
    // The curve holds one gain per grid point, filled in by channel_curve.
    std::vector<double> curve(static_cast<std::size_t>(grid.count()));
    dsp::channel_curve(elements, curve, grid);

    out << "frequency_hz,gain_db\n";
    const auto freq = grid.frequencies();
    char row[64];
    for (int i = 0; i < grid.count(); ++i) {
        // Frequencies print with 6 significant digits and gains with 4 decimals, well within the
        // 64-byte row.
        std::snprintf(row, sizeof row, "%.6g,%.4f\n", freq[static_cast<std::size_t>(i)], curve[static_cast<std::size_t>(i)]);
        out << row;
    }
    return 0;
}

}  // namespace qrt::cli
