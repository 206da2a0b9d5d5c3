#include "source/normalise_line.h"

#include "source/source_reader.h"

namespace kelm {

namespace {

// Removes the blank before and the blank after the first `separator`, if there are.
void closeUpAround(std::string& text, char separator) {
  std::size_t at = text.find(separator);
  if (at == std::string::npos) {
    return;
  }
  if (at > 0 && text[at - 1] == ' ') {
    text.erase(at - 1, 1);
    --at;
  }
  if (at + 1 < text.size() && text[at + 1] == ' ') {
    text.erase(at + 1, 1);
  }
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
  closeUpAround(text, ',');
  closeUpAround(text, ':');
}

void readNormalisedLine(SourceReader& reader, std::string& line) {
  reader.readLine(line);
  normaliseLine(line);
}

}  // namespace kelm
