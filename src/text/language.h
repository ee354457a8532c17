// Choosing, storing and following the user-interface language.
#pragma once

#include <string>
#include <string_view>

#include "text/text_row.h"

namespace qrt::text {

// Language index for a Windows locale identifier: 2052 gives 0; 1028 and 3076 give 1;
// anything else gives 2.
int language_from_lcid(int lcid);

// Language index for a POSIX locale name such as "zh_CN.UTF-8", "zh_TW.Big5" or
// "zh_HK@euro": zh_CN gives 0; zh_TW and zh_HK give 1; anything else, including ""
// "C" and "POSIX", gives 2. Case and a '-' separator are accepted.
int language_from_locale_name(std::string_view name);

// Language index of the user's locale: the first non-empty of LC_ALL, LC_MESSAGES, LANG.
int system_language();

// The stored language index (key "Language" in the settings named "Language"), or -1
// when none is stored or the stored value is not 0..2.
int read_stored_language();

// Stores index as the language to start with next time; false when index is not 0..2
// or neither settings folder could be written.
bool store_language(int index);

// The language to start in: the stored one if any, else the system's.
int choose_language_at_start();

// Filter of the open/save file dialogs for files ending in ext (for example ".jib"),
// in the current language or the given one: "name(*ext)|*ext|all (*.*)|*.*||".
std::string file_dialog_filter(const char* ext);
std::string file_dialog_filter(const char* ext, int language);

// The connection-state row (connected, disconnected, connecting, link states) whose text
// in any language equals shown, so a status button keeps its meaning when the language
// changes. An empty text counts as disconnected (the button before the link's first
// report). nullptr when a non-empty text matches none: the button keeps its text.
const TextRow* match_connection_state(std::string_view shown);

}  // namespace qrt::text
