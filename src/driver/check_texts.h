#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/error_code.h"

// Every text of kelm-check, in UTF-8: its own messages and the English meaning of each of
// kelm's messages. kelm's messages themselves are those of core/texts.h, shown in UTF-8.
// %s and %u are filled in with fillIn().
namespace kelm::check_texts {

inline constexpr std::string_view usage =
    "kelm-check checks an assembly source with the cross-assembler kelm 2.0.\n"
    "Usage: kelm-check <name>.<asm> [/l]\n"
    "It assembles the source exactly as kelm does, writing the same files, and prints\n"
    "each error as NAME:LINE: error: MESSAGE (meaning).\n"
    "Exit status: 0 without errors, 1 with errors or a failed file, 2 after this text.\n";

// An error of the source: its name, its line, kelm's message and its English meaning.
inline constexpr std::string_view diagnostic = "%s:%u: error: %s (%s)\n";
// kelm's console message and its English meaning.
inline constexpr std::string_view consoleMessage = "%s (%s)\n";

// The last line: how many errors the source has.
inline constexpr std::string_view noErrors = "%s: no errors\n";
inline constexpr std::string_view oneError = "%s: 1 error\n";
inline constexpr std::string_view errors = "%s: %u errors\n";

// An error report of an earlier run, removed since the source has no errors now.
inline constexpr std::string_view staleReportRemoved =
    "%s: removed, the report of an earlier run (the source has no errors now)\n";
inline constexpr std::string_view staleReportKept =
    "%s: the report of an earlier run cannot be removed\n";

// The meanings of kelm's console messages.
inline constexpr std::string_view cannotOpenFileMeaning = "cannot open the file";
inline constexpr std::string_view outOfMemoryMeaning = "not enough memory for the assembly";

// The meanings of the error messages, indexed by error code like texts::errorMessages.
inline constexpr std::array<std::string_view, 6> errorMeanings{
    "bad command",        "missing label",        "bad number",
    "unknown definition", "bad data description", "segment overflow"};
static_assert(errorMeanings.size() == static_cast<std::size_t>(kLastErrorCode) + 1,
              "every error code has its meaning");

constexpr std::string_view meaningOf(ErrorCode code) {
  return errorMeanings[static_cast<std::size_t>(code)];
}

}  // namespace kelm::check_texts
