#pragma once

#include <string>
#include <string_view>

namespace kelm {

// The manuals, doc/manual.md and doc/ru/manual.md, hold the instruction reference between these
// two lines.
inline constexpr std::string_view kReadmeTableBegin =
    "<!-- instruction-table begin: generated from src/translate/instruction_tables.h -->\n";
inline constexpr std::string_view kReadmeTableEnd = "<!-- instruction-table end -->\n";

// The languages of the two manuals: doc/manual.md in English, doc/ru/manual.md in Russian.
enum class ManualLanguage { english, russian };

// The instruction set as the Markdown reference that the manual of `language` carries, its
// marker lines included: a table of the operations with each statement and its bytes, one of
// the jumps, and the opcodes that begin statements of more than one operation.
std::string readmeTable(ManualLanguage language);

}  // namespace kelm
