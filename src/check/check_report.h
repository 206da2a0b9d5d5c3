#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/assembly.h"
#include "assembly/source_lines.h"
#include "check/check_options.h"
#include "check/check_texts.h"
#include "diagnostics/warnings.h"

namespace kelm {

// What the check of one source file found, as its three formats tell it.
struct FileCheck {
  enum class Outcome {
    checked,      // assembled, every file written
    cannotOpen,   // the source or an output could not be opened (`failedFile`)
    outOfMemory,  // memory ran out
  };

  std::string sourceName;  // as given
  Outcome outcome = Outcome::checked;
  std::string failedFile;  // of cannotOpen, as given
  // kelm's console message of the failure, in UTF-8 with its meaning; the name in it with
  // each byte that is no part of a UTF-8 character shown as U+FFFD.
  std::string failure;
  bool assembled = false;  // the source was read and assembled: the diagnostics are its own
  std::vector<SourceDiagnostic> diagnostics;  // errors and warnings, in line order
  std::size_t errorCount = 0;
  std::size_t warningCount = 0;
  std::vector<LabelDetail> labels;                // with --symbols
  std::optional<std::string> staleReportRemoved;  // the report removed
  // What standard error told of the report of an earlier run that stayed (see check()), in
  // UTF-8, the name in it shown as in `failure`.
  std::optional<std::string> staleReportKept;
  int status = 0;  // of this file alone
};

// The columns of the diagnostics, byte offsets into the lines of `source`, counted in
// characters as editors count them: in a line that is UTF-8 its characters, in any other
// its bytes (code page 866 has one byte a character). A range holds every character that
// one of its bytes belongs to, so that a range that holds a byte holds a character.
void countCharacters(std::vector<SourceDiagnostic>& diagnostics, std::string_view source);

// The column of a diagnostic's line as editors count them, from 1; none when unknown.
std::optional<std::uint32_t> firstColumn(const std::optional<ColumnRange>& columns);

// The text form: one line per diagnostic in the GCC form, notes under their diagnostic, the
// labels with --symbols, and a last line with the counts. File names are written as given,
// so that tools find the files. kelm's failures are left to the
// caller, which tells them on standard error.
std::string textReport(const FileCheck& file, Language language);

// One JSON array with an object per file.
std::string jsonReport(std::span<const FileCheck> files, Language language);

// A SARIF 2.1.0 log with one run of kelm-check over every file, ended with `status`: a
// rule for each error code and warning, described in `language` with a link to its section
// of the manual, and a result for each diagnostic, whose message links its notes. A
// relative file name is a URI relative to "%SRCROOT%", the directory `currentDirectory`
// (absolute, as the platform gives it), when it is known. The run succeeded unless
// kelm-check itself failed on a file (its `failure`, a report that stayed), which a
// notification then tells.
std::string sarifReport(std::span<const FileCheck> files, int status, Language language,
                        const std::optional<std::string>& currentDirectory);

// The address of the manual in `language`, from that of the English one, `englishPage`: the
// Russian manual's has ".ru" before the extension of its last part, or behind the last part
// when it has none ("README.md" and "README.ru.md", ".../manual" and ".../manual.ru").
std::string manualPage(std::string_view englishPage, Language language);

}  // namespace kelm
