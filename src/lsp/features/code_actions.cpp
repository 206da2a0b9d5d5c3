/*
 * Builds the quick fixes for a range of lines as protocol code actions. codeActions() walks the
 * lines and lets small finders append a Fix, whose edits are byte offsets into the document's
 * UTF-8 text. Lines that define data go to the two data finders, other lines to the "!stackseg"
 * one, and the final line end is tried on both kinds. The offsets become protocol ranges at the
 * end, through `lines`, which therefore has to describe the same text as the analysis. The finders
 * read labels and line facts, so the analysis should be completed first.
 */
#include "lsp/features/code_actions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/fill_in.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/features/source_spans.h"
#include "lsp/protocol/position_json.h"

namespace kelm::lsp {

namespace {

constexpr std::string_view kStackSeg = "!stackseg";

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Replaces [begin, end) by `text`: equal offsets make an insertion, an empty text a deletion.
struct Edit {
  std::size_t begin;  // offsets in the document's text
  std::size_t end;
  std::string text;
};

// One action for the client. The offsets of its edits refer to the text before the fix, so an edit
// is not adjusted for those before it.
struct Fix {
  std::string title;
  std::uint64_t line;
  std::vector<Edit> edits;
};

// The lines that define a data label, in order.
std::vector<std::uint64_t> dataLines(const Analysis& analysis) {
  std::vector<std::uint64_t> lines;
  for (const LabelDetail& label : analysis.assembly.labels) {
    for (const LabelDefinition& definition : label.definitions) {
      if (definition.isData) {
        lines.push_back(definition.line);
      }
    }
  }
  // The lines were gathered label by label, not in line order, and codeActions() finds them by
  // binary search. A line listed twice does no harm.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Applies to the last line alone, when it has content and the text does not end in "\n".
void finalLineEnd(const Analysis& analysis, std::uint64_t line, std::vector<Fix>& fixes) {
  const std::string& text = analysis.utf8;
  if (line != analysis.lineStarts.size() || text.empty() || text.back() == '\n' ||
      spans::content(analysis.lineText(line)).begin ==
          spans::content(analysis.lineText(line)).end) {
    return;
  }
  // One "\r\n" anywhere in the text is enough for the new line end to be "\r\n" too.
  const std::string lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  fixes.push_back(
      {std::string(lsp_texts::text(lsp_texts::Text::fixFinalLineEnd, analysis.language)),
       line,
       {{text.size(), text.size(), lineEnd}}});
}

// `start` is the offset of the line in the document, which turns positions within the line into
// the offsets an Edit needs; the other finders that take it use it the same way.
void stackSegBlank(const Analysis& analysis, std::uint64_t line, std::size_t start,
                   std::vector<Fix>& fixes) {
  const std::string_view text = analysis.lineText(line);
  const Span content = spans::content(text);
  const std::string_view word = text.substr(content.begin, content.end - content.begin);
  // kelm reads the number from the line's eleventh character on: "00h" of "!stackseg100h".
  if (word.size() <= kStackSeg.size() || !isDigit(word[kStackSeg.size()]) ||
      analysis.factsOf(line) != nullptr) {
    return;
  }
  // The length test above guarantees that word[index] exists. Letters match in either case, so
  // "!StackSeg100h" is found too.
  for (std::size_t index = 0; index < kStackSeg.size(); ++index) {
    const char c = word[index];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kStackSeg[index]) {
      return;
    }
  }
  // The blank goes between the word and its number: for "!stackseg100h" at the start of a line at
  // offset 40, at 40 + 0 + 9 = 49.
  const std::size_t at = start + content.begin + kStackSeg.size();
  fixes.push_back(
      {std::string(lsp_texts::text(lsp_texts::Text::fixStackSegBlank, analysis.language)),
       line,
       {{at, at, " "}}});
}

// Gathers the matches of the line into one Fix, so that a single action mends the whole line.
void reservationBlank(const Analysis& analysis, std::uint64_t line, std::size_t start,
                      std::vector<Fix>& fixes) {
  const std::string_view text = analysis.lineText(line);
  const Span content = spans::content(text);
  std::vector<Edit> edits;
  std::string count;
  for (std::size_t at = content.begin; at < content.end; ++at) {
    // The two bounds tests come before the reads of text[at - 1] and text[at + 1], so a "?" at
    // either edge of the content is passed over.
    const bool alone = text[at] == '?' && at > content.begin && isBlank(text[at - 1]) &&
                       at + 1 < content.end && isBlank(text[at + 1]);
    if (!alone) {
      continue;
    }
    std::size_t next = at + 1;
    while (next < content.end && isBlank(text[next])) {
      ++next;
    }
    if (next < content.end && (isDigit(text[next]) || text[next] == '-')) {
      // Deletes the blanks between "?" and the number. In "buf ? 4" on a line at offset 100 the
      // "?" is at 4 and the number at 6, so [105, 106) goes and "buf ?4" remains.
      edits.push_back({start + at + 1, start + next, ""});
      // The title names one count, that of the first match, even when the fix has several edits.
      if (count.empty()) {
        std::size_t end = next;
        while (end < content.end && !isBlank(text[end])) {
          ++end;
        }
        count = text.substr(next, end - next);
      }
    }
  }
  if (!edits.empty()) {
    fixes.push_back(
        {fillIn(lsp_texts::text(lsp_texts::Text::fixReservationBlank, analysis.language), {count}),
         line, std::move(edits)});
  }
}

void dataColon(const Analysis& analysis, std::uint64_t line, std::size_t start,
               std::vector<Fix>& fixes) {
  const std::string_view text = analysis.lineText(line);
  const std::optional<Span> name = spans::dataName(text);
  if (!name) {
    return;
  }
  // The colon must lie inside the name and not at its beginning, or dropping it would leave no
  // name.
  const std::size_t colon = text.find(':', name->begin);
  if (colon == std::string_view::npos || colon >= name->end || colon == name->begin) {
    return;
  }
  // The name must stay apart from its first item: "buf: 1" loses the colon and becomes "buf 1",
  // while in "buf:1" a blank takes the colon's place.
  const bool blankBehind = colon + 1 < text.size() && isBlank(text[colon + 1]);
  fixes.push_back({fillIn(lsp_texts::text(lsp_texts::Text::fixDataColon, analysis.language),
                          {text.substr(name->begin, colon - name->begin)}),
                   line,
                   {{start + colon, start + colon + 1, blankBehind ? "" : " "}}});
}

}  // namespace

Json codeActions(const Analysis& analysis, const TextLines& lines, std::string_view uri,
                 const Range& range, const Json& contextDiagnostics) {
  const std::uint64_t first = analysis.lineAt(lines.offsetOf(range.start));
  // The last line is included, even when the range ends at its very beginning.
  const std::uint64_t last = analysis.lineAt(lines.offsetOf(range.end));
  const std::vector<std::uint64_t> definingData = dataLines(analysis);
  std::vector<Fix> fixes;
  for (std::uint64_t line = first; line <= last; ++line) {
    const std::size_t start = analysis.lineSpan(line).first;
    finalLineEnd(analysis, line, fixes);
    if (!std::binary_search(definingData.begin(), definingData.end(), line)) {
      stackSegBlank(analysis, line, start, fixes);
    } else {
      reservationBlank(analysis, line, start, fixes);
      dataColon(analysis, line, start, fixes);
    }
  }
  Json actions = Json::array();
  for (const Fix& fix : fixes) {
    Json edits = Json::array();
    for (const Edit& edit : fix.edits) {
      edits.push_back(
          {{"range", toJson(lines.rangeOf(edit.begin, edit.end))}, {"newText", edit.text}});
    }
    Json diagnostics = Json::array();
    // The diagnostics are matched by the line they start on, not by the columns of the edits, so
    // two fixes on one line carry the same ones.
    const Range lineRange =
        lines.rangeOf(analysis.lineSpan(fix.line).first, analysis.lineSpan(fix.line).second);
    if (contextDiagnostics.is_array()) {
      for (const Json& diagnostic : contextDiagnostics) {
        const auto at = diagnostic.find("range");
        if (at == diagnostic.end() || !at->is_object()) {
          continue;
        }
        // An absent "start" or "line" ends up as null here, and the diagnostic is then left out.
        const Json line = at->value("start", Json::object()).value("line", Json());
        if (!line.is_null() && integerIn(line, "line", kUinteger) == lineRange.start.line) {
          diagnostics.push_back(diagnostic);
        }
      }
    }
    actions.push_back({{"title", fix.title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", std::move(diagnostics)},
                       {"edit", {{"changes", {{std::string(uri), std::move(edits)}}}}}});
  }
  return actions;
}

}  // namespace kelm::lsp
