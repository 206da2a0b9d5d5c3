#include "lsp/protocol/document.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "lsp/protocol/position_json.h"

namespace kelm::lsp {

Document::Document(std::string text, std::int64_t version)
    : text_(std::move(text)), version_(version), lines_(text_) {}

namespace {

// The line ends of a text as the protocol counts them: LF, CR LF, a lone CR.
std::int64_t lineEnds(std::string_view text) {
  std::int64_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    count +=
        text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
  }
  return count;
}

}  // namespace

std::optional<LineShift> Document::apply(const Json& contentChanges, std::int64_t version) {
  struct Change {
    std::optional<Range> range;  // none: the whole text
    const std::string* text;
  };
  std::vector<Change> changes;
  for (const Json& change : contentChanges) {
    const std::string& text = change.at("text").get_ref<const std::string&>();
    const auto range = change.find("range");
    changes.push_back(
        {range == change.end() ? std::nullopt : std::optional<Range>(rangeFrom(*range)), &text});
  }
  std::optional<LineShift> shift;
  for (const Change& change : changes) {
    if (!change.range) {
      replace(0, text_.size(), *change.text);
      continue;
    }
    const std::size_t begin = lines_.offsetOf(change.range->start);
    const Position start = lines_.positionOf(begin);
    const std::size_t end = std::max(begin, lines_.offsetOf(change.range->end));
    const Position last = lines_.positionOf(end);
    shift = LineShift{start.line, last.line,
                      lineEnds(*change.text) - static_cast<std::int64_t>(last.line - start.line)};
    replace(begin, end, *change.text);
  }
  version_ = version;
  return changes.size() == 1 ? shift : std::nullopt;
}

void Document::replace(std::size_t begin, std::size_t end, const std::string& text) {
  // The lines are worked out before the text changes, which is replaced whole or not at all:
  // a lack of memory leaves both as they were.
  std::vector<std::size_t> starts = lines_.startsAfterReplacing(begin, end, text);
  text_.replace(begin, end - begin, text);
  lines_ = TextLines(text_, std::move(starts));
}

}  // namespace kelm::lsp
