#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "lsp/features/analysis.h"
#include "lsp/features/source_spans.h"
#include "lsp/protocol/text_lines.h"

namespace kelm::lsp {

// A place in the text that names a label: a definition or a jump.
struct LabelPlace {
  const LabelDetail* label;
  std::uint64_t line;
  Span span;  // in the line's text
  bool definition;
  bool isData;  // of a definition: whether it is a data line's name
};

// The label named where the byte `offset` of the text stands, if any.
std::optional<LabelPlace> labelAt(const Analysis& analysis, std::size_t offset);
// Every place naming `label`: its definitions, then its jumps, each in source order.
std::vector<LabelPlace> placesOf(const Analysis& analysis, const LabelDetail& label);
// The place of one definition of `label`, when its name can be found in its line.
std::optional<LabelPlace> definitionPlace(const Analysis& analysis, const LabelDetail& label,
                                          const LabelDefinition& definition);

// A span of a line of the analysis as the protocol's range.
Range rangeOf(const Analysis& analysis, const TextLines& lines, std::uint64_t line, Span span);
// The whole of a line of the analysis, without its line end.
Range lineRange(const Analysis& analysis, const TextLines& lines, std::uint64_t line);

}  // namespace kelm::lsp
