#include "lsp/features/formatting.h"

#include <vector>

#include "format/format.h"
#include "lsp/protocol/position_json.h"

namespace kelm::lsp {

Json formattingEdits(const Analysis& analysis, const TextLines& lines, std::optional<Range> range) {
  // The editor's text has the blanks, letters and punctuation of kelm's reading of it in
  // code page 866; its errors are that reading's.
  const std::vector<LineChange> changes = layoutChanges(analysis.utf8, analysis.assembly.errors);
  std::size_t from = 0;
  std::size_t to = analysis.utf8.size();
  if (range) {
    from = lines.offsetOf(range->start);
    to = lines.offsetOf(range->end);
  }
  Json edits = Json::array();
  for (const LineChange& change : changes) {
    // A line holds a part of the range; one that a range of lines ends before does not.
    const bool inRange =
        change.end >= from && (change.begin < to || (change.begin == to && from == to));
    if (range && !inRange) {
      continue;
    }
    edits.push_back(
        {{"range", toJson(lines.rangeOf(change.begin, change.end))}, {"newText", change.text}});
  }
  return edits;
}

}  // namespace kelm::lsp
