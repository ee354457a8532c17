// Choosing, storing and following the user-interface language.
#include "text/language.h"

#include <cstdlib>

#include "platform/settings.h"
#include "text/shared_rows.h"

namespace qrt::text {

namespace {

// The base name and the key are the same string.
constexpr const char* kLanguageSettings = "Language";  // settings base name
constexpr const char* kLanguageKey = "Language";

bool valid_language(int index) { return index >= 0 && index < kLanguageCount; }

// Only ASCII letters are folded, which is all the locale parts compared here need.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// Any other code, other Chinese locales included, falls back to English.
int language_from_lcid(int lcid) {
    switch (lcid) {
        case 2052: return kSimplifiedChinese;   // zh-CN
        case 1028:                              // zh-TW
        case 3076: return kTraditionalChinese;  // zh-HK
        default: return kEnglish;
    }
}

// "zh_TW.UTF-8" is cut at '.' to "zh_TW", and territory "TW" gives Traditional Chinese; "zh"
// alone, or "zh_SG", gives English.
int language_from_locale_name(std::string_view name) {
    // language[_territory][.codeset][@modifier]
    name = name.substr(0, name.find_first_of(".@"));
    const std::size_t separator = name.find_first_of("_-");
    if (separator == std::string_view::npos) return kEnglish;
    if (!equals_ignoring_case(name.substr(0, separator), "zh")) return kEnglish;
    const std::string_view territory = name.substr(separator + 1);
    if (equals_ignoring_case(territory, "CN")) return kSimplifiedChinese;
    if (equals_ignoring_case(territory, "TW") || equals_ignoring_case(territory, "HK")) return kTraditionalChinese;
    return kEnglish;
}

int system_language() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even when it is not Chinese: LC_ALL=C with
        // LANG=zh_CN gives English.
        if (value != nullptr && *value != '\0') return language_from_locale_name(value);
    }
    return kEnglish;
}

int read_stored_language() {
    // -1 stands for a missing setting; a stored index out of range is treated as missing too.
    const int stored = platform::read_setting_number(kLanguageSettings, kLanguageKey, -1);
    return valid_language(stored) ? stored : -1;
}

bool store_language(int index) {
    if (!valid_language(index)) return false;
    return platform::write_setting_number(kLanguageSettings, kLanguageKey, index);
}

int choose_language_at_start() {
    const int stored = read_stored_language();
    // A stored choice overrides the environment.
    return stored >= 0 ? stored : system_language();
}

std::string file_dialog_filter(const char* ext) { return file_dialog_filter(ext, language_index()); }

std::string file_dialog_filter(const char* ext, int language) {
    static constexpr const char* kDefaultFiles[kLanguageCount] = {"默认文件", "默認文件", "The default file"};
    static constexpr const char* kAllFiles[kLanguageCount] = {"所有文件", "所有文件", "All the files"};
    const int i = valid_language(language) ? language : kEnglish;
    const std::string e = ext != nullptr ? ext : "";
    // With ext ".bin" in English: "The default file(*.bin)|*.bin|All the files (*.*)|*.*||"; a
    // null ext leaves "(*)|*".
    return std::string(kDefaultFiles[i]) + "(*" + e + ")|*" + e + "|" + kAllFiles[i] + " (*.*)|*.*||";
}

const TextRow* match_connection_state(std::string_view shown) {
    // An empty text counts as disconnected.
    if (shown.empty()) return &kDisconnected;
    // Rows in the order they are tried: the first match wins, so a text shared by
    // two rows (both disconnected rows, or the link's "connected") maps to the first.
    const TextRow* const states[] = {&kConnected,     &kDisconnected,     &kDisconnectedPaused, &kConnecting,
                                     &kLinkConnected, &kLinkUnconnected, &kLinkDisconnect,     &kLinkReady};
    // Languages form the outer loop, so every row's first-language text is tried before any
    // second-language text.
    for (int language = 0; language < kLanguageCount; ++language) {
        for (const TextRow* row : states) {
            if (shown == row->text[language]) return row;
        }
    }
    return nullptr;
}

}  // namespace qrt::text
