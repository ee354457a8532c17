// Saving and loading the simulated amplifier's state as JSON, so that a test or a user
// can see what really reached the device and start the next run from it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "sim/simulated_amplifier.h"

namespace qrt::sim {

namespace {

using nlohmann::json;

// Loaded values are gathered here and copied into the model only after the whole file checks out,
// so a damaged file changes nothing.
struct LoadedState {
    std::uint16_t device_type = kSimDeviceType;
    int active = 1;
    std::uint32_t mask = 0;
    SlotValues live{};
    std::array<StoredMode, link::kModeCount> modes{};
};

std::string name_text(const ModeName& name)
{
    const auto* begin = reinterpret_cast<const char*>(name.data());
    return std::string(begin, strnlen(begin, name.size()));
}

// With its default strict handler, nlohmann's dump throws on invalid UTF-8, so a throw means the
// text is not UTF-8.
bool is_utf8(const std::string& text)
{
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

json mode_json(const StoredMode& m)
{
    const std::string text = name_text(m.name);
    json out;
    // Text for people to read; bytes that are not UTF-8 show as replacement characters.
    out["name"] = is_utf8(text) ? text
                                : json::parse(json(text).dump(-1, ' ', false, json::error_handler_t::replace)).get<std::string>();
    // Names that text alone cannot give back exactly (other encodings, bytes after a
    // zero) also keep their raw bytes.
    if (!is_utf8(text) || name_from_bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) != m.name)
        out["name_bytes"] = m.name;
    out["values"] = m.values;
    return out;
}

// Reads an integer in [lo, hi] or explains what is wrong with it.
bool read_int(const json& j, const char* key, long long lo, long long hi, long long& out, std::string& why)
{
    // A missing key, a float or a string all give the same "must be an integer" message; a range
    // failure quotes the value read.
    if (!j.contains(key) || !j[key].is_number_integer()) {
        why = std::string("\"") + key + "\" must be an integer";
        return false;
    }
    out = j[key].get<long long>();
    if (out < lo || out > hi) {
        why = std::string("\"") + key + "\" is out of range (" + std::to_string(out) + ")";
        return false;
    }
    return true;
}

// Needs exactly kSlotCount integers, each 0..65535. On failure out may be partly written; the
// caller then throws LoadedState away.
bool read_values(const json& j, const std::string& what, SlotValues& out, std::string& why)
{
    if (!j.is_array() || j.size() != static_cast<std::size_t>(link::kSlotCount)) {
        why = what + " must be an array of " + std::to_string(link::kSlotCount) + " numbers";
        return false;
    }
    for (int s = 0; s < link::kSlotCount; ++s) {
        const json& v = j[s];
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 0xFFFF) {
            why = what + "[" + std::to_string(s) + "] is not a value 0..65535";
            return false;
        }
        out[s] = static_cast<std::uint16_t>(v.get<long long>());
    }
    return true;
}

// name_bytes takes precedence over name when both are present. The length limit on name counts
// UTF-8 bytes, not characters.
bool read_name(const json& j, const std::string& what, ModeName& out, std::string& why)
{
    if (j.contains("name_bytes")) {
        const json& b = j["name_bytes"];
        if (!b.is_array() || b.size() != static_cast<std::size_t>(kNameBytes)) {
            why = what + ".name_bytes must be an array of " + std::to_string(kNameBytes) + " bytes";
            return false;
        }
        for (int i = 0; i < kNameBytes; ++i) {
            if (!b[i].is_number_integer() || b[i].get<long long>() < 0 || b[i].get<long long>() > 255) {
                why = what + ".name_bytes[" + std::to_string(i) + "] is not a byte";
                return false;
            }
            out[i] = static_cast<std::uint8_t>(b[i].get<int>());
        }
        return true;
    }
    if (!j.contains("name") || !j["name"].is_string()) {
        why = what + ".name must be a string";
        return false;
    }
    const auto text = j["name"].get<std::string>();
    if (text.size() > static_cast<std::size_t>(kNameBytes)) {
        why = what + ".name is longer than " + std::to_string(kNameBytes) + " bytes";
        return false;
    }
    out = name_from_bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return true;
}

// Stops at the first problem and leaves in why a message naming the key. modes[0] holds mode 1,
// because save_state writes the modes from mode 1 upward.
bool read_state(const json& j, LoadedState& st, std::string& why)
{
    if (!j.is_object()) {
        why = "the top level must be an object";
        return false;
    }
    long long type = 0, active = 0, mask = 0;
    if (!read_int(j, "device_type", 0, 0xFFFF, type, why) || !read_int(j, "active_mode", 1, link::kModeCount, active, why)
        || !read_int(j, "protected_mask", 0, 0xFFFFFFFFLL, mask, why))
        return false;
    // The message shows that a type whose high byte is 1 or 2 is refused.
    if (!is_valid_device_type(static_cast<unsigned>(type))) {
        why = "\"device_type\" " + std::to_string(type) + " would read as protection information (high byte 1 or 2)";
        return false;
    }
    st.device_type = static_cast<std::uint16_t>(type);
    st.active = static_cast<int>(active);
    st.mask = static_cast<std::uint32_t>(mask);
    if (!j.contains("slots") || !read_values(j["slots"], "\"slots\"", st.live, why))
        return false;
    if (!j.contains("modes") || !j["modes"].is_array() || j["modes"].size() != static_cast<std::size_t>(link::kModeCount)) {
        why = "\"modes\" must be an array of " + std::to_string(link::kModeCount) + " objects";
        return false;
    }
    for (int m = 0; m < link::kModeCount; ++m) {
        const json& jm = j["modes"][m];
        const std::string what = "modes[" + std::to_string(m) + "]";
        if (!jm.is_object()) {
            why = what + " must be an object";
            return false;
        }
        if (!read_name(jm, what, st.modes[m].name, why)
            || !jm.contains("values") || !read_values(jm["values"], what + ".values", st.modes[m].values, why))
            return false;
    }
    return true;
}

bool fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

}  // namespace

