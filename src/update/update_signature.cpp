// Signing and verifying update files with libsodium.
#include "update/update_signature.h"

#include <sodium.h>

namespace qrt::update {

namespace {

// These asserts stop the build when the header's fixed sizes differ from libsodium's.
static_assert(kSignatureSize == crypto_sign_BYTES);
static_assert(std::tuple_size_v<PublicKey> == crypto_sign_PUBLICKEYBYTES);
static_assert(sizeof(SecretKey::bytes) == crypto_sign_SECRETKEYBYTES);

// sodium_init is safe to call from several threads and more than once.
bool sodium_ready()
{
    // sodium_init gives 0 on first success, 1 when already done and -1 on failure.
    return sodium_init() >= 0;
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> parse_hex(std::string_view hex)
{
    // Surrounding blanks are trimmed; empty or all-blank text gives nullopt before last is used.
    const auto first = hex.find_first_not_of(" \t\r\n");
    const auto last = hex.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    hex = hex.substr(first, last - first + 1);
    // Exactly two digits per byte, no prefix or separators.
    if (hex.size() != 2 * N)
        return std::nullopt;
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        int value = 0;
        for (char c : hex.substr(2 * i, 2)) {
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return std::nullopt;
            // Two digits make one byte, high digit first: "a7" gives 10 * 16 + 7 = 167.
            value = value * 16 + digit;
        }
        out[i] = static_cast<std::uint8_t>(value);
    }
    return out;
}

}  // namespace

SecretKey::~SecretKey()
{
    // sodium_memzero is used because the compiler may not remove it as a dead store.
    sodium_memzero(bytes.data(), bytes.size());
}

std::optional<KeyPair> generate_key_pair()
{
    if (!sodium_ready())
        return std::nullopt;
    KeyPair pair;
    crypto_sign_keypair(pair.public_key.data(), pair.secret_key.bytes.data());
    return pair;
}

std::string to_hex(std::span<const std::uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High nibble first, in lower case: 0xA7 gives "a7".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::optional<PublicKey> parse_public_key(std::string_view hex)
{
    return parse_hex<crypto_sign_PUBLICKEYBYTES>(hex);
}

std::optional<SecretKey> parse_secret_key(std::string_view hex)
{
    auto bytes = parse_hex<crypto_sign_SECRETKEYBYTES>(hex);
    if (!bytes)
        return std::nullopt;
    SecretKey key;
    key.bytes = *bytes;
    // The parsed copy is wiped before it goes out of scope; each SecretKey copy wipes itself on
    // destruction.
    sodium_memzero(bytes->data(), bytes->size());
    return key;
}

std::vector<std::uint8_t> sign_program(std::span<const std::uint8_t> program, const SecretKey& key)
{
    std::vector<std::uint8_t> out(program.begin(), program.end());
    // The copy is already made, but an empty result is returned when libsodium cannot start.
    if (!sodium_ready())
        return {};
    out.resize(program.size() + kSignatureSize);
    // The 64-byte signature fills the space right after the program; nullptr means its length is
    // not reported back.
    crypto_sign_detached(out.data() + program.size(), nullptr, program.data(), program.size(), key.bytes.data());
    return out;
}

std::optional<std::span<const std::uint8_t>> verified_program(std::span<const std::uint8_t> signed_file,
                                                              const PublicKey& key)
{
    // A file of exactly 64 bytes is checked as the signature of an empty program.
    if (signed_file.size() < kSignatureSize || !sodium_ready())
        return std::nullopt;
    const auto program = signed_file.first(signed_file.size() - kSignatureSize);
    const auto signature = signed_file.last(kSignatureSize);
    if (crypto_sign_verify_detached(signature.data(), program.data(), program.size(), key.data()) != 0)
        return std::nullopt;
    // The span points into signed_file and is only usable while that buffer lives.
    return program;
}

}  // namespace qrt::update
