// Loading a mode or scene file for the command line, and its JSON form.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "presets/preset_file.h"

namespace qrt::cli {

enum class PresetKind { Mode, Scene };

struct LoadedPreset {
    PresetKind kind = PresetKind::Mode;
    std::unique_ptr<presets::PresetFile> data = std::make_unique<presets::PresetFile>();
};

// Reads FILE as the kind its extension names (.jib or .jis), or, without one of those,
// as whichever kind it holds. Throws std::runtime_error with a one-line reason.
LoadedPreset load_preset(const std::string& path);

// The slot values of mode index (0..7 for a scene, 0 for a mode file), from slot 0: a
// mode file of older firmware holds fewer than there are slots.
std::vector<int> mode_values(const LoadedPreset& preset, int mode_index);
std::string mode_name(const LoadedPreset& preset, int mode_index);
std::string saved_time_text(const presets::PresetFile& data);

nlohmann::json preset_to_json(const LoadedPreset& preset);
// Validates the JSON completely before anything is written; throws with the reason.
void write_preset_from_json(const nlohmann::json& doc, const std::string& out_path);

}  // namespace qrt::cli
