/*
 * Keeps an open document's text in step with the editor's changes and rebuilds the line table
 * after each replacement, since the next change's positions count in the text just made.
 */
#include "driver/lsp/document.h"

#include <algorithm>
#include <utility>

#include "driver/lsp/position_json.h"

namespace kelm::lsp {

Document::Document(std::string text, std::int64_t version)
    : text_(std::move(text)), version_(version), lines_(text_) {}

void Document::apply(const Json& contentChanges, std::int64_t version) {
  for (const Json& change : contentChanges) {
    const std::string& text = change.at("text").get_ref<const std::string&>();
    const auto range = change.find("range");
    if (range == change.end()) {
      replace(0, text_.size(), text);
      continue;
    }
    const std::size_t begin = lines_.offsetOf(positionFrom(range->at("start")));
    const std::size_t end = lines_.offsetOf(positionFrom(range->at("end")));
    // A reversed range becomes an insertion at its start; otherwise end - begin would wrap and
    // erase the rest.
    replace(begin, std::max(begin, end), text);
  }
  version_ = version;
}

void Document::replace(std::size_t begin, std::size_t end, const std::string& text) {
  text_.replace(begin, end - begin, text);
  lines_ = TextLines(text_);
}

}  // namespace kelm::lsp
