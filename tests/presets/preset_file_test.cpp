// Tests of mode and scene files: round trips, the on-disk layout, result codes and hostile files.
#include "presets/preset_file.h"

#include "crafted_preset.h"
#include "platform/crc16.h"
#include "platform/settings.h"
#include "platform/utf8_path.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>

namespace qrt::presets {
namespace {

namespace fs = std::filesystem;
using crafted::Bytes;
using crafted::Crafted;
using crafted::craft_raw;
using crafted::encode_file;
using crafted::get32;
// The layout case table below writes 1934 and 15472 (8 × 1934) as literals, so those numbers and
// this constant must agree.
constexpr int kSlots = PresetFile::kValuesPerMode;

// ---- decoding with the independent codec of crafted_preset.h ----

std::optional<Bytes> decode_file(const Bytes& file)
{
    // Reverses encode_file: the 256-byte preamble is copied in clear and expected to be there, and
    // each later pair of bytes is looked up in the 16-symbol table at bytes 20..35. Callers strip
    // the two trailing zero bytes first; an odd last byte is skipped by the loop bound.
    Bytes raw(file.begin(), file.begin() + 256);
    for (std::size_t at = 256; at + 1 < file.size(); at += 2) {
        // std::find takes the first match, which is unique only because the table's symbols are
        // all distinct, as the layout test checks.
        const auto hi = std::find(file.begin() + 20, file.begin() + 36, file[at]);
        const auto lo = std::find(file.begin() + 20, file.begin() + 36, file[at + 1]);
        // A byte that is not one of the 16 symbols makes the whole decode fail, unlike a lenient
        // reader that would take it as some nibble.
        if (hi == file.begin() + 36 || lo == file.begin() + 36)
            return std::nullopt;
        // The high symbol's table position is the high nibble. Example: a pair matching table
        // entries 3 and 10 gives the raw byte 0x3A.
        raw.push_back(static_cast<std::uint8_t>((hi - file.begin() - 20) << 4 | (lo - file.begin() - 20)));
    }
    return raw;
}

// A missing or unreadable file gives an empty vector, because the stream fails before the first
// read.
Bytes read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates, so a shorter crafted file fully replaces a longer one written before it under the
// same name.
void write_bytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Fills the slots in index order. f must give a value for every index in 0..count-1.
std::vector<int> pattern(int count, const std::function<int(int)>& f)
{
    std::vector<int> v(count);
    for (int i = 0; i < count; ++i)
        v[i] = f(i);
    return v;
}

std::vector<int> mode_pattern(int mode)
{
    // Distinct for each mode and masked to 16 bits, so every value fits a file slot. Example: mode
    // 2, slot 100 gives 97700 + 8198 = 105898, and masking leaves 105898 - 65536 = 40362.
    return pattern(kSlots, [mode](int i) { return (i * 977 + mode * 4099) & 0xFFFF; });
}

class PresetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // A random suffix gives each test its own folder, so runs going on at once do not see each
        // other's files.
        dir_ = fs::temp_directory_path() / ("preset_file_test_" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Counts only the folder's top-level entries. Tests use it to prove that saves leave no
    // temporary or partial files behind.
    std::size_t entries() const { return std::distance(fs::directory_iterator(dir_), {}); }

    fs::path dir_;
};

// ---- round trips and layout ----

TEST_F(PresetFiles, ModeFileRoundTripsValuesAndHeader)
{
    // The values handed to the writer and the values expected back differ only for inputs outside
    // 16 bits.
    struct Case {
        std::function<int(int)> written;
        std::function<int(int)> read;
    };
    // For values that survive unchanged, the expected read is the same function as the write.
    const auto same = [](auto f) { return Case{f, f}; };
    std::vector<Case> cases = {
        same([](int) { return 0; }),
        same([](int) { return 0xFFFF; }),
        same([](int i) { return i % 2 ? 0xFFFF : 0; }),
        same([](int i) { return (i * 0x0101) & 0xFFFF; }),
        {[](int i) { return -1 - i; }, [](int i) { return (-1 - i) & 0xFFFF; }},  // low 16 bits kept
        {[](int i) { return 0x10000 + i; }, [](int i) { return i; }},
    };
    // Starts step by 1934, so 34 chunks cover 0..65535. The last chunk, 63822..65755, is clamped
    // at 0xFFFF by min.
    for (int start = 0; start < 0x10000; start += kSlots)  // every 16-bit value once
        cases.push_back(same([start](int i) { return std::min(start + i, 0xFFFF); }));

    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        PresetFile writer;
        writer.set_device_type(0xBEEF);
        // The bare name "m" is completed to m.jib on write, and the read below completes it the
        // same way.
        ASSERT_EQ(writer.write_mode_file(path("m"), pattern(kSlots, cases[c].written)), kFileOk);
        PresetFile reader;
        ASSERT_EQ(reader.read_mode_file(path("m")), kFileOk);
        EXPECT_EQ(reader.mode_values(), pattern(kSlots, cases[c].read));
        EXPECT_EQ(reader.device_type(), 0xBEEF);
        // The time read from the header must equal the time the writer recorded when it saved.
        EXPECT_EQ(reader.read_time(), writer.creation_time());
        EXPECT_EQ(reader.lock_flag(), 0);
        EXPECT_EQ(reader.header_length(), 512);
        EXPECT_EQ(reader.mode_count(), 1);
    }
    // Every case overwrites the same m.jib, so exactly one entry means each save replaced the file
    // without leaving extra files.
    EXPECT_EQ(entries(), 1u) << "no temporary file may be left behind";
}

TEST_F(PresetFiles, SceneRoundTripsEveryModeAndTheNames)
{
    PresetFile writer;
    writer.set_device_type(7);
    // A scene prepared with kSlots values per mode holds 8 modes, as the value_count check of 8 ×
    // kSlots below shows.
    ASSERT_EQ(writer.prepare_scene(kSlots), kFileOk);
    for (int m = 0; m < 8; ++m)
        ASSERT_EQ(writer.store_mode(m, mode_pattern(m)), kFileOk);
    Bytes names(200);
    for (int i = 0; i < 200; ++i)
        names[i] = static_cast<std::uint8_t>(255 - i);
    writer.set_name_block(names);
    // Given as "all" and read back as "all.jis", so the scene extension is added on write.
    ASSERT_EQ(writer.write_scene(path("all")), kFileOk);

    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE(m);
        PresetFile reader;
        ASSERT_EQ(reader.read_scene(path("all.jis"), m), kFileOk);
        EXPECT_EQ(reader.mode_values(), mode_pattern(m));
        EXPECT_EQ(reader.value_count(), 8 * kSlots);
        // Mode m occupies slots m × kSlots up to (m+1) × kSlots of all_mode_values. This slice
        // checks mode 5 from every reader.
        EXPECT_EQ(std::vector<int>(reader.all_mode_values().begin() + 5 * kSlots,
                                   reader.all_mode_values().begin() + 6 * kSlots),
                  mode_pattern(5));
        EXPECT_EQ(reader.values_per_mode(), kSlots);
        EXPECT_EQ(reader.mode_count(), 8);
        EXPECT_EQ(reader.name_block(), names);
        EXPECT_EQ(reader.device_type(), 7);
        EXPECT_EQ(reader.read_time(), writer.creation_time());
    }
}

