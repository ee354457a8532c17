// Ed25519 signatures of update files (libsodium): a signed file is the program followed
// by a detached signature of it. Keys travel as hexadecimal text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qrt::update {

inline constexpr std::size_t kSignatureSize = 64;

using PublicKey = std::array<std::uint8_t, 32>;

// Wiped when it goes out of scope.
class SecretKey {
public:
    SecretKey() = default;
    ~SecretKey();
    SecretKey(const SecretKey&) = default;
    SecretKey& operator=(const SecretKey&) = default;
    std::array<std::uint8_t, 64> bytes{};
};

struct KeyPair {
    PublicKey public_key{};
    SecretKey secret_key;
};

// A fresh key pair; nullopt when the library cannot start.
std::optional<KeyPair> generate_key_pair();

std::string to_hex(std::span<const std::uint8_t> bytes);
// Exactly 64 (public) or 128 (secret) hexadecimal digits, surrounding white space allowed.
std::optional<PublicKey> parse_public_key(std::string_view hex);
std::optional<SecretKey> parse_secret_key(std::string_view hex);

// program + signature of program; empty when the library cannot start.
std::vector<std::uint8_t> sign_program(std::span<const std::uint8_t> program, const SecretKey& key);

// The program part of signed_file when its signature is good for key; nullopt otherwise
// (too short for a signature, any byte changed, another key).
std::optional<std::span<const std::uint8_t>> verified_program(std::span<const std::uint8_t> signed_file,
                                                              const PublicKey& key);

}  // namespace qrt::update
