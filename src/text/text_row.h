// Text rows (one UI text in three languages) and the program-wide language index.
#pragma once

#include <cstdint>

namespace qrt::text {

// Language indices; the order of a row's entries.
inline constexpr int kSimplifiedChinese = 0;
inline constexpr int kTraditionalChinese = 1;
inline constexpr int kEnglish = 2;
inline constexpr int kLanguageCount = 3;

// One shown text: UTF-8, [0] Simplified Chinese, [1] Traditional Chinese, [2] English.
// Rows are constant data; every entry is a non-null string.
struct TextRow {
    const char* text[kLanguageCount];
};

// The current language index, 0..2. Read by every thread that builds text.
int language_index();
// Makes index the current language. Anything outside 0..2 is ignored, so the index
// can never select a missing entry.
void set_language_index(int index);

// The row's text in the current language.
const char* tr(const TextRow& row);
// The row's text in the given language; an index outside 0..2 gives English.
const char* tr(const TextRow& row, int language);

// Language identifier for system facilities (message boxes, file dialogs):
// 2052, 1028, 1033 for indices 0, 1, 2; English's for anything else.
int language_identifier(int index);

}  // namespace qrt::text
