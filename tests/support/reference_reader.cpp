#include "support/reference_reader.h"

#include "source/source_reader.h"

namespace kelm::test {

ReferenceReader::ReferenceReader(std::string fileBytes, std::uint64_t linesBefore)
    : file_(std::move(fileBytes)), linesBefore_(linesBefore), lineCount_(linesBefore) {}

ReferenceReader& ReferenceReader::readLine(std::string& line) {
  lineStart_ = file_.tell();
  savedInWord_ = inWord_;
  line.clear();
  bool textEnded = false;
  for (;;) {
    // The end of the file arrives as its mark, the end-of-file value cut to a byte.
    char c = static_cast<char>(file_.get());
    if (filterChar(c) == CharAction::keep && !textEnded) {
      if (c == '\0') {
        textEnded = true;
      } else {
        line.push_back(c);
      }
    }
    if (c == '\n' || file_.endOfFile()) {
      break;
    }
  }
  ++lineCount_;
  return *this;
}

ReferenceReader& ReferenceReader::readNormalised(std::string& line) {
  readLine(line);
  normaliseLine(line);
  return *this;
}

void ReferenceReader::unreadLine() {
  file_.seek(lineStart_);
  --lineCount_;
  inWord_ = savedInWord_;
}

void ReferenceReader::rewind() {
  inWord_ = false;
  lineCount_ = linesBefore_;
  file_.seek(0);
}

void ReferenceReader::skipTo(char c) {
  const int wanted = static_cast<unsigned char>(c);
  for (;;) {
    const int got = file_.get();
    if (got == TextModeStream::kEndOfFile) {
      return;
    }
    if (got == wanted) {
      file_.stepBack();
      return;
    }
  }
}

ReferenceReader::CharAction ReferenceReader::filterChar(char& c) {
  switch (c) {
    case '\t':
    case ' ':
      if (!inWord_) {
        return CharAction::drop;
      }
      c = ' ';
      inWord_ = false;
      return CharAction::keep;
    case ';':
      inWord_ = false;
      skipTo('\n');
      return CharAction::drop;
    case '\n':
      inWord_ = false;
      return CharAction::drop;
    default:
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c + ('a' - 'A'));
      }
      inWord_ = true;
      return CharAction::keep;
  }
}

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
  // The blanks removed beside the comma move a colon behind it to the left.
  const std::size_t comma = text.find(',');
  const std::size_t colonBefore = text.find(':');
  std::size_t colon = colonBefore;
  if (comma != std::string::npos) {
    const std::size_t removed = closeUpAround(text, comma);
    if (colon != std::string::npos && colon > comma) {
      colon -= removed;
    }
  }
  if (colon != std::string::npos) {
    closeUpAround(text, colon);
  }
}

}  // namespace kelm::test
