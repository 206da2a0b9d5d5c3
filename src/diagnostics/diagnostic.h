#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/column_range.h"
#include "core/error_code.h"

namespace kelm {

// The traps that kelm assembles without a word: each warning has a name, given on
// kelm-check's command line as -Wname and -Wno-name.
enum class WarningKind : std::uint8_t {
  jumpRange,         // a jump farther than a signed byte reaches
  stackSize,         // a stack size that is not what it looks like
  stackRepeated,     // the stack size set twice
  directiveInData,   // a directive inside a data section, which makes it a data line
  duplicateLabel,    // a label defined twice
  labelName,         // a label named like a register or an instruction
  jumpToData,        // a jump to a data label
  dataRange,         // a value outside a byte, a count outside 16 bits
  reserveBlank,      // "? 4": a reservation of nothing and a byte
  numberSuffix,      // text behind a number's suffix letter, which is ignored
  registerAsNumber,  // "ah" in data: the number 0ah
  afterEndseg,       // lines after "!endseg", never read
  ctrlZ,             // a Ctrl-Z that ends the file early
  labelBlank,        // a code label that holds a blank, as in "jmp start:"
  dataColon,         // a data label that holds a ":", as in "msg: 1 2 3"
  codeInData,        // a statement in a data section
};
inline constexpr std::size_t kWarningKinds = 16;

inline constexpr std::array<std::string_view, kWarningKinds> warningNames{
    "jump-range",      "stack-size",    "stack-repeated",     "directive-in-data",
    "duplicate-label", "label-name",    "jump-to-data",       "data-range",
    "reserve-blank",   "number-suffix", "register-as-number", "after-endseg",
    "ctrl-z",          "label-blank",   "data-colon",         "code-in-data"};

constexpr std::string_view warningName(WarningKind kind) {
  return warningNames[static_cast<std::size_t>(kind)];
}
std::optional<WarningKind> warningNamed(std::string_view name);

enum class Severity { error, warning, note };

// A place of the source that a diagnostic points to besides its own, with what it says of it.
struct RelatedNote {
  std::uint64_t line = 0;
  std::optional<ColumnRange> columns;
  std::string message;
};

// One thing a front end tells of a source line: one of kelm's errors, or a warning.
struct SourceDiagnostic {
  Severity severity = Severity::warning;
  std::optional<WarningKind> warning;  // of a warning
  std::optional<ErrorCode> error;      // of an error
  std::uint64_t line = 0;
  std::optional<ColumnRange> columns;  // byte offsets into the line's raw bytes
  std::string message;                 // a warning's text; kelm's message of an error
  std::string meaning;                 // of an error: what its message means
  std::vector<RelatedNote> notes;      // hints and related places, in the order told
};

// The code that names an error or a warning wherever it is shown (the editors, JSON, SARIF,
// the manuals): "E" and kelm's error number ("E2"), or the warning's option ("-Wjump-range").
std::string errorCodeName(ErrorCode code);
std::string warningCodeName(WarningKind kind);
std::string diagnosticCode(const SourceDiagnostic& diagnostic);

// The errors and the warnings of a source, each in line order, merged in line order with a
// line's errors before its warnings.
std::vector<SourceDiagnostic> inLineOrder(std::vector<SourceDiagnostic> errors,
                                          std::vector<SourceDiagnostic> warnings);

}  // namespace kelm
