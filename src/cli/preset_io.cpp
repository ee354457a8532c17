// Mode and scene files as the command line sees them: load, describe, JSON both ways.
#include "cli/preset_io.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "cli/args.h"
#include "text/code_page.h"
#include "text/text_row.h"

namespace qrt::cli {

using presets::PresetFile;
using presets::FileResult;
using json = nlohmann::json;

namespace {

// kValues is the slot count of one mode and kModes the number of modes a scene holds. Both are
// used as exact sizes for reading and writing.
constexpr int kValues = PresetFile::kValuesPerMode;
constexpr int kModes = PresetFile::kSceneModeCount;

// Only two results have their own text; any other is shown with its numeric value.
std::string describe(FileResult r)
{
    switch (r) {
    case presets::kFileBadData: return "corrupt or truncated (check value or header does not match its data)";
    case presets::kFileModeNotInFile: return "the requested mode is not in the file";
    default: return "unreadable (result " + std::to_string(static_cast<int>(r)) + ")";
    }
}

// Returns false in two ways: when the read fails, r holds the failure; when the read succeeds but
// the shape does not fit a mode file, r stays kFileOk. Callers tell the two apart through r.
bool try_mode(const std::vector<std::uint8_t>& bytes, LoadedPreset& p, FileResult& r)
{
    r = p.data->read_mode_data(bytes);
    if (r != presets::kFileOk)
        return false;
    p.kind = PresetKind::Mode;
    // Older firmware wrote fewer values than there are slots.
    return p.data->mode_count() <= 1 && p.data->mode_value_count() <= kValues;
}

// Accepts only a scene with exactly kModes modes of exactly kValues values each.
bool try_scene(const std::vector<std::uint8_t>& bytes, LoadedPreset& p, FileResult& r)
{
    r = p.data->read_scene_data(bytes, 0);
    if (r != presets::kFileOk)
        return false;
    p.kind = PresetKind::Scene;
    return p.data->mode_count() == kModes && p.data->values_per_mode() == kValues;
}

}  // namespace

LoadedPreset load_preset(const std::string& path)
{
    const auto bytes = read_file_bytes(path);
    LoadedPreset p;
    FileResult r = presets::kFileOk;
    // A known extension selects one reader, and failure then never falls back to the other kind.
    const bool want_mode = has_extension(path, ".jib");
    const bool want_scene = has_extension(path, ".jis");
    if (want_mode || want_scene) {
        const bool ok = want_mode ? try_mode(bytes, p, r) : try_scene(bytes, p, r);
        // A read failure is reported before the shape check, so a corrupt file names its read
        // result rather than its size.
        if (r != presets::kFileOk)
            throw std::runtime_error("'" + path + "' is " + describe(r));
        // Mode files may hold fewer values than kValues ("at most"), while scenes must match it
        // exactly.
        if (!ok)
            throw std::runtime_error("'" + path + "' is not a " + std::string(want_mode ? "mode" : "scene") +
                                     " file of " + std::string(want_mode ? "at most " : "") +
                                     std::to_string(kValues) + " values per mode");
        return p;
    }
    // Without a known extension, mode is tried first and scene only if that fails. Both reads go
    // into the same PresetFile, so the returned data and kind come from the attempt that
    // succeeded.
    if (try_mode(bytes, p, r) || try_scene(bytes, p, r))
        return p;
    // After both attempts fail, r holds the result of the scene read.
    throw std::runtime_error("'" + path + "' is neither a mode file nor a scene file (" + describe(r) + ")");
}

// A mode file returns its values as stored, possibly fewer than kValues. A scene slices its flat
// array, so mode_index 2 yields entries 2*kValues up to 3*kValues. There is no range check, so a
// scene index must lie in 0..kModes-1.
std::vector<int> mode_values(const LoadedPreset& preset, int mode_index)
{
    if (preset.kind == PresetKind::Mode)
        return preset.data->mode_values();
    const auto& all = preset.data->all_mode_values();
    const auto first = all.begin() + static_cast<std::ptrdiff_t>(mode_index) * kValues;
    return std::vector<int>(first, first + kValues);
}

// Names are stored in the code page of the interface language (see --lang).
std::string mode_name(const LoadedPreset& preset, int mode_index)
{
    // The name block holds one fixed-length entry per mode, back to back. An index past the
    // block's end gives an empty name, and a last entry cut short by the block's end is decoded
    // from the bytes that remain.
    const auto& block = preset.data->name_block();
    const std::size_t at = static_cast<std::size_t>(mode_index) * PresetFile::kNameEntryLength;
    if (at >= block.size())
        return {};
    const std::span<const std::uint8_t> entry(block.data() + at, std::min<std::size_t>(PresetFile::kNameEntryLength, block.size() - at));
    // Decoding uses the code page of the current interface language, so the same file may read
    // differently under another --lang.
    return text::decode_name(entry, text::language_index());
}

std::string saved_time_text(const PresetFile& data)
{
    // Fixed-width fields print as "YYYY-MM-DD HH:MM:SS"; 64 bytes leave room even for unusually
    // wide numbers.
    const auto& t = data.read_time();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Produces the shape that write_preset_from_json reads back: kind, device_type, lock and values,
// or, for a scene, values_per_mode plus kModes entries of name and values. The "saved" field is
// not read back on import.
json preset_to_json(const LoadedPreset& preset)
{
    const auto& d = *preset.data;
    json doc;
    doc["kind"] = preset.kind == PresetKind::Mode ? "mode" : "scene";
    doc["device_type"] = d.device_type();
    doc["lock"] = d.lock_flag();
    doc["saved"] = saved_time_text(d);
    if (preset.kind == PresetKind::Mode) {
        doc["values"] = mode_values(preset, 0);
        return doc;
    }
    doc["values_per_mode"] = kValues;
    json modes = json::array();
    for (int m = 0; m < kModes; ++m)
        modes.push_back({{"name", mode_name(preset, m)}, {"values", mode_values(preset, m)}});
    doc["modes"] = modes;
    return doc;
}

namespace {

// Requires exactly kValues entries, each an integer from 0 to 65535, and reports the first
// offending index.
std::vector<int> values_from_json(const json& v, const std::string& where)
{
    if (!v.is_array() || v.size() != static_cast<std::size_t>(kValues))
        throw std::runtime_error(where + " must be an array of " + std::to_string(kValues) + " numbers");
    std::vector<int> out;
    out.reserve(kValues);
    for (std::size_t i = 0; i < v.size(); ++i) {
        // is_number_integer covers signed and unsigned JSON integers. The range is checked through
        // long long before narrowing to int, so a value such as 1e12 written as an integer is
        // refused rather than truncated.
        if (!v[i].is_number_integer() || v[i].get<long long>() < 0 || v[i].get<long long>() > 0xFFFF)
            throw std::runtime_error(where + "[" + std::to_string(i) + "] must be a whole number from 0 to 65535");
        out.push_back(v[i].get<int>());
    }
    return out;
}

int int_field(const json& doc, const char* key, long lo, long hi, long fallback)
{
    if (!doc.contains(key))
        return static_cast<int>(fallback);
    const json& v = doc[key];
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
        throw std::runtime_error(std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) +
                                 " to " + std::to_string(hi));
    return v.get<int>();
}

void check_result(FileResult r, const std::string& path)
{
    // A file that cannot be created gets its own message; every other failure carries its numeric
    // result.
    if (r == presets::kFileCannotCreate)
        throw std::runtime_error("cannot create '" + path + "'");
    if (r != presets::kFileOk)
        throw std::runtime_error("writing '" + path + "' failed (result " + std::to_string(static_cast<int>(r)) + ")");
}

}  // namespace

// Every check comes before the first write call, so invalid JSON leaves no file behind. The kind
// is checked first, then the extension, fields, values and names.
void write_preset_from_json(const json& doc, const std::string& out_path)
{
    if (!doc.is_object() || !doc.contains("kind") || !doc["kind"].is_string())
        throw std::runtime_error("the JSON must be an object with \"kind\": \"mode\" or \"scene\"");
    const std::string kind = doc["kind"];
    if (kind != "mode" && kind != "scene")
        throw std::runtime_error("\"kind\" must be \"mode\" or \"scene\", not \"" + kind + "\"");
    const std::string ext = kind == "mode" ? ".jib" : ".jis";
    // For example, kind "mode" with an output of "x.jis" is refused before anything else is read.
    if (!has_extension(out_path, ext))
        throw std::runtime_error("a " + kind + " file must be written to a name ending in " + ext);

    PresetFile data;
    // device_type and lock default to 0 when absent, and lock accepts only 0 or 1.
    data.set_device_type(int_field(doc, "device_type", 0, 0xFFFF, 0));
    data.set_lock_flag(static_cast<std::uint8_t>(int_field(doc, "lock", 0, 1, 0)));
    if (kind == "mode") {
        const auto values = values_from_json(doc.value("values", json()), "\"values\"");
        check_result(data.write_mode_file(out_path, values), out_path);
        return;
    }
    // Only validates: if present, values_per_mode must equal kValues. The returned value is
    // discarded.
    int_field(doc, "values_per_mode", kValues, kValues, kValues);
    const json modes = doc.value("modes", json());
    if (!modes.is_array() || modes.size() != static_cast<std::size_t>(kModes))
        throw std::runtime_error("\"modes\" must be an array of 8 entries");
    // Zero-filled, so each name that is shorter than its entry leaves zero bytes after it. Mode
    // m's bytes start at m*kNameEntryLength.
    std::vector<std::uint8_t> names(PresetFile::kNameBlockLength, 0);
    std::vector<std::vector<int>> values;
    for (int m = 0; m < kModes; ++m) {
        const json& entry = modes[static_cast<std::size_t>(m)];
        const std::string where = "\"modes\"[" + std::to_string(m) + "]";
        if (!entry.is_object())
            throw std::runtime_error(where + " must be an object with \"name\" and \"values\"");
        values.push_back(values_from_json(entry.value("values", json()), where + ".values"));
        // A missing name counts as an empty text.
        const json name = entry.value("name", json(""));
        if (!name.is_string())
            throw std::runtime_error(where + ".name must be a text");
        // Cut between characters to the entry; the amplifier keeps the first 20 bytes of it.
        const text::EncodedName n =
            text::encode_name(name.get<std::string>(), text::language_index(), PresetFile::kNameEntryLength);
        // refused holds the first text that the current code page cannot represent.
        if (!n.ok())
            throw std::runtime_error(where + ".name holds '" + n.refused + "', which code page " +
                                     text::code_page(text::language_index()) + " cannot store (see --lang)");
        std::copy(n.bytes.begin(), n.bytes.end(), names.begin() + m * PresetFile::kNameEntryLength);
    }
    // prepare_scene must come before store_mode fills each mode. The name block is set afterwards
    // and everything goes to disk in write_scene.
    check_result(data.prepare_scene(kValues), out_path);
    for (int m = 0; m < kModes; ++m)
        check_result(data.store_mode(m, values[static_cast<std::size_t>(m)]), out_path);
    data.set_name_block(names);
    check_result(data.write_scene(out_path), out_path);
}

}  // namespace qrt::cli
