// Mode names in the code pages of the three languages: round trips, cutting on character
// boundaries, bytes that are no character, and characters a code page cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/code_page.h"
#include "text/text_row.h"

namespace qrt::text {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CodePage, NamesRoundTripInEachLanguage)
{
    struct Case { int language; std::string text; std::string bytes; } cases[] = {
        {kSimplifiedChinese, "低音炮", "\xB5\xCD\xD2\xF4\xC5\xDA"},
        {kTraditionalChinese, "低音", "\xA7\x43\xAD\xB5"},
        {kEnglish, "Café Bässe", "Caf\xE9 B\xE4sse"},
        {kSimplifiedChinese, "Mode1", "Mode1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const EncodedName e = encode_name(c.text, c.language, 25);
        ASSERT_TRUE(e.ok());
        EXPECT_FALSE(e.cut);
        EXPECT_EQ(e.bytes, c.bytes);
        EXPECT_EQ(decode_name(bytes_of(e.bytes), c.language), c.text);
    }
}

TEST(CodePage, CutsBetweenCharactersOnly)
{
    // "a" and 12 Chinese characters: 25 bytes in GBK; 20 bytes would end inside a character.
    const std::string name = "a一二三四五六七八九十百千";
    const EncodedName table = encode_name(name, kSimplifiedChinese, 25);
    EXPECT_EQ(table.bytes.size(), 25u);
    EXPECT_FALSE(table.cut);
    const EncodedName device = encode_name(name, kSimplifiedChinese, 20);
    EXPECT_TRUE(device.cut);
    EXPECT_EQ(device.bytes.size(), 19u);
    EXPECT_EQ(decode_name(bytes_of(device.bytes), kSimplifiedChinese), "a一二三四五六七八九");
    // Bytes already encoded are cut the same way.
    EXPECT_EQ(whole_characters(bytes_of(table.bytes), 20, kSimplifiedChinese), 19u);
    EXPECT_EQ(whole_characters(bytes_of(table.bytes), 21, kSimplifiedChinese), 21u);
    EXPECT_EQ(whole_characters(bytes_of("Caf\xE9 B\xE4sse and more of it"), 20, kEnglish), 20u);
    // 30 ASCII characters are cut at 25 and 20 bytes.
    EXPECT_EQ(encode_name(std::string(30, 'x'), kEnglish, 25).bytes, std::string(25, 'x'));
    EXPECT_EQ(encode_name(std::string(30, 'x'), kEnglish, 20).bytes, std::string(20, 'x'));
}

TEST(CodePage, BytesThatAreNoCharacterShowAndComeBack)
{
    // A lone GBK lead byte at the end, a control byte, and 0x81 (unassigned in Windows-1252).
    const std::string raw = "\xB5\xCD\x01" "A\xD2";
    const std::string shown = decode_name(bytes_of(raw), kSimplifiedChinese);
    EXPECT_EQ(shown, "低\\x01A\\xD2");
    EXPECT_EQ(encode_name(shown, kSimplifiedChinese, 25).bytes, raw);
    EXPECT_EQ(decode_name(bytes_of("x\x81y"), kEnglish), "x\\x81y");
    // Decoding ends at the first zero byte.
    EXPECT_EQ(decode_name(std::vector<std::uint8_t>{'A', 0, 'B'}, kEnglish), "A");
}

TEST(CodePage, RefusesWhatTheCodePageCannotHold)
{
    const EncodedName chinese_in_english = encode_name("Bass 低音", kEnglish, 25);
    EXPECT_FALSE(chinese_in_english.ok());
    EXPECT_EQ(chinese_in_english.refused, "低");
    const EncodedName not_utf8 = encode_name("ab\xFF", kSimplifiedChinese, 25);
    EXPECT_FALSE(not_utf8.ok());
    EXPECT_EQ(not_utf8.refused, "\\xFF");
}

}  // namespace
}  // namespace qrt::text
