// The program-wide language index and the lookup of a row's text.
#include "text/text_row.h"

#include <atomic>

namespace qrt::text {

namespace {

// Written by the UI thread on a language switch, read by the link worker and the
// update thread while they build messages; relaxed is enough, only the value matters.
std::atomic<std::int8_t> g_language_index{kSimplifiedChinese};

bool valid_language(int index) { return index >= 0 && index < kLanguageCount; }

}  // namespace

int language_index() { return g_language_index.load(std::memory_order_relaxed); }

void set_language_index(int index) {
    if (valid_language(index)) g_language_index.store(static_cast<std::int8_t>(index), std::memory_order_relaxed);
}

const char* tr(const TextRow& row) { return row.text[language_index()]; }

const char* tr(const TextRow& row, int language) {
    return row.text[valid_language(language) ? language : kEnglish];
}

int language_identifier(int index) {
    switch (index) {
        case kSimplifiedChinese: return 2052;
        case kTraditionalChinese: return 1028;
        default: return 1033;
    }
}

}  // namespace qrt::text
