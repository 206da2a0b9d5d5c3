/*
 * Renames a label throughout one document. prepareRenameAt() tells the client what would be
 * renamed; renameAt() checks the new name, then replaces the label's definitions and jumps in a
 * single edit. The checks run before any edit is built, so a refusal changes nothing.
 */
#include "lsp/features/rename.h"

#include <algorithm>

#include "core/cp866_from_utf8.h"
#include "core/fill_in.h"
#include "lsp/features/label_places.h"
#include "lsp/features/lsp_texts.h"
#include "lsp/features/source_spans.h"
#include "lsp/protocol/position_json.h"

namespace kelm::lsp {

namespace {

// The code page is tested only when the source is in it; the ban on blanks, control characters,
// ";" and ":" holds for any encoding.
bool isLabelName(const Analysis& analysis, std::string_view name) {
  if (name.empty() ||
      (analysis.encoding == SourceEncoding::cp866 && !cp866FromUtf8(name).unmapped.empty())) {
    return false;
  }
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, where char is signed, the UTF-8 bytes of a Cyrillic letter would be
    // negative and count as control characters.
    const auto code = static_cast<unsigned char>(c);
    return code <= ' ' || c == ';' || c == ':' || code == 0x7F;
  });
}

}  // namespace

Json prepareRenameAt(const Analysis& analysis, const TextLines& lines, Position position) {
  const std::optional<LabelPlace> place = labelAt(analysis, lines.offsetOf(position));
  if (!place) {
    return nullptr;
  }
  // The place's span counts from its line: a line at byte 40 with the span 2 to 6 gives 4 bytes
  // from byte 42.
  const std::size_t begin = analysis.lineSpan(place->line).first;
  return {{"range", toJson(rangeOf(analysis, lines, place->line, place->span))},
          {"placeholder",
           analysis.utf8.substr(begin + place->span.begin, place->span.end - place->span.begin)}};
}

std::variant<Json, RenameRefused> renameAt(const Analysis& analysis, const TextLines& lines,
                                           std::string_view uri, Position position,
                                           std::string_view newName) {
  const std::optional<LabelPlace> place = labelAt(analysis, lines.offsetOf(position));
  if (!place) {
    return RenameRefused{
        std::string(lsp_texts::text(lsp_texts::Text::notALabel, analysis.language))};
  }
  if (!isLabelName(analysis, newName)) {
    return RenameRefused{
        fillIn(lsp_texts::text(lsp_texts::Text::badName, analysis.language), {newName})};
  }
  const std::string matched = matchedName(analysis.bytesOf(newName));
  // Names are compared as kelm matches them, so renaming "loop" to "LOOP" passes, while taking
  // another label's name would merge the two.
  if (matched != place->label->name && analysis.label(matched) != nullptr) {
    return RenameRefused{fillIn(lsp_texts::text(lsp_texts::Text::nameTaken, analysis.language),
                                {analysis.shown(matched)})};
  }
  Json edits = Json::array();
  for (const LabelPlace& other : placesOf(analysis, *place->label)) {
    edits.push_back({{"range", toJson(rangeOf(analysis, lines, other.line, other.span))},
                     {"newText", newName}});
  }
  return Json{{"changes", {{std::string(uri), std::move(edits)}}}};
}

}  // namespace kelm::lsp
