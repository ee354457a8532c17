// Code page conversion of mode names through the C library's iconv.
#include "text/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

namespace qrt::text {

namespace {

// One conversion descriptor for the life of one call.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of in as it can; returns the bytes made and leaves in at the first
    // byte that could not be converted (empty when everything was).
    std::string convert(std::string_view& in)
    {
        std::string out;
        if (!valid())
            return out;
        char buffer[64];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            std::size_t src_left = in.size();
            char* dst = buffer;
            std::size_t dst_left = sizeof buffer;
            const std::size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            in.remove_prefix(in.size() - src_left);
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG)
                break;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return out;
    }

private:
    iconv_t cd_;
};

std::string escape(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte of a "\xNN" escape at the start of s.
std::optional<std::uint8_t> escaped_byte(std::string_view s)
{
    if (s.size() < 4 || s[0] != '\\' || s[1] != 'x' || hex_digit(s[2]) < 0 || hex_digit(s[3]) < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(hex_digit(s[2]) * 16 + hex_digit(s[3]));
}

// Length of the well-formed UTF-8 sequence at the start of s, 0 when there is none.
std::size_t utf8_length(std::string_view s)
{
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = b(0);
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                : lead >= 0xF0 && lead < 0xF5   ? 4 : 0;
    if (n == 0 || s.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80)
            return 0;
    // Overlong and surrogate forms are not characters either.
    if ((lead == 0xE0 && b(1) < 0xA0) || (lead == 0xED && b(1) >= 0xA0) || (lead == 0xF0 && b(1) < 0x90) ||
        (lead == 0xF4 && b(1) >= 0x90))
        return 0;
    return n;
}

bool is_control(std::uint8_t b) { return b < 0x20 || b == 0x7F; }

}  // namespace

const char* code_page(int language)
{
    switch (language) {
    case 0: return "CP936";
    case 1: return "CP950";
    default: return "CP1252";
    }
}

std::string decode_name(std::span<const std::uint8_t> bytes, int language)
{
    std::size_t end = 0;
    while (end < bytes.size() && bytes[end] != 0)
        ++end;
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), end);
    Converter to_utf8("UTF-8", code_page(language));
    std::string out;
    std::size_t k = 0;
    while (k < all.size()) {
        // Control bytes would decode to invisible characters: they are shown as escapes too.
        std::size_t run = k;
        while (run < all.size() && !is_control(static_cast<std::uint8_t>(all[run])))
            ++run;
        std::string_view in = all.substr(k, run - k);
        out += to_utf8.convert(in);
        k = run - in.size();
        if (k < all.size())
            out += escape(static_cast<std::uint8_t>(all[k++]));
    }
    return out;
}

std::size_t whole_characters(std::span<const std::uint8_t> bytes, std::size_t max_bytes, int language)
{
    const std::size_t limit = std::min(bytes.size(), max_bytes);
    if (language != 0 && language != 1)
        return limit;  // Windows-1252 has one byte per character
    std::size_t i = 0;
    while (i < limit) {
        const std::size_t step = bytes[i] >= 0x81 && bytes[i] <= 0xFE && i + 1 < bytes.size() ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

EncodedName encode_name(std::string_view utf8, int language, std::size_t max_bytes)
{
    EncodedName result;
    Converter from_utf8(code_page(language), "UTF-8");
    while (!utf8.empty()) {
        std::string bytes;
        std::size_t used = 0;
        if (const auto byte = escaped_byte(utf8)) {
            bytes.push_back(static_cast<char>(*byte));
            used = 4;
        } else if ((used = utf8_length(utf8)) == 0) {
            result.refused = escape(static_cast<std::uint8_t>(utf8[0]));
            return result;
        } else {
            std::string_view one = utf8.substr(0, used);
            bytes = from_utf8.convert(one);
            if (!one.empty() || bytes.empty()) {
                result.refused.assign(utf8.substr(0, used));
                return result;
            }
        }
        if (result.bytes.size() + bytes.size() > max_bytes) {
            result.cut = true;
            return result;
        }
        result.bytes += bytes;
        utf8.remove_prefix(used);
    }
    return result;
}

}  // namespace qrt::text
