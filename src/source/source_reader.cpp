#include "source/source_reader.h"

namespace kelm {

SourceReader::SourceReader(std::string fileBytes) : file_(std::move(fileBytes)) {}

SourceReader& SourceReader::readLine(std::string& line) {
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
    if (c == kEolChar || file_.endOfFile()) {
      break;
    }
  }
  ++lineCount_;
  return *this;
}

void SourceReader::unreadLine() {
  file_.seek(lineStart_);
  --lineCount_;
  inWord_ = savedInWord_;
}

void SourceReader::rewind() {
  inWord_ = false;
  lineCount_ = 0;
  file_.seek(0);
}

void SourceReader::skipTo(char c) {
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

SourceReader::CharAction SourceReader::filterChar(char&) { return CharAction::keep; }

SourceReader::CharAction AsmSourceReader::filterChar(char& c) {
  switch (c) {
    case '\t':
    case ' ':
      if (!inWord()) {
        return CharAction::drop;
      }
      c = ' ';
      setInWord(false);
      return CharAction::keep;
    case ';':
      setInWord(false);
      skipTo('\n');
      return CharAction::drop;
    case '\n':
      setInWord(false);
      return CharAction::drop;
    default:
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c + ('a' - 'A'));
      }
      setInWord(true);
      return CharAction::keep;
  }
}

}  // namespace kelm
