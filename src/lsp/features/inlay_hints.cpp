/*
 * Produces hints that show addresses and bytes beside the source. inlayHints turns the editor's
 * range into line numbers, finds the first line with facts by binary search and walks on to the
 * last, while hintText writes the label.
 */
#include "lsp/features/inlay_hints.h"

#include <algorithm>

#include "diagnostics/counted_text.h"
#include "diagnostics/hex_text.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/protocol/position_json.h"

namespace kelm::lsp {

namespace {

constexpr std::size_t kShownBytes = 8;

// Code bytes are shown in full; data values are cut to their low byte and to the first eight. With
// 10 values, eight appear and the total of 10 is passed to the closing text.
std::string hintText(const LineDetail& facts, Language language) {
  std::string text = editorHexAddress(facts.address) + ":";
  if (facts.kind == LineDetail::Kind::code) {
    return text + " " + editorHexBytes(facts.bytes);
  }
  for (std::size_t index = 0; index < facts.values.size() && index < kShownBytes; ++index) {
    text += " " + editorHexByte(static_cast<std::uint8_t>(facts.values[index] & 0xFF));
  }
  if (facts.values.size() > kShownBytes) {
    text += fillInCounted(lsp_texts::text(lsp_texts::Text::moreBytes, language),
                          {std::to_string(facts.values.size())});
  }
  return text;
}

}  // namespace

Json inlayHints(const Analysis& analysis, const TextLines& lines, const Range& range) {
  Json hints = Json::array();
  const std::uint64_t first = analysis.lineAt(lines.offsetOf(range.start));
  const std::uint64_t last = analysis.lineAt(lines.offsetOf(range.end));
  // The search and the stop condition below both rely on the facts being sorted by line. The line
  // holding the range's end is included.
  auto facts = std::lower_bound(
      analysis.assembly.lines.begin(), analysis.assembly.lines.end(), first,
      [](const LineDetail& line, std::uint64_t wanted) { return line.line < wanted; });
  for (; facts != analysis.assembly.lines.end() && facts->line <= last; ++facts) {
    const Position end = lines.positionOf(analysis.lineSpan(facts->line).second);
    hints.push_back({{"position", toJson(end)},
                     {"label", hintText(*facts, analysis.language)},
                     {"paddingLeft", true}});
  }
  return hints;
}

}  // namespace kelm::lsp
