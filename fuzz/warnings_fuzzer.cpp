// Runs kelm-check's analysis on the fuzzer's bytes as the source: the assembly with its
// details, the warnings and the errors with their hints, in both languages. Whatever the
// source, nothing may crash, and every diagnostic keeps its form:
// - it stands on a line of the source, in line order, as does every note;
// - its columns lie in its line's raw bytes, not empty, and hold a character as kelm-check
//   counts them;
// - its text, and every note's, is non-empty UTF-8 without a line end;
// - a warning has its name, an error its code and meaning;
// and the lines the analysis reads have the texts that kelm's reader gives them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/assembly.h"
#include "assembly/source_lines.h"
#include "check/check_report.h"
#include "diagnostics/error_diagnostics.h"
#include "diagnostics/warnings.h"
#include "invariant.h"
#include "source/source_reader.h"

namespace kelm::fuzz {
namespace {

void checkPlace(const SourceLines& lines, std::uint64_t line,
                const std::optional<ColumnRange>& columns) {
  const SourceLine* at = lines.line(line);
  check(at != nullptr, "a diagnostic stands on a line of the source");
  if (columns) {
    check(columns->begin < columns->end, "columns are not empty");
    check(columns->end <= at->raw.size() + 1, "columns lie in the line");
  }
}

// The columns as kelm-check gives them, counted in characters: not empty either.
void checkCharacters(std::vector<SourceDiagnostic> found, std::string_view source) {
  countCharacters(found, source);
  for (const SourceDiagnostic& diagnostic : found) {
    check(!diagnostic.columns || diagnostic.columns->begin < diagnostic.columns->end,
          "a diagnostic's characters are not empty");
    for (const RelatedNote& note : diagnostic.notes) {
      check(!note.columns || note.columns->begin < note.columns->end,
            "a note's characters are not empty");
    }
  }
}

void checkText(std::string_view text) {
  check(!text.empty(), "a diagnostic says something");
  check(text.find('\n') == std::string_view::npos, "a text holds no line end");
  check(shownText(text) == text, "a text is UTF-8");
}

void checkDiagnostics(const SourceLines& lines, const std::vector<SourceDiagnostic>& found) {
  std::uint64_t previous = 0;
  for (const SourceDiagnostic& diagnostic : found) {
    check(diagnostic.line >= previous, "diagnostics come in line order");
    previous = diagnostic.line;
    checkPlace(lines, diagnostic.line, diagnostic.columns);
    checkText(diagnostic.message);
    if (diagnostic.severity == Severity::warning) {
      check(diagnostic.warning.has_value() && !diagnostic.error, "a warning has its name");
    } else {
      check(diagnostic.error.has_value() && !diagnostic.meaning.empty(),
            "an error has its code and meaning");
    }
    for (const RelatedNote& note : diagnostic.notes) {
      checkPlace(lines, note.line, note.columns);
      checkText(note.message);
    }
  }
}

}  // namespace
}  // namespace kelm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelm;
  const std::string source(reinterpret_cast<const char*>(data), size);
  AssemblyRequest request;
  request.source = source;
  request.details = true;
  const Assembly assembly = assemble(request);
  const SourceLines lines = sourceLinesOf(source);
  AsmSourceReader reader(source);
  std::string text;
  for (const SourceLine& line : lines.lines) {
    reader.readNormalised(text);
    fuzz::check(line.text == text, "a line's text is the reader's");
    fuzz::check(line.columns.size() == line.text.size(), "every character has its column");
  }
  fuzz::check(reader.atEnd(), "the lines end where the reader's do");
  for (const auto language : {Language::english, Language::russian}) {
    const std::vector<SourceDiagnostic> warnings = warningsOf(assembly, source, language);
    const std::vector<SourceDiagnostic> errors = errorsOf(assembly, source, language);
    fuzz::checkDiagnostics(lines, warnings);
    fuzz::checkDiagnostics(lines, errors);
    fuzz::checkCharacters(warnings, source);
    fuzz::checkCharacters(errors, source);
  }
  return 0;
}
