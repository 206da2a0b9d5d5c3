/*
 * Connects the assembler's labels with the spans of text that name them. usePlace and
 * definitionPlace find a name within one line, placesOf gathers them for a label, and labelAt goes
 * the other way from an offset to a label. rangeOf and lineRange then turn such places into editor
 * ranges.
 */
#include "lsp/features/label_places.h"

namespace kelm::lsp {

namespace {

// A missing or empty target gives no place, so callers need not handle spans of zero width. isData
// describes definitions and stays false here, even for a data label.
std::optional<LabelPlace> usePlace(const Analysis& analysis, const LabelDetail& label,
                                   std::uint64_t line) {
  const std::optional<Span> span = spans::jumpTarget(analysis.lineText(line));
  if (!span || span->begin == span->end) {
    return std::nullopt;
  }
  return LabelPlace{&label, line, *span, false, false};
}

}  // namespace

std::optional<LabelPlace> definitionPlace(const Analysis& analysis, const LabelDetail& label,
                                          const LabelDefinition& definition) {
  const std::string_view text = analysis.lineText(definition.line);
  // The two kinds of line are written differently, so isData chooses how the name is looked for.
  const std::optional<Span> span =
      definition.isData ? spans::dataName(text) : spans::codeLabel(text);
  if (!span || span->begin == span->end) {
    return std::nullopt;
  }
  // The place points at the caller's label, which must outlive it.
  return LabelPlace{&label, definition.line, *span, true, definition.isData};
}

std::vector<LabelPlace> placesOf(const Analysis& analysis, const LabelDetail& label) {
  std::vector<LabelPlace> places;
  for (const LabelDefinition& definition : label.definitions) {
    if (const auto place = definitionPlace(analysis, label, definition)) {
      places.push_back(*place);
    }
  }
  for (const std::uint64_t line : label.uses) {
    if (const auto place = usePlace(analysis, label, line)) {
      places.push_back(*place);
    }
  }
  return places;
}

std::optional<LabelPlace> labelAt(const Analysis& analysis, std::size_t offset) {
  const std::uint64_t line = analysis.lineAt(offset);
  // Spans count bytes from the line start, so the offset is made relative before the comparison.
  const std::size_t column = offset - analysis.lineSpan(line).first;
  // A line can hold both a definition and a jump. If the offset is outside the jump's target, the
  // search goes on to the definitions on that line.
  if (const JumpDetail* jump = analysis.jumpAt(line)) {
    if (const LabelDetail* label = analysis.label(jump->target)) {
      if (const auto place = usePlace(analysis, *label, line);
          place && place->span.contains(column)) {
        return place;
      }
    }
  }
  for (const LabelDetail& label : analysis.assembly.labels) {
    for (const LabelDefinition& definition : label.definitions) {
      if (definition.line != line) {
        continue;
      }
      if (const auto place = definitionPlace(analysis, label, definition);
          place && place->span.contains(column)) {
        return place;
      }
    }
  }
  return std::nullopt;
}

Range rangeOf(const Analysis& analysis, const TextLines& lines, std::uint64_t line, Span span) {
  const std::size_t start = analysis.lineSpan(line).first;
  return lines.rangeOf(start + span.begin, start + span.end);
}

Range lineRange(const Analysis& analysis, const TextLines& lines, std::uint64_t line) {
  const auto [begin, end] = analysis.lineSpan(line);
  return lines.rangeOf(begin, end);
}

}  // namespace kelm::lsp
