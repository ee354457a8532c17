// Firmware packages of the amplifier's programmable parts, and the upgrade job that streams
// a package's image to the device in 256-byte chunks.
//
// A package is a 256-byte header whose byte 1 gives the offset of a 16-symbol alphabet,
// the package kind (16 bits, little-endian) at 256, then the image from 258 with every
// byte written as two symbols, high nibble first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qrt::link {

inline constexpr std::size_t kPackageHeaderLength = 256;
inline constexpr std::size_t kPackageKindAt = 256;
inline constexpr std::size_t kPackageImageAt = 258;
inline constexpr std::size_t kAlphabetSymbols = 16;
inline constexpr std::size_t kChunkBytes = 256;
inline constexpr int kDefaultBlockSize = 256;  // works for every package kind
inline constexpr int kMaxBlockSize = 65536;
// Chunk addresses travel as 24 bits: every chunk of the last block, padding included,
// must still have an address.
inline constexpr std::size_t kMaxImageBytes = (std::size_t{1} << 24) - kMaxBlockSize;

enum class PackageStatus {
    Ok,
    CannotOpen,
    // Too short for the kind, an alphabet that would leave the header or repeats a
    // symbol, an image with a symbol outside the alphabet, an empty image or one beyond
    // 24-bit addressing.
    Malformed,
};

struct UpgradePackage {
    int kind = 0;
    std::vector<std::uint8_t> image;  // the T decoded bytes
};

// Decodes a whole package; an odd trailing byte is ignored. `out` is filled only on Ok.
PackageStatus decode_upgrade_package(std::span<const std::uint8_t> file, UpgradePackage& out);
// Reads and decodes the file at path (UTF-8). CannotOpen when it cannot be read.
PackageStatus read_upgrade_package(const std::string& path, UpgradePackage& out);

// The file bytes of a package with a fresh random header and alphabet (seeded by seed).
std::vector<std::uint8_t> encode_upgrade_package(int kind, std::span<const std::uint8_t> image, std::uint32_t seed);
// Writes such a package (for tests and the simulator's demos); false when it was not written.
bool write_upgrade_package(const std::string& path, int kind, std::span<const std::uint8_t> image);

// Package kind of upgrade jobs 6..10 (1, 2, 4, 5, 3); 0 for any other job.
int upgrade_kind_for_job(int k);
// Block size an upgrade really uses: a multiple of 256 from 256 to kMaxBlockSize. Anything
// below 256 would send nothing and never end, so it becomes the default.
int effective_block_size(int requested);
// Command 255 payload for the chunk at address: 3 address bytes, high first, then 256
// image bytes; bytes beyond the image are sent as 0xFF padding (erased flash).
std::array<std::uint8_t, 3 + kChunkBytes> chunk_payload(std::span<const std::uint8_t> image, std::uint32_t address);

}  // namespace qrt::link
