// Encoding, decoding and checking of the raw image behind mode and scene files.
#include "presets/preset_file.h"

#include "platform/crc16.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <fstream>
#include <new>
#include <optional>

namespace qrt::presets {

namespace detail {

// Each 32-bit field is sign-extended and then held in 64 bits. That way header_length + 2 *
// value_count and values_per_mode * mode_count cannot overflow while the layout checks run.
struct ImageHeader {
    std::int64_t header_length = 0;
    std::int64_t value_count = 0;
    std::int64_t values_per_mode = 0;
    std::int64_t mode_count = 0;
    std::int64_t name_length = 0;
    int device_type = 0;
    int reserved_a = 0;
    int reserved_b = 0;
    std::uint8_t lock_flag = 0;
    DateTime time;
};

}  // namespace detail

namespace {

namespace fs = std::filesystem;
using detail::ImageHeader;
using Bytes = std::vector<std::uint8_t>;

// Bytes before this offset are stored in the file unchanged; every later byte is pair-encoded.
constexpr std::size_t kPlainLength = 256;
// The symbol alphabet sits inside the plain preamble, so decode can read it before it decodes
// anything.
constexpr std::size_t kSymbolTableAt = 20;
constexpr int kSymbolsDrawn = 20;

constexpr std::size_t kHeaderLengthAt = 256;
constexpr std::size_t kValueCountAt = 266;
constexpr std::size_t kDeviceTypeAt = 276;
constexpr std::size_t kReservedAAt = 286;
constexpr std::size_t kLockFlagAt = 296;
constexpr std::size_t kReservedBAt = 301;
constexpr std::size_t kDateAt = 306;  // year, month, day, hour, minute, second, 5 bytes apart
constexpr std::size_t kDateStep = 5;
constexpr std::size_t kValuesPerModeAt = 341;
constexpr std::size_t kModeCountAt = 351;
constexpr std::size_t kNameLengthAt = 371;
constexpr std::size_t kHeaderFieldsEnd = 375;  // a header shorter than this would overlap the values

constexpr std::size_t kCrcLength = 4;
constexpr std::size_t kNameGap = 100;  // from the CRC to the name block
// No real preset comes near this; it keeps a wrongly chosen huge file from exhausting memory.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;
// This is the upper bound on prepare_scene's values_per_mode, which keeps the scene allocation
// bounded.
constexpr int kMaxValuesPerMode = 1 << 20;

// The value is stored little-endian over four bytes, so at + 4 must not pass raw.size().
void put32(Bytes& raw, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        raw[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// This reads from the most significant byte down; bytes 01 02 00 00 give 0x0201.
std::uint32_t get32(const Bytes& raw, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | raw[at + i];
    return value;
}

// FF FF FF FF reads as -1, which the layout checks reject wherever a count must be non-negative.
std::int64_t get_signed(const Bytes& raw, std::size_t at)
{
    return static_cast<std::int32_t>(get32(raw, at));
}

DateTime local_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    // tm_year counts from 1900 and tm_mon from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void put_date(Bytes& raw, const DateTime& t)
{
    const int fields[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    // Each field is cut to 16 bits and written as a 4-byte word. Because the step is 5, one filler
    // byte is left between words.
    for (std::size_t i = 0; i < 6; ++i)
        put32(raw, kDateAt + i * kDateStep, static_cast<std::uint16_t>(fields[i]));
}

DateTime get_date(const Bytes& raw)
{
    int fields[6];
    for (std::size_t i = 0; i < 6; ++i)
        fields[i] = static_cast<std::uint16_t>(get32(raw, kDateAt + i * kDateStep));
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
}

void put_values(Bytes& raw, std::size_t at, std::span<const int> values)
{
    // Each value is stored low byte first, and only its low 16 bits survive: -1 is written as FF
    // FF and get_values reads it back as 65535.
    for (const int v : values) {
        raw[at++] = static_cast<std::uint8_t>(v);
        raw[at++] = static_cast<std::uint8_t>(v >> 8);
    }
}

std::vector<int> get_values(const Bytes& raw, std::size_t at, std::size_t count)
{
    std::vector<int> values(count);
    for (auto& v : values) {
        v = raw[at] | (raw[at + 1] << 8);
        at += 2;
    }
    return values;
}

std::uint32_t image_crc(const Bytes& raw, std::size_t length)
{
    // The checksum covers raw[0, length): the preamble, symbol table, filler and header fields as
    // well as the values.
    return platform::crc16(raw.data(), length);
}

// Undoes the pair encoding; unknown symbols become nibble 15 so the CRC rejects them.
std::optional<Bytes> decode(std::span<const std::uint8_t> file)
{
    if (file.size() < kPlainLength)
        return std::nullopt;
    std::array<std::uint8_t, 256> nibble;
    nibble.fill(15);
    // The nibble table is built from the first 16 symbols of the file's own table.
    for (int i = 15; i >= 0; --i)  // backwards, so the first of duplicate symbols wins
        nibble[file[kSymbolTableAt + i]] = static_cast<std::uint8_t>(i);

    Bytes raw(file.begin(), file.begin() + kPlainLength);
    raw.reserve(kPlainLength + (file.size() - kPlainLength) / 2);
    // Each pair of symbols gives one byte, high nibble first, and an odd last byte is ignored.
    // Because encode appends two filler bytes, the image decodes one byte longer than it was
    // written. The layout checks only require the data to fit, so that byte is never read.
    for (std::size_t at = kPlainLength; at + 1 < file.size(); at += 2)
        raw.push_back(static_cast<std::uint8_t>((nibble[file[at]] << 4) | nibble[file[at + 1]]));
    return raw;
}

ImageHeader read_header(const Bytes& raw)
{
    // The fields are read without range checks; mode_layout_ok or scene_layout_ok decides whether
    // they are usable.
    ImageHeader h;
    h.header_length = get_signed(raw, kHeaderLengthAt);
    h.value_count = get_signed(raw, kValueCountAt);
    h.values_per_mode = get_signed(raw, kValuesPerModeAt);
    h.mode_count = get_signed(raw, kModeCountAt);
    h.name_length = get_signed(raw, kNameLengthAt);
    // A negative or oversized name length becomes the largest allowed, so scene_layout_ok then
    // requires room for a full block.
    if (h.name_length < 0 || h.name_length > PresetFile::kMaxNameBlockLength)
        h.name_length = PresetFile::kMaxNameBlockLength;
    h.device_type = static_cast<int>(get_signed(raw, kDeviceTypeAt));
    h.reserved_a = static_cast<int>(get_signed(raw, kReservedAAt));
    h.reserved_b = static_cast<int>(get_signed(raw, kReservedBAt));
    h.lock_flag = raw[kLockFlagAt];
    h.time = get_date(raw);
    return h;
}

std::int64_t crc_offset(const ImageHeader& h)
{
    // Each value takes two bytes, so header_length 400 with 10 values puts the CRC at 420.
    return h.header_length + 2 * h.value_count;
}

// Values and CRC lie inside the decoded data, behind a header that holds every field.
bool values_fit(const ImageHeader& h, std::size_t raw_size)
{
    // Continuing that example, raw_size must be at least 424.
    return h.header_length >= static_cast<std::int64_t>(kHeaderFieldsEnd) && h.value_count >= 0 &&
           crc_offset(h) + static_cast<std::int64_t>(kCrcLength) <= static_cast<std::int64_t>(raw_size);
}

// Older firmware wrote mode files of fewer values; a load takes the slots they hold.
bool mode_layout_ok(const ImageHeader& h, std::size_t raw_size)
{
    return h.value_count >= 1 && values_fit(h, raw_size);
}

// Each mode is read from index × values-per-mode, so modes must tile the values exactly.
bool scene_layout_ok(const ImageHeader& h, std::size_t raw_size)
{
    // values_per_mode may exceed kValuesPerMode but not fall below it. A zero mode_count fails
    // before the product is compared.
    if (h.values_per_mode < PresetFile::kValuesPerMode || h.mode_count < 1 ||
        h.values_per_mode * h.mode_count != h.value_count || !values_fit(h, raw_size))
        return false;
    // The name block starts kNameGap bytes past the CRC offset.
    const std::int64_t name_end = crc_offset(h) + static_cast<std::int64_t>(kNameGap) + h.name_length;
    // A zero-length block needs no room, so it may begin past the end of the data.
    return h.name_length == 0 || name_end <= static_cast<std::int64_t>(raw_size);
}

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kCrcDecides = false;  // lets a fuzzer reach the code behind the checksum
#else
constexpr bool kCrcDecides = true;
#endif

bool crc_ok(const Bytes& raw, const ImageHeader& h)
{
    // This is called only after a layout check, which places all four CRC bytes inside raw.
    const auto at = static_cast<std::size_t>(crc_offset(h));
    const bool match = get32(raw, at) == image_crc(raw, at);
    return match || !kCrcDecides;
}

bool contains_extension(const std::string& path, const std::string& extension)
{
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The extension may appear anywhere in the lowercased path, not only at its end.
    return lower.find(extension) != std::string::npos;
}

FileResult load_file(const std::string& path, Bytes& out)
{
    std::error_code ec;
    // A directory may open as an input stream, so it is turned away first.
    if (fs::is_directory(platform::utf8_path(path), ec))
        return kFileCannotOpen;
    std::ifstream in(platform::utf8_path(path), std::ios::binary);
    if (!in)
        return kFileCannotOpen;
    std::array<char, 65536> chunk;
    // The short last chunk sets eof and fail, so the loop ends right after its gcount bytes are
    // appended.
    while (in) {
        in.read(chunk.data(), chunk.size());
        out.insert(out.end(), chunk.begin(), chunk.begin() + in.gcount());
        // The size is checked per chunk, so at most one chunk beyond the limit is ever held.
        if (out.size() > kMaxFileSize)
            return kFileBadData;
    }
    // Reaching end of file sets only eof and fail, which count as success; bad() marks a real read
    // error.
    return in.bad() ? kFileCannotOpen : kFileOk;
}

bool write_all(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // close flushes the stream, so a failed flush also shows up in failbit here.
    return !out.fail();
}

// Writes beside the target and renames over it, so a failed save never damages an older file.
bool replace_file(const std::string& path, const Bytes& bytes, std::mt19937& random)
{
    std::error_code ec;
    // A temp name that is already taken is skipped; after eight taken names the function gives up
    // with false.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const fs::path temp = platform::utf8_path(path + ".tmp" + std::to_string(random() % 1000000));
        if (fs::exists(temp, ec))
            continue;
        if (!write_all(temp, bytes)) {
            fs::remove(temp, ec);
            return false;
        }
        // On a failed rename the temp file is removed and the target is left as it was.
        fs::rename(temp, platform::utf8_path(path), ec);
        if (!ec)
            return true;
        fs::remove(temp, ec);
        return false;
    }
    return false;
}

std::mt19937 seeded_generator()
{
    std::random_device device;
    // Eight random_device words feed the whole mt19937 state through seed_seq, rather than a
    // single 32-bit seed.
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937(seed);
}

}  // namespace

// The creation time is taken once, and every file this object saves carries it. read_time_ only
// records what a read found.
PresetFile::PresetFile() : creation_time_(local_now()), random_(seeded_generator()) {}

std::string PresetFile::complete_name(const std::string& path, const std::string& extension)
{
    return contains_extension(path, extension) ? path : path + extension;
}

void PresetFile::set_name_block(std::span<const std::uint8_t> names)
{
    name_block_.assign(names.begin(), names.end());
}

// Filler everywhere, a fresh 20-symbol alphabet, and the fields every file shares.
std::vector<std::uint8_t> PresetFile::new_raw_image(std::size_t size, int value_count)
{
    // Every byte starts out random, so any byte that no field, value or name overwrites stays
    // filler.
    Bytes raw(size);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : raw)
        b = static_cast<std::uint8_t>(byte(random_));

    std::array<std::uint8_t, 256> symbols;
    for (int i = 0; i < 256; ++i)
        symbols[i] = static_cast<std::uint8_t>(i);
    // Each position is swapped with one from the untouched rest, so the symbols are distinct;
    // encode uses only the first 16 as nibble symbols.
    for (int i = 0; i < kSymbolsDrawn; ++i) {  // partial shuffle: distinct by construction
        std::uniform_int_distribution<int> pick(i, 255);
        std::swap(symbols[i], symbols[pick(random_)]);
        raw[kSymbolTableAt + i] = symbols[i];
    }

    // The values-per-mode, mode-count and name-length fields, the values and the CRC are left to
    // the callers.
    put32(raw, kHeaderLengthAt, kHeaderLength);
    put32(raw, kValueCountAt, static_cast<std::uint32_t>(value_count));
    put32(raw, kDeviceTypeAt, static_cast<std::uint32_t>(device_type_));
    put32(raw, kReservedAAt, static_cast<std::uint32_t>(reserved_a_));
    raw[kLockFlagAt] = lock_flag_;
    put32(raw, kReservedBAt, static_cast<std::uint32_t>(reserved_b_));
    put_date(raw, creation_time_);
    return raw;
}

// Plain preamble, two symbols per further byte, two arbitrary trailing bytes.
std::vector<std::uint8_t> PresetFile::encode(const std::vector<std::uint8_t>& raw)
{
    // raw must hold at least the preamble. The symbols are read from raw itself, so each file
    // carries the alphabet it was encoded with.
    Bytes file(raw.begin(), raw.begin() + kPlainLength);
    file.reserve(kPlainLength + 2 * (raw.size() - kPlainLength) + 2);
    const std::uint8_t* symbol = raw.data() + kSymbolTableAt;
    // For example, byte 0x3A becomes symbol[3] followed by symbol[10].
    for (std::size_t k = kPlainLength; k < raw.size(); ++k) {
        file.push_back(symbol[raw[k] >> 4]);
        file.push_back(symbol[raw[k] & 0x0F]);
    }
    // These two trailing filler bytes come after the last encoded byte.
    std::uniform_int_distribution<int> byte(0, 255);
    file.push_back(static_cast<std::uint8_t>(byte(random_)));
    file.push_back(static_cast<std::uint8_t>(byte(random_)));
    return file;
}

FileResult PresetFile::save(const std::string& path, const char* extension,
                              const std::vector<std::uint8_t>& raw)
{
    // The CRC is already in raw, since it is computed over the decoded image.
    const Bytes file = encode(raw);
    return replace_file(complete_name(path, extension), file, random_) ? kFileOk : kFileCannotCreate;
}

FileResult PresetFile::write_mode_file(const std::string& path, std::span<const int> values)
{
    if (path.empty())
        return kFileEmptyName;
    // Fewer values than a mode holds are refused; values.first ignores any extra.
    if (values.size() < static_cast<std::size_t>(kValuesPerMode))
        return kFileBadData;
    // A mode image is the header, kValuesPerMode two-byte values and the CRC word, with no name
    // block. Its name-length field stays filler, which mode reads never use.
    const std::size_t crc_at = kHeaderLength + 2 * kValuesPerMode;
    Bytes raw = new_raw_image(crc_at + kCrcLength, kValuesPerMode);
    put32(raw, kValuesPerModeAt, kValuesPerMode);
    put32(raw, kModeCountAt, 1);
    put_values(raw, kHeaderLength, values.first(kValuesPerMode));
    // The CRC is written last, over everything before it.
    put32(raw, crc_at, image_crc(raw, crc_at));
    return save(path, kModeExtension, raw);
}

FileResult PresetFile::prepare_scene(int values_per_mode)
{
    if (values_per_mode < 1 || values_per_mode > kMaxValuesPerMode)
        return kFileCannotCreate;
    // On bad_alloc, all_values_ is left empty, so store_mode and write_scene refuse until a later
    // prepare or read succeeds.
    try {
        all_values_.assign(static_cast<std::size_t>(values_per_mode) * kSceneModeCount, 0);
        mode_values_.assign(static_cast<std::size_t>(values_per_mode), 0);
    } catch (const std::bad_alloc&) {
        all_values_.clear();
        return kFileCannotCreate;
    }
    // The sizes change only after both allocations have succeeded.
    values_per_mode_ = values_per_mode;
    mode_count_ = kSceneModeCount;
    return kFileOk;
}

FileResult PresetFile::store_mode(int mode_index, std::span<const int> values)
{
    // A mode layout of at least kValuesPerMode values and a prepared or read scene are both
    // required.
    if (values_per_mode_ <= kValuesPerMode - 1 || all_values_.empty() ||
        values.size() < static_cast<std::size_t>(kValuesPerMode))
        return kFileBadData;
    // An index equal to the mode count would write past the last mode.
    const auto start = static_cast<std::size_t>(mode_index) * values_per_mode_;
    // mode_index < 0 is tested first, so a negative index never reaches the bounds comparison.
    if (mode_index < 0 || mode_index >= mode_count_ || start + values_per_mode_ > all_values_.size())
        return kFileModeIndexOutOfRange;
    // Only kValuesPerMode values are copied; any further slots of a wider mode keep their previous
    // contents.
    std::copy_n(values.begin(), kValuesPerMode, all_values_.begin() + static_cast<std::ptrdiff_t>(start));
    return kFileOk;
}

FileResult PresetFile::write_scene(const std::string& path)
{
    if (path.empty())
        return kFileEmptyName;
    if (all_values_.empty())
        return kFileBadData;
    // A scene image is the header, all values, the CRC word, kNameGap filler bytes and then a
    // fixed-size name block.
    const std::size_t crc_at = kHeaderLength + 2 * all_values_.size();
    const std::size_t names_at = crc_at + kNameGap;
    Bytes raw = new_raw_image(names_at + kNameBlockLength, value_count());
    put32(raw, kValuesPerModeAt, static_cast<std::uint32_t>(values_per_mode_));
    // Counted from the values, not taken from mode_count_, which a mode file read may have changed.
    put32(raw, kModeCountAt, static_cast<std::uint32_t>(all_values_.size() / values_per_mode_));
    put32(raw, kNameLengthAt, kNameBlockLength);
    put_values(raw, kHeaderLength, all_values_);
    // The checksum stops at crc_at, so the gap and the name block are outside it.
    put32(raw, crc_at, image_crc(raw, crc_at));
    const std::size_t names = std::min<std::size_t>(name_block_.size(), kNameBlockLength);
    // The block is zero-filled first, so a shorter name block leaves zeros after it and a longer
    // one is cut to kNameBlockLength.
    std::fill_n(raw.begin() + static_cast<std::ptrdiff_t>(names_at), kNameBlockLength, 0);
    std::copy_n(name_block_.begin(), names, raw.begin() + static_cast<std::ptrdiff_t>(names_at));
    return save(path, kSceneExtension, raw);
}

void PresetFile::take_header(const detail::ImageHeader& h)
{
    // These are the fields new_raw_image writes back out, so a read followed by a write keeps the
    // device type, reserved words and lock flag.
    header_length_ = static_cast<int>(h.header_length);
    mode_count_ = static_cast<int>(h.mode_count);
    device_type_ = h.device_type;
    reserved_a_ = h.reserved_a;
    reserved_b_ = h.reserved_b;
    lock_flag_ = h.lock_flag;
    read_time_ = h.time;
}

FileResult PresetFile::read_mode_data(std::span<const std::uint8_t> file)
{
    const auto raw = decode(file);
    // The header fields run up to kHeaderFieldsEnd, so a shorter image is refused before any field
    // is read.
    if (!raw || raw->size() < kHeaderFieldsEnd)
        return kFileBadData;
    const ImageHeader h = read_header(*raw);
    if (!mode_layout_ok(h, raw->size()) || !crc_ok(*raw, h))
        return kFileBadData;
    take_header(h);
    // mode_values_ takes exactly value_count values, which may be fewer than kValuesPerMode.
    mode_values_ = get_values(*raw, static_cast<std::size_t>(h.header_length),
                              static_cast<std::size_t>(h.value_count));
    return kFileOk;
}

FileResult PresetFile::read_scene_data(std::span<const std::uint8_t> file, int mode_index)
{
    const auto raw = decode(file);
    if (!raw || raw->size() < kHeaderFieldsEnd)
        return kFileBadData;
    const ImageHeader h = read_header(*raw);
    if (!scene_layout_ok(h, raw->size()) || !crc_ok(*raw, h))
        return kFileBadData;
    // State is updated before the mode index is checked, so a rejected index still leaves the
    // file's values and names loaded.
    take_header(h);
    values_per_mode_ = static_cast<int>(h.values_per_mode);
    all_values_ = get_values(*raw, static_cast<std::size_t>(h.header_length),
                             static_cast<std::size_t>(h.value_count));
    name_block_.clear();
    if (h.name_length > 0) {  // an empty block may sit past the end of the data
        // scene_layout_ok has already checked that the whole block lies inside raw.
        const auto names = raw->begin() + static_cast<std::ptrdiff_t>(crc_offset(h) + kNameGap);
        name_block_.assign(names, names + static_cast<std::ptrdiff_t>(h.name_length));
    }
    if (mode_index < 0 || mode_index >= mode_count_)
        return kFileModeNotInFile;
    // scene_layout_ok made value_count equal to values_per_mode * mode_count, so an index that
    // passed the check addresses a full mode inside all_values_.
    const auto first = all_values_.begin() + static_cast<std::ptrdiff_t>(mode_index) * values_per_mode_;
    mode_values_.assign(first, first + values_per_mode_);
    return kFileOk;
}

FileResult PresetFile::read_mode_file(const std::string& path)
{
    if (path.empty())
        return kFileEmptyName;
    Bytes file;
    // A path without the extension has it appended before loading.
    if (const FileResult r = load_file(complete_name(path, kModeExtension), file); r != kFileOk)
        return r;
    return read_mode_data(file);
}

FileResult PresetFile::read_scene(const std::string& path, int mode_index)
{
    if (path.empty())
        return kFileEmptyName;
    Bytes file;
    if (const FileResult r = load_file(complete_name(path, kSceneExtension), file); r != kFileOk)
        return r;
    return read_scene_data(file, mode_index);
}

}  // namespace qrt::presets
