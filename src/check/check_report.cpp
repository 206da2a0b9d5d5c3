/*
 * Shapes diagnostics for people to read: byte columns become character columns, and a checked file
 * becomes lines of text in the language asked for. countCharacters() changes the column ranges in
 * place, and firstColumn() and textReport() then only add 1. The conversion therefore has to run
 * before a report for its columns to be in characters, and once only, since a second run would
 * take characters for bytes.
 */
#include "check/check_report.h"

#include <algorithm>

#include "diagnostics/counted_text.h"
#include "diagnostics/diagnostic.h"

namespace kelm {

using check_texts::Text;

namespace {

// The values fill the placeholders in order. They are views, often of temporaries that live until
// the end of the calling statement, so they may be used in the call but not kept.
std::string say(Text id, Language language, std::initializer_list<std::string_view> values) {
  return fillInCounted(check_texts::text(id, language), values);
}

// Appends FILE:LINE: or FILE:LINE:COLUMN: to the text.
void appendPlace(std::string& text, std::string_view file, std::uint64_t line,
                 const std::optional<ColumnRange>& columns) {
  text += file;
  text += ':';
  text += std::to_string(line);
  text += ':';
  if (const auto column = firstColumn(columns)) {
    text += std::to_string(*column);
    text += ':';
  }
}

}  // namespace

void countCharacters(std::vector<SourceDiagnostic>& diagnostics, std::string_view source) {
  // Line n starts at starts[n - 1]; a source "ab\ncd" gives 0 and 3.
  std::vector<std::size_t> starts{0};
  for (std::size_t at = source.find('\n'); at != std::string_view::npos;
       at = source.find('\n', at + 1)) {
    starts.push_back(at + 1);
  }
  const auto convert = [&](std::uint64_t line, std::optional<ColumnRange>& columns) {
    if (!columns || line == 0 || line > starts.size()) {
      return;
    }
    const std::size_t start = starts[line - 1];
    // The line end is left out, and a last line without one runs to the end of the source.
    const std::size_t end = line < starts.size() ? starts[line] - 1 : source.size();
    const std::string_view raw = source.substr(start, end - start);
    if (!isUtf8(raw)) {
      return;
    }
    // The characters that begin before the byte `offset`.
    const auto before = [&](std::uint32_t offset) {
      const std::string_view bytes = raw.substr(0, std::min<std::size_t>(offset, raw.size()));
      const auto continuations = std::count_if(bytes.begin(), bytes.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
      });
      // In a line of the bytes C3 A9 78 the offset 3 gives 3 - 1 = 2. An offset beyond the line
      // keeps its surplus, one column for a byte.
      return offset - static_cast<std::uint32_t>(continuations);
    };
    // The first character is the one its first byte belongs to.
    const std::uint32_t first =
        columns->begin < raw.size() ? before(columns->begin + 1) - 1 : before(columns->begin);
    // The range from 1 to 2, the second byte of C3 A9, becomes 0 to 1: before(2) - 1 = 0 and
    // before(2) = 1. Using before(1) for the start would give 1 and an empty range.
    columns = ColumnRange{first, before(columns->end)};
  };
  for (SourceDiagnostic& diagnostic : diagnostics) {
    convert(diagnostic.line, diagnostic.columns);
    for (RelatedNote& note : diagnostic.notes) {
      convert(note.line, note.columns);
    }
  }
}

std::optional<std::uint32_t> firstColumn(const std::optional<ColumnRange>& columns) {
  if (!columns) {
    return std::nullopt;
  }
  return columns->begin + 1;
}

std::string textReport(const FileCheck& file, Language language) {
  std::string text;
  for (const SourceDiagnostic& diagnostic : file.diagnostics) {
    // Appended piece by piece: no line is joined into a string of its own first.
    appendPlace(text, file.sourceName, diagnostic.line, diagnostic.columns);
    if (diagnostic.severity == Severity::error) {
      text += " error: ";
      text += diagnostic.message;
      text += " (";
      text += diagnostic.meaning;
      text += ")\n";
    } else {
      text += " warning: ";
      text += diagnostic.message;
      text += " [";
      text += diagnosticCode(diagnostic);
      text += "]\n";
    }
    for (const RelatedNote& note : diagnostic.notes) {
      appendPlace(text, file.sourceName, note.line, note.columns);
      text += " note: ";
      text += note.message;
      text += '\n';
    }
  }
  if (!file.labels.empty()) {
    text += say(Text::symbolsHeader, language, {file.sourceName});
    for (const LabelDetail& label : file.labels) {
      if (label.definitions.empty()) {
        text += say(Text::symbolUndefined, language, {shownText(label.name)});
      } else {
        const LabelDefinition& winner = label.winningDefinition();
        text += say(winner.isData ? Text::symbolData : Text::symbolCode, language,
                    {shownText(label.name), std::to_string(winner.address)});
      }
      for (std::size_t i = 0; i < label.definitions.size(); ++i) {
        const bool wins = label.winning == i;
        // The remark that jumps go here is made only where there is another definition to tell it
        // from.
        text += say(wins && label.definitions.size() > 1 ? Text::symbolWinningDefinition
                                                         : Text::symbolDefinition,
                    language, {std::to_string(label.definitions[i].line)});
      }
      if (label.uses.empty()) {
        text += say(Text::symbolUnused, language, {});
      } else {
        std::string uses;
        for (const std::uint64_t use : label.uses) {
          uses += (uses.empty() ? "" : ", ") + std::to_string(use);
        }
        text += say(Text::symbolUses, language, {uses});
      }
    }
  }
  if (file.staleReportRemoved) {
    text += say(Text::staleReportRemoved, language, {*file.staleReportRemoved});
  }
  // A source that was not assembled gets no counts, since a line saying no errors would be untrue
  // of it.
  if (!file.assembled) {
    return text;
  }
  std::string counts;
  counts = file.errorCount == 0 ? say(Text::noErrors, language, {})
                                : say(Text::errors, language, {std::to_string(file.errorCount)});
  if (file.warningCount > 0) {
    counts += ", " + say(Text::warnings, language, {std::to_string(file.warningCount)});
  }
  return text + file.sourceName + ": " + counts + '\n';
}

}  // namespace kelm