TEST_F(PresetFiles, WrittenFilesHaveTheExactLayout)
{
    PresetFile data;
    data.set_device_type(0x1234);
    ASSERT_EQ(data.write_mode_file(path("m"), mode_pattern(3)), kFileOk);
    ASSERT_EQ(data.prepare_scene(kSlots), kFileOk);
    ASSERT_EQ(data.write_scene(path("s")), kFileOk);

    struct Case {
        std::string file;
        std::size_t size;
        std::uint32_t values, per_mode, modes;
    };
    // Sizes follow the encoding. Mode file: raw = 512 header + 3868 values + 4 CRC = 4384 bytes,
    // encoded as 256 + 2 × 4128 + 2 = 8514. Scene: 512 + 30944 + 4 + 96 + 200 name bytes = 31756
    // raw bytes, encoded as 256 + 2 × 31500 + 2 = 63258.
    for (const Case& c : {Case{path("m.jib"), 8514, 1934, 1934, 1},
                          Case{path("s.jis"), 63258, 15472, 1934, 8}}) {
        SCOPED_TRACE(c.file);
        const Bytes file = read_bytes(c.file);
        ASSERT_EQ(file.size(), c.size);
        // Bytes 20..39 form a table of 20 distinct values. Only the first 16 serve as nibble
        // symbols.
        EXPECT_EQ(std::set<std::uint8_t>(file.begin() + 20, file.begin() + 40).size(), 20u);
        const std::set<std::uint8_t> symbols(file.begin() + 20, file.begin() + 36);
        // Every encoded byte after the preamble, except the two trailing ones, must be a symbol.
        for (std::size_t k = 256; k + 2 < file.size(); ++k)
            ASSERT_TRUE(symbols.count(file[k])) << "byte " << k;

        // The two trailing zero bytes are not symbols and are cut off before decoding.
        const auto raw = decode_file(Bytes(file.begin(), file.end() - 2));
        ASSERT_TRUE(raw);
        EXPECT_EQ(get32(*raw, 256), 512u);
        EXPECT_EQ(get32(*raw, 266), c.values);
        EXPECT_EQ(get32(*raw, 276), 0x1234u);
        EXPECT_EQ(get32(*raw, 286), 0u);
        EXPECT_EQ((*raw)[296], 0);
        EXPECT_EQ(get32(*raw, 301), 0u);
        EXPECT_EQ(get32(*raw, 306), static_cast<std::uint32_t>(data.creation_time().year));
        EXPECT_EQ(get32(*raw, 331), static_cast<std::uint32_t>(data.creation_time().second));
        EXPECT_EQ(get32(*raw, 341), c.per_mode);
        EXPECT_EQ(get32(*raw, 351), c.modes);
        // The CRC is a 32-bit word placed right after the last value. It covers every raw byte
        // before it, preamble included.
        const std::size_t crc_at = 512 + 2 * c.values;
        EXPECT_EQ(get32(*raw, crc_at), qrt::platform::crc16(raw->data(), crc_at));
    }
    const Bytes mode_file = read_bytes(path("m.jib"));
    const Bytes mode_raw = *decode_file(Bytes(mode_file.begin(), mode_file.end() - 2));
    // Value slot 10 sits at raw offset 512 + 20, with its low byte first.
    EXPECT_EQ(mode_raw[512 + 2 * 10] | mode_raw[513 + 2 * 10] << 8, mode_pattern(3)[10]) << "little-endian values";
}

