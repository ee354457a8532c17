// Mode names as the amplifier and its other tools store them: bytes in the Windows code page
// of the interface language (GBK for Simplified Chinese, Big5 for Traditional Chinese,
// Windows-1252 for English). These turn such bytes into UTF-8 text and back, cutting only
// between characters, and show a byte that is no character as "\xNN" so that nothing is
// silently dropped (the same escape turns back into that byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qrt::text {

// The code page name for iconv of language index 0..2; English's for anything else.
const char* code_page(int language);

// UTF-8 text of name bytes (up to the first zero byte).
std::string decode_name(std::span<const std::uint8_t> bytes, int language);

struct EncodedName {
    std::string bytes;     // at most the requested size, never half a character
    bool cut = false;      // characters were left off to fit
    std::string refused;   // the first character the code page cannot hold (UTF-8); empty when none
    bool ok() const { return refused.empty(); }
};

// The length of the longest start of bytes, at most max_bytes, that does not end inside a
// character of the code page of language (a double-byte character of GBK or Big5).
std::size_t whole_characters(std::span<const std::uint8_t> bytes, std::size_t max_bytes, int language);

// Name bytes of UTF-8 text in the code page of language, at most max_bytes long. Text that
// is not UTF-8 is refused as a whole (refused holds its first bad byte as "\xNN").
EncodedName encode_name(std::string_view utf8, int language, std::size_t max_bytes);

}  // namespace qrt::text
