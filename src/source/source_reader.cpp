#include "source/source_reader.h"

#include <array>

namespace kelm {

SourceReader::SourceReader(std::string fileBytes) : file_(std::move(fileBytes)) {}

SourceReader& SourceReader::readLine(std::string& line) {
  lineStart_ = file_.tell();
  savedInWord_ = inWord_;
  line.clear();
  readText(line);
  ++lineCount_;
  return *this;
}

void SourceReader::readText(std::string& line) {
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
      return;
    }
  }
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

namespace {

// Whether the filter has a rule of its own for the byte: blank, tab, ";" and line feed.
// Every other byte belongs to a word.
constexpr auto kOwnRule = [] {
  std::array<bool, 256> ownRule{};
  for (const unsigned char c : {'\t', '\n', ' ', ';'}) {
    ownRule[c] = true;
  }
  return ownRule;
}();

constexpr bool hasOwnRule(char c) { return kOwnRule[static_cast<unsigned char>(c)]; }

// The room for a line's text to begin with.
constexpr std::size_t kFirstRoom = 64;

}  // namespace

template <typename SkipComment>
SourceReader::CharAction AsmSourceReader::filter(char& c, bool& inWord,
                                                 SkipComment&& skipComment) {
  if (!hasOwnRule(c)) [[likely]] {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + ('a' - 'A'));
    }
    inWord = true;
    return CharAction::keep;
  }
  switch (c) {
    case ';':
      inWord = false;
      skipComment();
      return CharAction::drop;
    case '\n':
      inWord = false;
      return CharAction::drop;
    default:  // a blank or a tab
      if (!inWord) {
        return CharAction::drop;
      }
      c = ' ';
      inWord = false;
      return CharAction::keep;
  }
}

SourceReader::CharAction AsmSourceReader::filterChar(char& c) {
  bool word = inWord();
  const CharAction action = filter(c, word, [this] { skipTo('\n'); });
  setInWord(word);
  return action;
}

// The steps of the base's loop, with the filter called directly and the reader's state in
// local variables until the line is read, where the compiler can keep it in registers.
void AsmSourceReader::readText(std::string& line) {
  TextModeStream& file = stream();
  const std::string_view text = file.text();
  std::size_t at = file.tell();
  bool word = inWord();
  bool metEnd = false;
  // The text is stored through a pointer into room that doubles whenever the text fills it.
  // The room starts small whatever the line held before: making it costs its length.
  std::size_t room = kFirstRoom;
  line.resize(room);
  char* stored = line.data();
  std::size_t count = 0;
  bool textEnded = false;
  for (;;) {
    char c = kEndOfFileMark;
    if (at < text.size()) [[likely]] {
      c = text[at++];
    } else {
      metEnd = true;
    }
    const CharAction action = filter(c, word, [&] {
      // As skipTo(): the line feed is read next; without one the reading meets the end.
      const std::size_t lineFeed = text.find('\n', at);
      metEnd = lineFeed == std::string_view::npos;
      at = metEnd ? text.size() : lineFeed;
    });
    if (action == CharAction::keep) [[likely]] {
      if (textEnded || c == '\0') [[unlikely]] {
        textEnded = true;
      } else {
        if (count == room) [[unlikely]] {
          room *= 2;
          line.resize(room);
          stored = line.data();
        }
        stored[count++] = c;
      }
    }
    if (c == '\n' || metEnd) {
      break;
    }
  }
  line.resize(count);
  file.seek(at);
  if (metEnd) {
    static_cast<void>(file.get());  // sets the end-of-file indicator, as the loop's read did
  }
  setInWord(word);
}

}  // namespace kelm
