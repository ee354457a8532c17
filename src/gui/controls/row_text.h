// A text row as Qt shows it: the row's UTF-8 text in the current (or a given) language.
#pragma once

#include <QString>

#include "text/text_row.h"

namespace qrt::gui {

inline QString row_text(const text::TextRow& row) { return QString::fromUtf8(text::tr(row)); }
inline QString row_text(const text::TextRow& row, int language) { return QString::fromUtf8(text::tr(row, language)); }

}  // namespace qrt::gui
