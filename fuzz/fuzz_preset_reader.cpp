// libFuzzer target: decodes arbitrary bytes as a mode file and as a scene, as a hostile file would be.
// Build with -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION for the reader too, or random inputs
// rarely get past the checksum.
#include "presets/preset_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qrt::presets::PresetFile;
    const std::span<const std::uint8_t> file(data, size);
    const std::vector<int> values(PresetFile::kValuesPerMode, 0x5A5A);

    // One object throughout, so each read also meets the state the previous one left.
    PresetFile reader;
    reader.read_mode_data(file);
    for (int mode : {0, 7}) {
        if (reader.read_scene_data(file, mode) == qrt::presets::kFileOk) {
            // Header-derived counts must still bound every later access.
            reader.store_mode(reader.mode_count() - 1, values);
            reader.store_mode(reader.mode_count(), values);
        }
    }
    reader.read_mode_data(file);
    reader.store_mode(reader.mode_count() - 1, values);
    return 0;
}
