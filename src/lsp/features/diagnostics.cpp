/*
 * Turns an analysis into the protocol's diagnostics as JSON. diagnosticsOf passes the assembler's
 * diagnostics one by one to diagnosticOf, which gets the range from placeOf and the number from
 * severityOf, then appends the warnings for unmapped characters, whose places come straight from
 * byte offsets. errorText builds its message with the same text template as a diagnostic that has
 * a meaning, so both read alike.
 */
#include "lsp/features/diagnostics.h"

#include <cstdio>
#include <optional>

#include "core/fill_in.h"
#include "core/utf8_from_cp866.h"
#include "diagnostics/diagnostic_texts.h"
#include "lsp/features/label_places.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/features/source_spans.h"
#include "lsp/protocol/position_json.h"

namespace kelm::lsp {

namespace {

// Diagnostic severities of the protocol.
constexpr int kError = 1;
constexpr int kWarning = 2;
constexpr int kInformation = 3;

std::string characterName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

// Where a diagnostic of a line points: its columns, or the line's text without its comment,
// or the whole line when that is empty.
Range placeOf(const Analysis& analysis, const TextLines& lines, std::uint64_t line,
              const std::optional<ColumnRange>& columns) {
  // Offsets from offsetOf count from the start of the text, while a Span counts from the start of
  // its line. The line start is taken off here because rangeOf adds it again.
  const std::size_t start = analysis.lineSpan(line).first;
  Span span = spans::content(analysis.lineText(line));
  if (columns) {
    span = {analysis.offsetOf(line, columns->begin) - start,
            analysis.offsetOf(line, columns->end) - start};
  } else if (span.begin == span.end) {
    span = {0, analysis.lineText(line).size()};
  }
  return rangeOf(analysis, lines, line, span);
}

int severityOf(Severity severity) {
  switch (severity) {
    case Severity::error:
      return kError;
    case Severity::warning:
      return kWarning;
    case Severity::note:
      return kInformation;
  }
  // Reached for a value outside the enumerators. With no default in the switch, a compiler can
  // warn when a new severity is left out.
  return kInformation;
}

Json diagnosticOf(const Analysis& analysis, const TextLines& lines, std::string_view uri,
                  const SourceDiagnostic& diagnostic) {
  Json json = {{"range", toJson(placeOf(analysis, lines, diagnostic.line, diagnostic.columns))},
               {"severity", severityOf(diagnostic.severity)},
               {"source", lsp_texts::diagnosticSource}};
  // Without an error or a warning to name, the key is left out rather than sent empty.
  if (diagnostic.error || diagnostic.warning) {
    json["code"] = diagnosticCode(diagnostic);
  }
  json["message"] = diagnostic.meaning.empty()
                        ? diagnostic.message
                        : fillIn(lsp_texts::text(lsp_texts::Text::errorMessage, analysis.language),
                                 {diagnostic.message, diagnostic.meaning});
  // Notes share the uri of the diagnostic, so they point into the same document.
  if (!diagnostic.notes.empty()) {
    Json related = Json::array();
    for (const RelatedNote& note : diagnostic.notes) {
      related.push_back(
          {{"location",
            {{"uri", uri}, {"range", toJson(placeOf(analysis, lines, note.line, note.columns))}}},
           {"message", note.message}});
    }
    json["relatedInformation"] = std::move(related);
  }
  return json;
}

}  // namespace

std::string errorText(ErrorCode code, Language language) {
  std::string message = utf8FromCp866(errorMessage(code));
  // Trimming after the conversion works on bytes, since a tab is one byte in UTF-8 and is part of
  // no longer sequence.
  while (!message.empty() && message.back() == '\t') {
    message.pop_back();
  }
  return fillIn(lsp_texts::text(lsp_texts::Text::errorMessage, language),
                {message, diagnostic_texts::meaningOf(code, language)});
}

Json diagnosticsOf(const Analysis& analysis, const TextLines& lines, std::string_view uri) {
  Json diagnostics = Json::array();
  for (const SourceDiagnostic& diagnostic : analysis.diagnostics) {
    diagnostics.push_back(diagnosticOf(analysis, lines, uri, diagnostic));
  }
  // Offset and length count bytes of the UTF-8 text. For U+FFFD the message does not quote the
  // source, as there is no readable character to show.
  for (const UnmappedCharacter& character : analysis.source.unmapped) {
    const std::string message =
        character.character == U'\uFFFD'
            ? std::string(lsp_texts::text(lsp_texts::Text::malformedByte, analysis.language))
            : fillIn(lsp_texts::text(lsp_texts::Text::unmappedCharacter, analysis.language),
                     {characterName(character.character) + " \"" +
                      analysis.utf8.substr(character.offset, character.length) + "\""});
    diagnostics.push_back(
        {{"range", toJson(lines.rangeOf(character.offset, character.offset + character.length))},
         {"severity", kWarning},
         {"source", lsp_texts::diagnosticSource},
         {"code", "cp866"},
         {"message", message}});
  }
  return diagnostics;
}

}  // namespace kelm::lsp