// A path that does not exist is not an error; neither is one whose existence cannot be checked,
// because exists with an error_code then returns false. The file is read and checked without
// mutex_; the lock is held only while the model is replaced.
bool SimulatedAmplifier::load_state(const std::string& json_path, std::string* error)
{
    std::error_code ec;
    if (!std::filesystem::exists(json_path, ec))
        return true;  // first run: the factory state stays
    std::ifstream in(json_path, std::ios::binary);
    if (!in)
        return fail(error, json_path + ": cannot be read");
    // With exceptions off, a parse error gives a discarded value rather than a throw.
    const json j = json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded())
        return fail(error, json_path + ": not valid JSON");
    LoadedState st;
    std::string why;
    if (!read_state(j, st, why))
        return fail(error, json_path + ": " + why);
    std::lock_guard lock(mutex_);
    model_.device_type = st.device_type;
    model_.protected_mask = st.mask;
    // Live slots, stored modes and the active mode are set in one call, under one lock.
    model_.assign(st.live, st.modes, st.active);
    return true;
}

bool SimulatedAmplifier::save_state(const std::string& json_path, std::string* error) const
{
    json j;
    {
        // The state is copied into j under the lock; writing the file happens after the lock is
        // released.
        std::lock_guard lock(mutex_);
        j["device_type"] = model_.device_type;
        j["active_mode"] = model_.active_mode();
        j["slots"] = model_.live_slots();
        j["modes"] = json::array();
        for (int m = 1; m <= link::kModeCount; ++m)
            j["modes"].push_back(mode_json(model_.mode(m)));
        j["protected_mask"] = model_.protected_mask;
    }
    // Written beside the target and renamed over it: a failed save leaves the old file.
    const std::string temp = json_path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump(1) << '\n';
        // Flushing before the check brings write errors into the stream state while the file is
        // still open; the file closes at the brace.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return fail(error, json_path + ": cannot be written");
        }
    }
    std::error_code ec;
    // rename replaces an existing target. On failure the temp file is removed and the old file
    // stays.
    std::filesystem::rename(temp, json_path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return fail(error, json_path + ": cannot be written (" + ec.message() + ")");
    }
    return true;
}

}  // namespace qrt::sim
