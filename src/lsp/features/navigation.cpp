/*
 * Answers where the label under the cursor is defined and used. The three queries start alike: the
 * position becomes a byte offset, labelAt() looks for a label there, and null is the answer if
 * there is none. The places found are then turned back into protocol ranges. The analysis and the
 * lines must therefore describe the same text, or the offsets would point elsewhere.
 */
#include "lsp/features/navigation.h"

#include "lsp/features/label_places.h"
#include "lsp/protocol/position_json.h"

namespace kelm::lsp {

namespace {

Json locationOf(const Analysis& analysis, const TextLines& lines, std::string_view uri,
                const LabelPlace& place) {
  return {{"uri", uri}, {"range", toJson(rangeOf(analysis, lines, place.line, place.span))}};
}

}  // namespace

Json definitionAt(const Analysis& analysis, const TextLines& lines, std::string_view uri,
                  Position position) {
  const std::optional<LabelPlace> place = labelAt(analysis, lines.offsetOf(position));
  // A jump can name a label that is defined nowhere, so this is tested before a winning definition
  // is asked for.
  if (!place || place->label->definitions.empty()) {
    return nullptr;
  }
  const std::optional<LabelPlace> definition =
      definitionPlace(analysis, *place->label, place->label->winningDefinition());
  if (!definition) {
    return nullptr;
  }
  return locationOf(analysis, lines, uri, *definition);
}

Json referencesAt(const Analysis& analysis, const TextLines& lines, std::string_view uri,
                  Position position, bool withDefinitions) {
  const std::optional<LabelPlace> place = labelAt(analysis, lines.offsetOf(position));
  if (!place) {
    return nullptr;
  }
  // Made an array explicitly, as a default Json is null: a label with definitions but no jumps
  // gives [] when definitions are left out.
  Json locations = Json::array();
  for (const LabelPlace& other : placesOf(analysis, *place->label)) {
    if (withDefinitions || !other.definition) {
      locations.push_back(locationOf(analysis, lines, uri, other));
    }
  }
  return locations;
}

Json highlightsAt(const Analysis& analysis, const TextLines& lines, Position position) {
  const std::optional<LabelPlace> place = labelAt(analysis, lines.offsetOf(position));
  if (!place) {
    return nullptr;
  }
  // Document highlight kinds of the protocol.
  constexpr int kRead = 2;
  constexpr int kWrite = 3;
  Json highlights = Json::array();
  for (const LabelPlace& other : placesOf(analysis, *place->label)) {
    highlights.push_back({{"range", toJson(rangeOf(analysis, lines, other.line, other.span))},
                          {"kind", other.definition ? kWrite : kRead}});
  }
  return highlights;
}

}  // namespace kelm::lsp
