#pragma once

#include <string>
#include <string_view>

#include "derived_files/readme_table.h"

namespace kelm {

// The manuals, doc/manual.md and doc/ru/manual.md, hold the table of kelm's error messages
// between these two lines.
inline constexpr std::string_view kMeaningsTableBegin =
    "<!-- error-table begin: generated from src/core/texts.h and "
    "src/diagnostics/diagnostic_texts.h -->\n";
inline constexpr std::string_view kMeaningsTableEnd = "<!-- error-table end -->\n";

// kelm's error messages as the Markdown table of the manual of `language`, its marker lines
// included: each code with kelm's message, its meaning in the words that kelm-check, kelm-lsp
// and the page print beside it, and what raises it.
std::string meaningsTable(ManualLanguage language);

}  // namespace kelm