TEST_F(PresetFiles, TwoSavesDifferButReadBackEqual)
{
    const auto values = mode_pattern(1);
    PresetFile data;
    ASSERT_EQ(data.write_mode_file(path("a"), values), kFileOk);
    ASSERT_EQ(data.write_mode_file(path("b"), values), kFileOk);
    // Equal content still saves to different bytes, so saved files can only be compared through a
    // read, never by byte equality.
    EXPECT_NE(read_bytes(path("a.jib")), read_bytes(path("b.jib")));
    for (const char* name : {"a", "b"}) {
        PresetFile reader;
        ASSERT_EQ(reader.read_mode_file(path(name)), kFileOk);
        EXPECT_EQ(reader.mode_values(), values);
    }
}

// The lock flag and the reserved words are stored and returned as given. A nonzero lock flag or a
// negative reserved word must not make the read fail.
TEST_F(PresetFiles, LockFlagAndReservedWordsAreReportedNotJudged)
{
    PresetFile writer;
    writer.set_lock_flag(1);
    writer.set_reserved_a(-5);
    writer.set_reserved_b(0x7FFF0000);
    ASSERT_EQ(writer.write_mode_file(path("locked"), mode_pattern(0)), kFileOk);
    PresetFile reader;
    ASSERT_EQ(reader.read_mode_file(path("locked")), kFileOk);
    EXPECT_EQ(reader.lock_flag(), 1);
    EXPECT_EQ(reader.reserved_a(), -5);
    EXPECT_EQ(reader.reserved_b(), 0x7FFF0000);
}

// ---- names and result codes ----

TEST(PresetNames, CompletionKeepsAnyCaseOfTheExtensionAnywhere)
{
    struct Case {
        const char* given;
        const char* extension;
        const char* used;
    };
    // The extension counts wherever it appears and in any case, as "a.jib.old" shows. A different
    // extension still gets the requested one appended: "a.Jis" becomes "a.Jis.jib".
    for (const Case& c : {Case{"x", ".jib", "x.jib"}, Case{"dir/LIVE.JIB", ".jib", "dir/LIVE.JIB"},
                          Case{"a.jib.old", ".jib", "a.jib.old"}, Case{"a.Jis", ".jib", "a.Jis.jib"},
                          Case{"all", ".jis", "all.jis"}, Case{"ALL.JIS", ".jis", "ALL.JIS"}})
        EXPECT_EQ(PresetFile::complete_name(c.given, c.extension), c.used) << c.given;
}

