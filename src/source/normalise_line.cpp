#include "source/normalise_line.h"

#include "source/source_reader.h"

namespace kelm {

namespace {

// Removes the blank before and the blank after the separator at `at`, if there are, and
// gives the number of blanks removed.
std::size_t closeUpAround(std::string& text, std::size_t at) {
  std::size_t removed = 0;
  if (at > 0 && text[at - 1] == ' ') {
    text.erase(at - 1, 1);
    --at;
    ++removed;
  }
  if (at + 1 < text.size() && text[at + 1] == ' ') {
    text.erase(at + 1, 1);
    ++removed;
  }
  return removed;
}

}  // namespace

void normaliseLine(std::string& text) {
  // Only the last character is looked at: a text that ends with a blank and then the
  // end-of-file mark keeps its blank.
  if (!text.empty() && (text.back() == ' ' || text.back() == kEndOfFileMark)) {
    text.pop_back();
  }
  if (!text.empty() && text.front() == ' ') {
    text.erase(0, 1);
  }
  // One walk finds the first "," and the first ":"; the blanks removed beside the comma
  // move a colon behind it to the left.
  constexpr std::size_t kNone = std::string::npos;
  std::size_t comma = kNone;
  std::size_t colon = kNone;
  for (std::size_t i = 0; i < text.size() && (comma == kNone || colon == kNone); ++i) {
    if (text[i] == ',' && comma == kNone) {
      comma = i;
    } else if (text[i] == ':' && colon == kNone) {
      colon = i;
    }
  }
  if (comma != kNone) {
    const std::size_t removed = closeUpAround(text, comma);
    if (colon != kNone && colon > comma) {
      colon -= removed;
    }
  }
  if (colon != kNone) {
    closeUpAround(text, colon);
  }
}

std::string_view readNormalisedLine(SourceReader& reader, std::string& buffer) {
  if (reader.nextLineKept()) {
    return reader.readKeptLine();
  }
  reader.readNormalised(buffer);
  return reader.keepLine(buffer);
}

}  // namespace kelm
