// Mode files (.jib) and whole-machine scene files (.jis): reading, writing and the data folders.
//
// Both kinds are a raw little-endian image: a 256-byte preamble kept in clear (it holds a
// random 16-symbol alphabet at 20..35), then every further byte written as two symbols,
// high nibble first, and a CRC-16/MODBUS over header and values. Readers trust nothing in
// a file: every length is checked against the decoded data before it is used.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace qrt::presets {

namespace detail {
struct ImageHeader;  // fields of a decoded image, checked before use
}

// Result codes of every file operation; the values are fixed and shown to no user directly.
enum FileResult : int {
    kFileOk = 0,
    kFileEmptyName = 2,
    kFileModeIndexOutOfRange = 3,  // store mode
    kFileCannotOpen = 4,           // reading
    kFileCannotCreate = 5,         // writing or deleting
    kFileBadData = 6,              // checksum, corrupt header, or nothing to write
    kFileModeNotInFile = 7,        // scene read
};

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const DateTime&) const = default;
};

class PresetFile {
public:
    static constexpr int kValuesPerMode = 1934;   // slots of the device parameter table
    static constexpr int kSceneModeCount = 8;
    static constexpr int kHeaderLength = 512;     // always written; any sane value is read
    static constexpr int kNameEntryLength = 25;
    static constexpr int kNameBlockLength = kSceneModeCount * kNameEntryLength;
    static constexpr int kMaxNameBlockLength = 1000;
    static constexpr std::size_t kModeFileSize = 8514;
    static constexpr std::size_t kSceneFileSize = 63258;
    static constexpr const char* kModeExtension = ".jib";
    static constexpr const char* kSceneExtension = ".jis";

    PresetFile();  // takes the creation time (local time) used as every save's time stamp

    // Mode file: the first kValuesPerMode values, low 16 bits each.
    FileResult write_mode_file(const std::string& path, std::span<const int> values);
    // Takes the N values the file holds: older firmware wrote fewer than there are
    // slots, and loads write only those. A file of no values at all is corrupt (6).
    FileResult read_mode_file(const std::string& path);
    // As given, then program folder + "FileData/", then the fallback folder; last code wins.
    FileResult read_mode_file_with_fallback(const std::string& name);
    // Decodes an in-memory file image, as read_mode_file does after loading the file.
    FileResult read_mode_data(std::span<const std::uint8_t> file);

    // Whole-machine scene.
    FileResult prepare_scene(int values_per_mode);
    FileResult store_mode(int mode_index, std::span<const int> values);
    FileResult write_scene(const std::string& path);
    // Modes must tile the values (S × M = N, S ≥ kValuesPerMode). A name block length above
    // 1000 or negative means 1000, and those bytes must be in the file, else 6. An index
    // outside the file gives 7 after the scene itself has been taken.
    FileResult read_scene(const std::string& path, int mode_index);
    FileResult read_scene_data(std::span<const std::uint8_t> file, int mode_index);

    // Mode files found as given or in the fallback folder. Deleting a file that is in
    // neither place gives kFileCannotOpen: the user must learn that nothing was deleted.
    static bool mode_file_exists(const std::string& name);
    static FileResult delete_mode_file(const std::string& name);

    // A mode file found on the PC: its name as shown (title and extension) and its path.
    struct FoundFile {
        std::string name;
        std::string path;
    };
    // Mode files ("*.jib", any letter case) in the current folder, then program folder +
    // "FileData/", then the fallback folder; each file once, by name within a folder.
    static std::vector<FoundFile> find_mode_files();
    // Whether a mode file could be created at path (completed with ".jib"): an existing
    // file counts as creatable; otherwise a probe is created and removed again. Returns
    // the system's reason (errno) when not, else 0.
    static int creation_error(const std::string& path);

    // Folders and settings, shared with the rest of the program through the platform layer.
    static std::string program_folder();
    static std::string fallback_folder();
    static bool folder_exists(const std::string& path);
    static bool create_folder(const std::string& path);
    static bool write_setting(const std::string& base, const std::string& key, const std::string& text);
    static bool write_setting_number(const std::string& base, const std::string& key, int value);
    static int read_language_setting();  // -1 when absent

    // The path an operation really uses: as given when it contains the extension in any case.
    static std::string complete_name(const std::string& path, const std::string& extension);

    const DateTime& creation_time() const { return creation_time_; }
    const DateTime& read_time() const { return read_time_; }
    const std::vector<int>& mode_values() const { return mode_values_; }
    int mode_value_count() const { return static_cast<int>(mode_values_.size()); }
    const std::vector<int>& all_mode_values() const { return all_values_; }
    int value_count() const { return static_cast<int>(all_values_.size()); }
    int values_per_mode() const { return values_per_mode_; }
    int mode_count() const { return mode_count_; }
    int header_length() const { return header_length_; }

    // Name block of a scene: 8 entries of 25 bytes; written as exactly 200 bytes.
    const std::vector<std::uint8_t>& name_block() const { return name_block_; }
    void set_name_block(std::span<const std::uint8_t> names);

    int device_type() const { return device_type_; }
    void set_device_type(int code) { device_type_ = code; }
    std::uint8_t lock_flag() const { return lock_flag_; }
    void set_lock_flag(std::uint8_t flag) { lock_flag_ = flag; }
    int reserved_a() const { return reserved_a_; }
    void set_reserved_a(int word) { reserved_a_ = word; }
    int reserved_b() const { return reserved_b_; }
    void set_reserved_b(int word) { reserved_b_ = word; }

private:
    std::vector<std::uint8_t> new_raw_image(std::size_t size, int value_count);
    std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& raw);
    FileResult save(const std::string& path, const char* extension, const std::vector<std::uint8_t>& raw);
    void take_header(const detail::ImageHeader& header);

    DateTime creation_time_;
    DateTime read_time_;
    std::vector<int> mode_values_;
    std::vector<int> all_values_;
    int values_per_mode_ = kValuesPerMode;
    int mode_count_ = 1;
    std::vector<std::uint8_t> name_block_;
    int header_length_ = kHeaderLength;
    int device_type_ = 0;
    std::uint8_t lock_flag_ = 0;
    int reserved_a_ = 0;
    int reserved_b_ = 0;
    std::mt19937 random_;  // filler, alphabet and temp names; seeded from the system
};

}  // namespace qrt::presets