TEST_F(PresetFiles, OperationsUseTheCompletedName)
{
    PresetFile data;
    ASSERT_EQ(data.write_mode_file(path("Upper.JIB"), mode_pattern(0)), kFileOk);
    ASSERT_EQ(data.write_mode_file(path("plain"), mode_pattern(0)), kFileOk);
    EXPECT_TRUE(fs::exists(path("Upper.JIB")));
    EXPECT_TRUE(fs::exists(path("plain.jib")));
    // Exactly two files, so "Upper.JIB" was not turned into "Upper.JIB.jib".
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(data.read_mode_file(path("Upper.JIB")), kFileOk);
    EXPECT_EQ(data.read_mode_file(path("plain")), kFileOk);
}

TEST_F(PresetFiles, ResultCodesOfFailingOperations)
{
    // A plain file here makes any path below "blocker/" impossible to create.
    write_bytes(path("blocker"), {1, 2, 3});  // a file where a folder is needed
    // A folder under a mode file's name cannot be opened as a file when reading, and cannot be
    // replaced when writing.
    fs::create_directories(path("folder.jib"));
    PresetFile data;
    ASSERT_EQ(data.prepare_scene(kSlots), kFileOk);
    const auto values = mode_pattern(0);
    struct Case {
        const char* what;
        std::function<FileResult()> run;
        FileResult expected;
    };
    // The empty-name check comes before any file access for every operation, the static delete
    // included.
    const Case cases[] = {
        {"write empty name", [&] { return data.write_mode_file("", values); }, kFileEmptyName},
        {"read empty name", [&] { return data.read_mode_file(""); }, kFileEmptyName},
        {"fallback empty name", [&] { return data.read_mode_file_with_fallback(""); }, kFileEmptyName},
        {"scene write empty", [&] { return data.write_scene(""); }, kFileEmptyName},
        {"scene read empty", [&] { return data.read_scene("", 0); }, kFileEmptyName},
        {"delete empty", [&] { return PresetFile::delete_mode_file(""); }, kFileEmptyName},
        {"missing mode file", [&] { return data.read_mode_file(path("none")); }, kFileCannotOpen},
        {"missing scene", [&] { return data.read_scene(path("none"), 0); }, kFileCannotOpen},
        {"folder as file", [&] { return data.read_mode_file(path("folder.jib")); }, kFileCannotOpen},
        {"unwritable mode", [&] { return data.write_mode_file(path("blocker/m"), values); }, kFileCannotCreate},
        {"unwritable scene", [&] { return data.write_scene(path("blocker/s")); }, kFileCannotCreate},
        {"folder in the way", [&] { return data.write_mode_file(path("folder.jib"), values); }, kFileCannotCreate},
        {"too few values", [&] { return data.write_mode_file(path("m"), std::span(values).first(kSlots - 1)); },
         kFileBadData},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.what;
    // Only the blocker file and folder.jib remain; the failed saves, including the one with too
    // few values, created nothing.
    EXPECT_EQ(entries(), 2u) << "failed saves leave nothing behind";
}

TEST_F(PresetFiles, FailedSaveKeepsTheOldFileAndASaveReplacesItWhole)
{
    PresetFile data;
    ASSERT_EQ(data.write_mode_file(path("keep"), mode_pattern(1)), kFileOk);
    const Bytes before = read_bytes(path("keep.jib"));
    {
        // A file size limit makes the write fail halfway, as a full disk would.
        rlimit old_limit{};
        // The current limit is saved so it can be put back right after the save under test.
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        // Ignoring SIGXFSZ makes an oversized write fail with an error instead of ending the test
        // process.
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_limit;
        // 4096 bytes is below the 8514 bytes of a mode file, so the write is cut partway.
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const FileResult result = data.write_mode_file(path("keep"), mode_pattern(2));
        // Limit and handler are restored before any assertion, so a failure cannot leave the
        // process limited.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(result, kFileCannotCreate);
    }
    // The old file is byte-identical, so the save wrote elsewhere and only replaces the target
    // once the write has succeeded.
    EXPECT_EQ(read_bytes(path("keep.jib")), before);
    EXPECT_EQ(entries(), 1u) << "the partial temporary file is removed";

    // With the limit gone, the same save replaces the old file whole and still leaves a single
    // entry.
    ASSERT_EQ(data.write_mode_file(path("keep"), mode_pattern(2)), kFileOk);
    PresetFile reader;
    ASSERT_EQ(reader.read_mode_file(path("keep")), kFileOk);
    EXPECT_EQ(reader.mode_values(), mode_pattern(2));
    EXPECT_EQ(entries(), 1u);
}

TEST(PresetScene, StoreModeChecksTheSceneAndTheIndex)
{
    const auto values = mode_pattern(0);
    struct Case {
        const char* what;
        // 0 means prepare_scene is skipped, so store_mode meets an object with no scene.
        int prepare;  // 0: not prepared
        int index;
        std::size_t count;
        FileResult expected;
    };
    // prepare_scene accepts 1933 values per mode, but store_mode then refuses a mode of kSlots
    // values. With 2000 per mode, kSlots values are accepted up to index 7.
    const Case cases[] = {
        {"not prepared", 0, 0, kSlots, kFileBadData},
        {"too few values per mode", 1933, 0, kSlots, kFileBadData},
        {"short input", kSlots, 0, kSlots - 1, kFileBadData},
        {"first", kSlots, 0, kSlots, kFileOk},
        {"last", kSlots, 7, kSlots, kFileOk},
        {"index equal to mode count", kSlots, 8, kSlots, kFileModeIndexOutOfRange},
        {"negative index", kSlots, -1, kSlots, kFileModeIndexOutOfRange},
        {"larger modes", 2000, 7, kSlots, kFileOk},
    };
    for (const Case& c : cases) {
        PresetFile data;
        if (c.prepare) {
            ASSERT_EQ(data.prepare_scene(c.prepare), kFileOk);
        }
        EXPECT_EQ(data.store_mode(c.index, std::span(values).first(c.count)), c.expected) << c.what;
    }
    PresetFile data;
    // Zero or negative sizes are refused with the creation code, and write_scene then finds
    // nothing to write and returns kFileBadData before using its path.
    EXPECT_EQ(data.prepare_scene(0), kFileCannotCreate);
    EXPECT_EQ(data.prepare_scene(-1), kFileCannotCreate);
    EXPECT_EQ(data.write_scene("/tmp/never"), kFileBadData) << "nothing to write";
}

TEST_F(PresetFiles, SceneModeIndexOutsideTheFileIsSeven)
{
    PresetFile writer;
    ASSERT_EQ(writer.prepare_scene(kSlots), kFileOk);
    ASSERT_EQ(writer.store_mode(2, mode_pattern(2)), kFileOk);
    ASSERT_EQ(writer.write_scene(path("s")), kFileOk);
    // 8 is one past the last of 8 modes, and -1 is before the first. Both give kFileModeNotInFile,
    // yet the scene data are still loaded.
    for (int index : {8, 9, -1}) {
        PresetFile reader;
        EXPECT_EQ(reader.read_scene(path("s"), index), kFileModeNotInFile) << index;
        EXPECT_EQ(reader.value_count(), 8 * kSlots) << "the scene itself is still read";
        EXPECT_EQ(reader.all_mode_values()[2 * kSlots + 5], mode_pattern(2)[5]);
    }
}

// ---- damaged and hostile files ----

TEST_F(PresetFiles, DamagedFilesAreRejectedAndLeaveThePreviousData)
{
    PresetFile writer;
    ASSERT_EQ(writer.write_mode_file(path("good"), mode_pattern(4)), kFileOk);
    const Bytes good = read_bytes(path("good.jib"));
    // Returns whichever of the nibble 0 and nibble 1 symbols differs from s, so the changed byte
    // decodes to another nibble.
    const auto other_symbol = [&](std::uint8_t s) { return good[20] == s ? good[21] : good[20]; };
    // An unknown symbol reads as nibble 15, so it must replace a symbol of another nibble.
    const std::size_t first_not_15 =
        static_cast<std::size_t>(std::find_if(good.begin() + 1000, good.end(), [&](auto b) { return b != good[35]; }) -
                                 good.begin());

    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    const Case cases[] = {
        {"value symbol changed", [&] { Bytes f = good; f[256 + 2 * 600] = other_symbol(f[256 + 2 * 600]); return f; }},
        {"unknown symbol", [&] { Bytes f = good; f[first_not_15] = f[36]; return f; }},  // 36..39 are drawn, unused
        {"symbol table changed", [&] { Bytes f = good; std::swap(f[20], f[21]); return f; }},
        {"filler in preamble", [&] { Bytes f = good; f[5] ^= 1; return f; }},
        {"empty", [] { return Bytes{}; }},
        {"shorter than the preamble", [&] { return Bytes(good.begin(), good.begin() + 255); }},
        {"preamble only", [&] { return Bytes(good.begin(), good.begin() + 256); }},
        {"header only", [&] { return Bytes(good.begin(), good.begin() + 256 + 2 * 256); }},
        {"CRC cut", [&] { return Bytes(good.begin(), good.end() - 3); }},
    };
    // The reader first loads the good file, so each case also proves that a rejected read keeps
    // the earlier values.
    for (const Case& c : cases) {
        write_bytes(path("bad.jib"), c.make());
        PresetFile reader;
        ASSERT_EQ(reader.read_mode_file(path("good")), kFileOk);
        EXPECT_EQ(reader.read_mode_file(path("bad")), kFileBadData) << c.what;
        EXPECT_EQ(reader.mode_values(), mode_pattern(4)) << c.what;
    }
    // The two trailing bytes are not needed: a file without them still reads.
    write_bytes(path("trimmed.jib"), Bytes(good.begin(), good.end() - 2));  // the tail is arbitrary
    EXPECT_EQ(writer.read_mode_file(path("trimmed")), kFileOk);
}

TEST(PresetHostile, ModeHeaderFieldsMustFitTheData)
{
    struct Case {
        const char* what;
        std::function<void(Crafted&)> change;
        FileResult expected;
    };
    // Each case changes one header field of a crafted file or its values. Only files whose fields
    // match the data actually present are accepted.
    const Case cases[] = {
        {"as crafted", [](Crafted&) {}, kFileOk},
        {"value count huge", [](Crafted& c) { c.value_count = 0x7FFFFFFF; }, kFileBadData},
        {"value count negative", [](Crafted& c) { c.value_count = -2; }, kFileBadData},
        {"value count one past", [](Crafted& c) { c.value_count = kSlots + 1; }, kFileBadData},
        // Older firmware wrote shorter files; they hold what they hold.
        {"fewer values than slots", [](Crafted& c) { c.value_count = kSlots - 1; c.values.pop_back(); }, kFileOk},
        {"a few values", [](Crafted& c) { c.value_count = 3; c.values.resize(3); }, kFileOk},
        {"no values", [](Crafted& c) { c.value_count = 0; c.values.clear(); }, kFileBadData},
        {"header huge", [](Crafted& c) { c.header_length = 0x7FFFFFF0; }, kFileBadData},
        {"header negative", [](Crafted& c) { c.header_length = -512; }, kFileBadData},
        {"header moved", [](Crafted& c) { c.header_length = 1000; }, kFileOk},
        {"more values", [](Crafted& c) { c.value_count = 3000; c.values.resize(3000, 9); }, kFileOk},
    };
    for (const Case& c : cases) {
        Crafted crafted;
        crafted.values = mode_pattern(6);
        c.change(crafted);
        PresetFile reader;
        const Bytes file = encode_file(craft_raw(crafted));
        // read_mode_data parses bytes in memory, so no file on disk is involved.
        ASSERT_EQ(reader.read_mode_data(file), c.expected) << c.what;
        if (c.expected == kFileOk) {
            // Accepted files return exactly the crafted values, whether they hold fewer than
            // kSlots values or more.
            EXPECT_EQ(reader.mode_values(), crafted.values) << c.what;
        }
    }
}

TEST(PresetHostile, SceneLayoutAndNameBlockLengthMustFitTheData)
{
    struct Case {
        const char* what;
        std::int32_t per_mode, modes, count, name_length;
        std::size_t name_bytes;
        FileResult expected;
        std::size_t names_read;
    };
    // Name block cases: a length of 5000 or a negative length still reads the 1000 bytes present,
    // but 5000 or 300 with only 200 bytes present is refused. Modes must tile the value count
    // exactly: 1934 × 8 = 15472, while 15470 does not.
    const Case cases[] = {
        {"standard", 1934, 8, 15472, 200, 200, kFileOk, 200},
        {"name length 5000 with 1000 present", 1934, 8, 15472, 5000, 1000, kFileOk, 1000},
        {"name length negative with 1000 present", 1934, 8, 15472, -1, 1000, kFileOk, 1000},
        {"name length 5000 with 200 present", 1934, 8, 15472, 5000, 200, kFileBadData, 0},
        {"name length past the data", 1934, 8, 15472, 300, 200, kFileBadData, 0},
        {"no names", 1934, 8, 15472, 0, 0, kFileOk, 0},
        {"modes do not tile the values", 1934, 8, 15470, 200, 200, kFileBadData, 0},
        {"too few values per mode", 1933, 8, 15464, 200, 200, kFileBadData, 0},
        {"no modes", 1934, 0, 15472, 200, 200, kFileBadData, 0},
        {"mode count overflows", 1934, 0x40000000, 15472, 200, 200, kFileBadData, 0},
        {"two larger modes", 2000, 2, 4000, 200, 200, kFileOk, 200},
    };
    for (const Case& c : cases) {
        Crafted crafted;
        crafted.values_per_mode = c.per_mode;
        crafted.mode_count = c.modes;
        crafted.value_count = c.count;
        // max keeps a negative count from sizing the vector. Every count in the table is
        // non-negative.
        crafted.values = pattern(std::max(c.count, 0), [](int i) { return (i * 31) & 0xFFFF; });
        crafted.name_length = c.name_length;
        crafted.name_bytes = c.name_bytes;
        const Bytes raw = craft_raw(crafted);
        PresetFile reader;
        // Mode 1 is requested, so the expected values below are the second per_mode-long slice.
        ASSERT_EQ(reader.read_scene_data(encode_file(raw), 1), c.expected) << c.what;
        if (c.expected != kFileOk)
            continue;
        EXPECT_EQ(reader.name_block().size(), c.names_read) << c.what;
        // Matches craft_raw: the names start 100 bytes after the CRC position, which is 512 + 2 ×
        // values.
        const std::size_t names_at = 512 + 2 * crafted.values.size() + 100;
        if (c.names_read > 0) {
            EXPECT_TRUE(std::equal(reader.name_block().begin(), reader.name_block().end(), raw.begin() + names_at));
        }
        // For "two larger modes" this slice is values 2000..3999.
        EXPECT_EQ(reader.mode_values(), std::vector<int>(crafted.values.begin() + c.per_mode,
                                                         crafted.values.begin() + 2 * c.per_mode))
            << c.what;
    }
}

// ---- folders ----

class PresetFolders : public PresetFiles {
protected:
    void SetUp() override
    {
        PresetFiles::SetUp();
        // A set XDG_CONFIG_HOME is remembered so TearDown can restore it, and an unset one is
        // unset again.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_xdg_ = old;
        // Pointing the config home into the temp folder makes the fallback folder xdg/QRT812-XE
        // under it.
        setenv("XDG_CONFIG_HOME", path("xdg").c_str(), 1);
        platform::set_program_folder_for_tests(path("program"));
        fs::create_directories(path("program/FileData"));
        fs::create_directories(path("xdg/QRT812-XE"));
        // The random suffix makes the name unique. As a relative name it is not found as given
        // from the current folder, so only the data and fallback folders can supply it.
        name_ = "zb_fallback_" + dir_.filename().string();  // relative, so "as given" misses
    }
    void TearDown() override
    {
        // The program-folder override is cleared first, so later tests see the normal folders.
        platform::set_program_folder_for_tests("");
        if (old_xdg_)
            setenv("XDG_CONFIG_HOME", old_xdg_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        PresetFiles::TearDown();
    }
    std::string in_data(const std::string& n) const { return path("program/FileData/" + n); }
    std::string in_fallback(const std::string& n) const { return path("xdg/QRT812-XE/" + n); }

    std::optional<std::string> old_xdg_;
    std::string name_;
};

TEST_F(PresetFolders, ReadLooksInTheDataFolderThenTheFallbackFolder)
{
    // The fallback folder is reported with a trailing slash.
    EXPECT_EQ(PresetFile::fallback_folder(), path("xdg/QRT812-XE/"));
    PresetFile data;
    EXPECT_EQ(data.read_mode_file_with_fallback(name_), kFileCannotOpen);

    ASSERT_EQ(data.write_mode_file(in_fallback(name_), mode_pattern(1)), kFileOk);
    ASSERT_EQ(data.read_mode_file_with_fallback(name_), kFileOk);
    EXPECT_EQ(data.mode_values(), mode_pattern(1));

    ASSERT_EQ(data.write_mode_file(in_data(name_), mode_pattern(2)), kFileOk);
    ASSERT_EQ(data.read_mode_file_with_fallback(name_), kFileOk);
    EXPECT_EQ(data.mode_values(), mode_pattern(2)) << "the data folder comes first";

    write_bytes(in_data(name_ + ".jib"), {1, 2, 3});
    // A damaged file in the data folder is reported as bad data. The search does not move on to
    // the fallback folder.
    EXPECT_EQ(data.read_mode_file_with_fallback(name_), kFileBadData) << "only a missing file falls through";
}

TEST_F(PresetFolders, ExistsAndDeleteFallBackToTheUserFolder)
{
    PresetFile data;
    EXPECT_FALSE(PresetFile::mode_file_exists(name_));
    // Deleting a file that exists nowhere gives kFileCannotOpen, not success.
    EXPECT_EQ(PresetFile::delete_mode_file(name_), kFileCannotOpen) << "nothing to delete is no success";

    ASSERT_EQ(data.write_mode_file(in_fallback(name_), mode_pattern(0)), kFileOk);
    ASSERT_EQ(data.write_mode_file(path("given"), mode_pattern(0)), kFileOk);
    EXPECT_TRUE(PresetFile::mode_file_exists(name_));
    EXPECT_TRUE(PresetFile::mode_file_exists(path("given")));

    EXPECT_EQ(PresetFile::delete_mode_file(path("given")), kFileOk);
    EXPECT_FALSE(fs::exists(path("given.jib")));
    // The bare name is found and deleted in the fallback folder.
    EXPECT_EQ(PresetFile::delete_mode_file(name_), kFileOk);
    EXPECT_FALSE(fs::exists(in_fallback(name_ + ".jib")));
    EXPECT_FALSE(PresetFile::mode_file_exists(name_));
    EXPECT_EQ(PresetFile::delete_mode_file(name_), kFileCannotOpen) << "deleted once, not twice";
}

TEST_F(PresetFolders, FindsModeFilesInEveryFolderOnce)
{
    PresetFile data;
    ASSERT_EQ(data.write_mode_file(in_data("b"), mode_pattern(0)), kFileOk);
    ASSERT_EQ(data.write_mode_file(in_data("a.JIB"), mode_pattern(0)), kFileOk);
    // A non-ASCII name checks that names survive the UTF-8 path handling.
    ASSERT_EQ(data.write_mode_file(in_fallback("低音"), mode_pattern(0)), kFileOk);
    write_bytes(in_data("notes.txt"), {1});
    fs::create_directories(in_data("folder.jib"));
    std::vector<std::string> names;
    for (const auto& f : PresetFile::find_mode_files()) {
        names.push_back(f.name);
        // Each reported path is a UTF-8 string that must name a regular file, so the folder named
        // folder.jib is left out.
        EXPECT_TRUE(fs::is_regular_file(platform::utf8_path(f.path))) << f.path;
    }
    // The current folder of the test run may hold mode files of its own: only the order of
    // ours is checked, and each once.
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    // at returns names.size() for a missing name, so this assertion requires a.jib to be listed at
    // all.
    ASSERT_LT(at("a.jib"), static_cast<long>(names.size()));
    // "a.JIB" is listed as "a.jib", and data-folder files come in name order.
    EXPECT_LT(at("a.jib"), at("b.jib"));
    // Data-folder files are listed before fallback-folder files.
    EXPECT_LT(at("b.jib"), at("低音.jib"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "b.jib"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "folder.jib"), 0);
}

TEST_F(PresetFolders, CreationErrorNamesWhyAFileCannotBeMade)
{
    // Returns an errno value: 0 when the file could be made. Making it is tested with a probe file
    // that must not remain.
    EXPECT_EQ(PresetFile::creation_error(path("fine")), 0);
    EXPECT_FALSE(fs::exists(path("fine.jib"))) << "the probe is removed";
    EXPECT_EQ(PresetFile::creation_error(path("no/such/folder/x")), ENOENT);
    // A 300-character name exceeds the usual 255-byte limit on a name.
    EXPECT_EQ(PresetFile::creation_error(path(std::string(300, 'n'))), ENAMETOOLONG);
    PresetFile data;
    ASSERT_EQ(data.write_mode_file(path("kept"), mode_pattern(0)), kFileOk);
    // An existing file counts as creatable and is not removed by the probe.
    EXPECT_EQ(PresetFile::creation_error(path("kept")), 0);
    EXPECT_TRUE(fs::exists(path("kept.jib"))) << "an existing file is left alone";
}

TEST_F(PresetFolders, LanguageSettingRoundTripsAndIsMinusOneWhenAbsent)
{
    // Settings live under the redirected config home, so each test starts with no language set.
    EXPECT_EQ(PresetFile::read_language_setting(), -1);
    ASSERT_TRUE(PresetFile::write_setting_number("Language", "Language", 2));
    EXPECT_EQ(PresetFile::read_language_setting(), 2);
    // folder_exists accepts a path with or without a trailing slash, and create_folder makes
    // missing parent folders too.
    EXPECT_TRUE(PresetFile::folder_exists(path("program/FileData/")));
    EXPECT_TRUE(PresetFile::create_folder(path("made/deeper/")));
    EXPECT_TRUE(PresetFile::folder_exists(path("made/deeper")));
}

}  // namespace
}  // namespace qrt::presets
