// Firmware package files: decoding, writing, hostile headers and the chunk framing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "link/firmware_upgrade.h"

namespace qrt::link {
namespace {

namespace fs = std::filesystem;

// Byte i is (i * 37 + 11) mod 256, so bytes 0, 1 and 7 are 11, 48 and 14; because 37 is odd, any
// 256 consecutive bytes hold every value once and repeat only after 256, so a chunk read from the
// wrong offset shows up as a mismatch.
std::vector<std::uint8_t> counting_image(std::size_t n)
{
    std::vector<std::uint8_t> image(n);
    for (std::size_t i = 0; i < n; ++i)
        image[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return image;
}

// Gives each test its own folder, named from the run's random seed and the test name, and deletes
// it with everything inside when the test ends.
class TempDir {
public:
    TempDir() : path_(fs::temp_directory_path() / ("qrt_fw_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::create_directories(path_);
    }
    ~TempDir()
    {
        // The error_code overload of remove_all keeps a failed cleanup from throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // An empty name yields the folder itself, which one test uses as a path that is not a file.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

struct RoundTripCase {
    int kind;
    std::size_t length;
};

class PackageRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Each length is encoded under three seeds, so the round trip must hold for several alphabets, not
// just one.
TEST_P(PackageRoundTrip, DecodesWhatWasEncoded)
{
    const auto [kind, length] = GetParam();
    const auto image = counting_image(length);
    for (std::uint32_t seed : {1u, 2u, 77u}) {
        const auto file = encode_upgrade_package(kind, image, seed);
        // The header takes kPackageImageAt bytes and every image byte costs two stored bytes, so
        // 255 bytes make a file of kPackageImageAt + 510.
        ASSERT_EQ(file.size(), kPackageImageAt + 2 * length);
        UpgradePackage package;
        ASSERT_EQ(decode_upgrade_package(file, package), PackageStatus::Ok);
        EXPECT_EQ(package.kind, kind);
        EXPECT_EQ(package.image, image);
    }
}

// Lengths 255, 256 and 257 sit on either side of the 256-byte chunk, and kind 0x0102 needs both
// bytes of the kind field.
INSTANTIATE_TEST_SUITE_P(Sizes, PackageRoundTrip,
                         ::testing::Values(RoundTripCase{1, 1}, RoundTripCase{2, 255}, RoundTripCase{3, 256},
                                           RoundTripCase{4, 257}, RoundTripCase{5, 3000}, RoundTripCase{0x0102, 16}));

TEST(FirmwarePackage, FileRoundTripAndUnreadableFiles)
{
    TempDir dir;
    const auto image = counting_image(1000);
    ASSERT_TRUE(write_upgrade_package(dir.file("dsp.bin"), 4, image));
    UpgradePackage package;
    ASSERT_EQ(read_upgrade_package(dir.file("dsp.bin"), package), PackageStatus::Ok);
    EXPECT_EQ(package.kind, 4);
    EXPECT_EQ(package.image, image);

    // Two writes of the same image differ (fresh alphabet) yet decode alike.
    ASSERT_TRUE(write_upgrade_package(dir.file("dsp2.bin"), 4, image));
    // Raw file bytes are compared because decoding alone could not show that the two alphabets
    // differ.
    std::ifstream a(dir.file("dsp.bin"), std::ios::binary), b(dir.file("dsp2.bin"), std::ios::binary);
    const std::vector<char> fa{std::istreambuf_iterator<char>(a), {}}, fb{std::istreambuf_iterator<char>(b), {}};
    EXPECT_NE(fa, fb);

    // The kind of 9 is a marker that shows a failed read leaves the package unchanged.
    UpgradePackage untouched;
    untouched.kind = 9;
    EXPECT_EQ(read_upgrade_package(dir.file("missing.bin"), untouched), PackageStatus::CannotOpen);
    EXPECT_EQ(read_upgrade_package(dir.file(""), untouched), PackageStatus::CannotOpen);  // a folder
    EXPECT_EQ(read_upgrade_package("", untouched), PackageStatus::CannotOpen);
    EXPECT_EQ(untouched.kind, 9);
    EXPECT_FALSE(write_upgrade_package(dir.file("no/such/folder/x.bin"), 1, image));
}

TEST(FirmwarePackage, PackagesNotWrittenInTheirOwnAlphabetAreRefused)
{
    const auto good = encode_upgrade_package(1, std::vector<std::uint8_t>{0x12, 0x34, 0x56}, 5);
    // Byte 1 of the header holds the offset of the 16-byte alphabet.
    const std::size_t at = good[1];
    std::vector<std::uint8_t> alphabet(good.begin() + static_cast<std::ptrdiff_t>(at),
                                       good.begin() + static_cast<std::ptrdiff_t>(at + 16));
    // The smallest byte value not found among the 16 symbols.
    std::uint8_t stranger = 0;
    while (std::find(alphabet.begin(), alphabet.end(), stranger) != alphabet.end())
        ++stranger;
    // Stored symbols 16..19 are not part of the alphabet, nor is any byte outside it.
    const std::pair<const char*, std::function<void(std::vector<std::uint8_t>&)>> damages[] = {
        {"a repeated symbol", [&](auto& f) { f[at + 7] = f[at + 2]; }},
        {"a stored but unused symbol in the image", [&](auto& f) { f[kPackageImageAt] = f[at + 16]; }},
        {"a byte outside the alphabet in the image", [&](auto& f) { f[kPackageImageAt + 5] = stranger; }},
    };
    // Each damage goes to a fresh copy, so every case has exactly one fault.
    for (const auto& [what, damage] : damages) {
        auto file = good;
        damage(file);
        UpgradePackage package;
        package.kind = 9;
        EXPECT_EQ(decode_upgrade_package(file, package), PackageStatus::Malformed) << what;
        EXPECT_EQ(package.kind, 9) << what;  // untouched
    }
}

TEST(FirmwarePackage, KindIsLittleEndianAndOddTrailingByteIgnored)
{
    auto file = encode_upgrade_package(1, counting_image(4), 9);
    // Writing 0x00 then 0x01 yields kind 256 only if the first byte is the low one.
    file[kPackageKindAt] = 0x00;
    file[kPackageKindAt + 1] = 0x01;
    // A 4-byte image stores 8 bytes, so one extra byte leaves an odd count, and that byte must be
    // dropped rather than rejected.
    file.push_back(0x42);
    UpgradePackage package;
    ASSERT_EQ(decode_upgrade_package(file, package), PackageStatus::Ok);
    EXPECT_EQ(package.kind, 256);
    EXPECT_EQ(package.image, counting_image(4));
}

TEST(FirmwarePackage, HostileHeadersAreRejectedWithoutReadingPastThem)
{
    const auto good = encode_upgrade_package(2, counting_image(64), 3);
    UpgradePackage package;

    // Alphabet offsets whose 16 symbols would run into the kind field or beyond.
    for (int offset : {241, 250, 255}) {
        auto file = good;
        // Offset 240 puts the symbols at bytes 240 to 255; from 241 on, the last symbol falls
        // beyond byte 255.
        file[1] = static_cast<std::uint8_t>(offset);
        EXPECT_EQ(decode_upgrade_package(file, package), PackageStatus::Malformed) << offset;
    }
    // The last offset that keeps the alphabet inside the header is accepted.
    auto edge = good;
    // The alphabet is moved to byte 240 before the offset points there, so the image still decodes
    // under the same symbols.
    std::copy_n(good.begin() + good[1], 16, edge.begin() + 240);
    edge[1] = 240;
    ASSERT_EQ(decode_upgrade_package(edge, package), PackageStatus::Ok);
    EXPECT_EQ(package.image, counting_image(64));

    // Too short for the kind, or no image at all.
    for (std::size_t size : {std::size_t{0}, std::size_t{2}, std::size_t{257}, kPackageImageAt, kPackageImageAt + 1}) {
        const std::vector<std::uint8_t> file(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(decode_upgrade_package(file, package), PackageStatus::Malformed) << size;
    }
}

TEST(FirmwarePackage, ChunkPayloadCarriesAddressAndPadsBeyondTheImage)
{
    const auto image = counting_image(300);
    // A payload is a 3-byte big-endian address followed by the 256 image bytes starting there.
    const auto first = chunk_payload(image, 0);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(first[2], 0);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 256, first.begin() + 3));

    const auto last = chunk_payload(image, 256);
    // Address 256 is 0x000100, so only the middle byte is 1.
    EXPECT_EQ(last[1], 1);
    EXPECT_TRUE(std::equal(image.begin() + 256, image.end(), last.begin() + 3));
    // Only 44 of the 300 bytes remain past 256, so the rest of the chunk is filled with 0xFF.
    EXPECT_TRUE(std::all_of(last.begin() + 3 + 44, last.end(), [](std::uint8_t b) { return b == 0xFF; }));

    // 0x123400 is split into 0x12, 0x34, 0x00, and since it lies past the image the whole body is
    // 0xFF.
    const auto beyond = chunk_payload(image, 0x123400);
    EXPECT_EQ(beyond[0], 0x12);
    EXPECT_EQ(beyond[1], 0x34);
    EXPECT_EQ(beyond[2], 0x00);
    EXPECT_TRUE(std::all_of(beyond.begin() + 3, beyond.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(FirmwarePackage, BlockSizesAreWholeChunks)
{
    // The requested size is rounded down to a whole number of 256-byte chunks, never below 256 and
    // never above kMaxBlockSize: 511 gives 256 and 0 gives 256.
    const std::pair<int, int> cases[] = {{-5, 256}, {0, 256}, {255, 256}, {256, 256},  {300, 256},
                                         {511, 256}, {512, 512}, {4096, 4096}, {1 << 20, kMaxBlockSize}};
    for (const auto& [requested, used] : cases)
        EXPECT_EQ(effective_block_size(requested), used) << requested;
}

TEST(FirmwarePackage, JobsMapToPackageKinds)
{
    // Jobs 5 and 11 both map to kind 0, so an unlisted job is not the only way to get kind 0.
    const std::pair<int, int> cases[] = {{5, 0}, {6, 1}, {7, 2}, {8, 4}, {9, 5}, {10, 3}, {11, 0}};
    for (const auto& [job, kind] : cases)
        EXPECT_EQ(upgrade_kind_for_job(job), kind) << job;
}

}  // namespace
}  // namespace qrt::link
