// Signed update files and the checks a download must pass before it may run.
#include <gtest/gtest.h>

#include "update/executable_format.h"
#include "update_fixture.h"

namespace qrt::update::testing {

namespace {

TEST(UpdateSignature, OnlyTheUnchangedFileWithTheTrustedKeyVerifies)
{
    // The pair is generated on each run, independent of the committed test key.
    const auto pair = generate_key_pair();
    ASSERT_TRUE(pair);
    const Bytes program{'p', 'r', 'o', 'g', 'r', 'a', 'm'};
    const Bytes signed_file = sign_program(program, pair->secret_key);
    // The signature is appended: the file is the program followed by kSignatureSize bytes, and
    // verification gives back just the program part.
    ASSERT_EQ(signed_file.size(), program.size() + kSignatureSize);
    const auto verified = verified_program(signed_file, pair->public_key);
    ASSERT_TRUE(verified);
    EXPECT_EQ(Bytes(verified->begin(), verified->end()), program);

    struct Case {
        const char* name;
        Bytes file;
    };
    // Flips one bit at the given offset, for the single-byte changes below.
    auto changed = [&](std::size_t at) {
        Bytes b = signed_file;
        b[at] ^= 0x01;
        return b;
    };
    Bytes longer = signed_file;
    longer.push_back(0);
    // Any change to a program byte or a signature byte, or to the length in either direction, must
    // fail, as must a signature with an empty program and a file shorter than one signature.
    const Case cases[] = {
        {"first program byte", changed(0)},
        {"last program byte", changed(program.size() - 1)},
        {"signature byte", changed(signed_file.size() - 1)},
        {"one byte short", Bytes(signed_file.begin(), signed_file.end() - 1)},
        {"one byte more", longer},
        {"signature alone", Bytes(signed_file.end() - kSignatureSize, signed_file.end())},
        {"shorter than a signature", Bytes(10, 0)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(verified_program(c.file, pair->public_key)) << c.name;
    EXPECT_FALSE(verified_program(signed_file, generate_key_pair()->public_key)) << "another key";
}

TEST(UpdateSignature, KeysTravelAsHexText)
{
    const auto pair = generate_key_pair();
    ASSERT_TRUE(pair);
    // Spaces around the text and a trailing newline are accepted; an empty string, one digit
    // short, one digit extra and a non-hex digit are rejected, and a public key's hex is too short
    // for a secret key.
    EXPECT_EQ(parse_public_key("  " + to_hex(pair->public_key) + "\n"), pair->public_key);
    EXPECT_EQ(parse_secret_key(to_hex(pair->secret_key.bytes))->bytes, pair->secret_key.bytes);
    const std::string hex = to_hex(pair->public_key);
    EXPECT_FALSE(parse_public_key(""));
    EXPECT_FALSE(parse_public_key(hex.substr(1)));
    EXPECT_FALSE(parse_public_key(hex + "0"));
    EXPECT_FALSE(parse_public_key("g" + hex.substr(1)));
    EXPECT_FALSE(parse_secret_key(hex));
    // The committed test pair belongs together.
    const SecretKey test_key = test_secret_key();
    // public_key_of takes the second half of the secret key, so this also checks that layout.
    EXPECT_TRUE(verified_program(sign_program(Bytes{1, 2, 3}, test_key), public_key_of(test_key)));
}

TEST(ExecutableFormat, OnlyProgramsForThisMachinePass)
{
    const Bytes own = read_bytes(UPDATE_PROBE_NEW);
    EXPECT_TRUE(is_executable_for_this_machine(own));
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = own;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    // The offsets follow the case names: 1 in the magic, 4 word size, 5 byte order, 16 file type,
    // 18 machine. Each replacement differs from the original, since 1 and 2 swap and XOR with 0x7F
    // always changes a byte.
    const Case cases[] = {
        {"text", Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}},
        {"no magic", changed(1, 'X')},
        {"other word size", changed(4, own[4] == 2 ? 1 : 2)},
        {"other byte order", changed(5, own[5] == 1 ? 2 : 1)},
        {"relocatable object", changed(16, 1)},
        {"other machine", changed(18, static_cast<std::uint8_t>(own[18] ^ 0x7F))},
        {"header cut short", Bytes(own.begin(), own.begin() + 40)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(is_executable_for_this_machine(c.file)) << c.name;
}

}  // namespace

}  // namespace qrt::update::testing
