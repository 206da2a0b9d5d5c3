/*
 * Builds the diagnostics that the language server sends for a document. Errors carry kelm's
 * message and number as severity 1; characters outside code page 866 follow as warnings. Both end
 * as protocol ranges, but errors start from a line and a span within it, characters from an offset
 * in the whole text.
 */
#include "driver/lsp/diagnostics.h"

#include <cstdio>

#include "core/fill_in.h"
#include "core/utf8_from_cp866.h"
#include "driver/check_texts.h"
#include "driver/lsp/label_places.h"
#include "driver/lsp/lsp_texts.h"
#include "driver/lsp/position_json.h"
#include "driver/lsp/source_spans.h"

namespace kelm::lsp {

namespace {

constexpr int kError = 1;
constexpr int kWarning = 2;

std::string characterName(char32_t character) {
  // Room for "U+", eight hex digits and the closing null; %04X pads short values and never cuts
  // long ones, as in U+1F600.
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

}  // namespace

std::string errorText(ErrorCode code) {
  std::string message = utf8FromCp866(errorMessage(code));
  // A tab is one byte in UTF-8 too, so bytes can be dropped singly.
  while (!message.empty() && message.back() == '\t') {
    message.pop_back();
  }
  return fillIn(lsp_texts::errorMessage, {message, check_texts::meaningOf(code)});
}

Json diagnosticsOf(const Analysis& analysis, const TextLines& lines) {
  Json diagnostics = Json::array();
  for (const AssemblyError& error : analysis.errors) {
    // Kelm's own columns come first, then the line's content, then the whole line, so that an
    // error without columns on a line without content still covers what is there.
    Span span = spans::content(analysis.lineText(error.line));
    if (error.columns) {
      const std::size_t start = analysis.lineSpan(error.line).first;
      // A Cyrillic letter is one byte in code page 866 and two in UTF-8, so columns cannot be used
      // as UTF-8 offsets directly.
      span = {analysis.offsetOf(error.line, error.columns->begin) - start,
              analysis.offsetOf(error.line, error.columns->end) - start};
    } else if (span.begin == span.end) {
      span = {0, analysis.lineText(error.line).size()};
    }
    diagnostics.push_back({{"range", toJson(rangeOf(analysis, lines, error.line, span))},
                           {"severity", kError},
                           {"source", lsp_texts::diagnosticSource},
                           {"code", static_cast<int>(error.code)},
                           {"message", errorText(error.code)}});
  }
  for (const UnmappedCharacter& character : analysis.source.unmapped) {
    // The malformed byte is not quoted, as it would make the message invalid UTF-8.
    const std::string message =
        character.character == U'\uFFFD'
            ? std::string(lsp_texts::malformedByte)
            : fillIn(lsp_texts::unmappedCharacter,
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
