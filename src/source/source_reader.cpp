#include "source/source_reader.h"

#include <array>
#include <cstring>

namespace kelm {

namespace {

// What the assembler's filter does with a byte; a NUL, a ";" or the line feed ends what the
// line stores. The normalisation closes up the blanks beside the first comma and the first
// colon.
enum class ByteKind : unsigned char { kept, blank, stop, comma, colon };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  kinds[' '] = ByteKind::blank;
  kinds['\t'] = ByteKind::blank;
  kinds[';'] = ByteKind::stop;
  kinds['\0'] = ByteKind::stop;
  kinds['\n'] = ByteKind::stop;
  kinds[','] = ByteKind::comma;
  kinds[':'] = ByteKind::colon;
  return kinds;
}();

// A byte of a word as the filter stores it, ASCII capitals lowered; 0 for any other byte.
constexpr std::array<char, 256> kStored = [] {
  std::array<char, 256> stored{};
  for (int c = 0; c < 256; ++c) {
    const bool capital = c >= 'A' && c <= 'Z';
    if (kByteKinds[static_cast<std::size_t>(c)] == ByteKind::kept) {
      stored[static_cast<std::size_t>(c)] = static_cast<char>(capital ? c + ('a' - 'A') : c);
    }
  }
  return stored;
}();
// The NUL, the only byte stored as 0, is no byte of a word.
static_assert(kByteKinds[0] == ByteKind::stop);

struct Walk {
  const char* stop;  // the byte that ended the walk
  char* stored;      // the end of the text stored
};

// The filter, one byte at a time, would store the line's words up to its first ";" or its line
// feed, blanks collapsed, and the end-of-file mark when the line meets the end of the file
// without a comment; the normalisation would then clean that text up. Both are done in one
// walk, with the same result: the blank before the first comma and the first colon is taken
// back when the separator comes, the blank after it is not stored; the end-of-file mark or a
// blank at the end and a blank at the start go last (finishLine). The separators' steps cannot
// change what the end's steps see, nor the other way round. Every line starts outside a word:
// a line that left the filter inside one met the end of the file, where no text is left.
//
// The walk reads from `from` to the first ";", NUL or line feed and stores from `out` on,
// never ahead of what it has read: `out` may be `from` itself.
Walk walkLine(const char* from, char* const out) {
  char* stored = out;
  bool word = false;
  bool commaSeen = false;
  bool colonSeen = false;
  bool blankDropped = false;  // whether a blank right here is the one behind a separator
  const char* at = from;
  for (;; ++at) {
    auto c = static_cast<unsigned char>(*at);
    if (char byte = kStored[c]; byte != 0) {
      // A word is stored in one run, up to the byte behind it.
      do {
        *stored++ = byte;
        c = static_cast<unsigned char>(*++at);
        byte = kStored[c];
      } while (byte != 0);
      word = true;
      blankDropped = false;
    }
    const ByteKind kind = kByteKinds[c];
    if (kind == ByteKind::blank) {
      if (word) {
        if (!blankDropped) {
          *stored++ = ' ';
        }
        word = false;
        blankDropped = false;
      }
    } else if (kind == ByteKind::stop) {
      return {at, stored};
    } else {
      bool& seen = kind == ByteKind::comma ? commaSeen : colonSeen;
      blankDropped = !seen;
      if (!seen && stored != out && stored[-1] == ' ') {
        --stored;
      }
      seen = true;
      *stored++ = static_cast<char>(c);
      word = true;
    }
  }
}

// The end's steps on the text stored from `begin` to `end`: a blank or the end-of-file mark
// at the end goes, then a blank at the start. Gives the length left.
std::size_t finishLine(char* const begin, char* end) {
  if (end != begin && (end[-1] == ' ' || end[-1] == kEndOfFileMark)) {
    --end;
  }
  if (end != begin && *begin == ' ') {
    std::memmove(begin, begin + 1, static_cast<std::size_t>(end - begin) - 1);
    --end;
  }
  return static_cast<std::size_t>(end - begin);
}

}  // namespace

AsmSourceReader::AsmSourceReader(ByteBuffer fileBytes, std::uint64_t linesBefore)
    : file_(std::move(fileBytes)), linesBefore_(linesBefore), lineCount_(linesBefore) {
  const std::size_t lastLineFeed = file_.text().rfind('\n');
  linesFedUpTo_ = lastLineFeed == std::string_view::npos ? 0 : lastLineFeed + 1;
}

AsmSourceReader& AsmSourceReader::readNormalised(std::string& line) {
  lineStart_ = file_.tell();
  line.clear();
  readNormalisedText(line);
  ++lineCount_;
  return *this;
}

std::string_view AsmSourceReader::readKeptLine() {
  const std::size_t start = file_.tell();
  const std::string_view text = file_.text();
  // A kept line ends with its line feed; its text ends at a NUL before it or at that line feed.
  const char* const begin = text.data() + start;
  const auto* const lineFeed =
      static_cast<const char*>(std::memchr(begin, '\n', text.size() - start));
  const auto* const nul = static_cast<const char*>(
      std::memchr(begin, '\0', static_cast<std::size_t>(lineFeed - begin)));
  const std::string_view kept(begin,
                              static_cast<std::size_t>((nul != nullptr ? nul : lineFeed) - begin));
  lineStart_ = start;
  file_.seek(static_cast<std::size_t>(lineFeed - text.data()) + 1);
  ++lineCount_;
  return kept;
}

std::string_view AsmSourceReader::readLine(std::string& buffer) {
  if (nextLineKept()) {
    return readKeptLine();
  }
  const std::size_t start = file_.tell();
  if (start >= linesFedUpTo_) {
    // The last line, which meets the end of the file: not kept.
    readNormalised(buffer);
    return buffer;
  }
  // The line ends with a line feed. The text is never longer than the line and is stored
  // behind what the walk has read, so the line is normalised in place.
  const std::string_view text = file_.text();
  char* const begin = file_.writableText() + start;
  const Walk walk = walkLine(begin, begin);
  const std::size_t length = finishLine(begin, walk.stored);
  // The walk stopped at the line feed, or at a ";" or a NUL before it.
  const char* const lineFeed =
      *walk.stop == '\n' ? walk.stop
                         : static_cast<const char*>(std::memchr(
                               walk.stop, '\n', static_cast<std::size_t>(text.end() - walk.stop)));
  const auto room = static_cast<std::size_t>(lineFeed - text.data()) - start;
  if (length < room) {
    begin[length] = '\0';
  }
  lineStart_ = start;
  keptEnd_ = start + room + 1;
  file_.seek(keptEnd_);
  ++lineCount_;
  return {begin, length};
}

void AsmSourceReader::unreadLine() {
  file_.seek(lineStart_);
  --lineCount_;
}

void AsmSourceReader::rewind() {
  lineCount_ = linesBefore_;
  file_.seek(0);
}

void AsmSourceReader::readNormalisedText(std::string& line) {
  TextModeStream& file = file_;
  const std::string_view text = file.text();
  const std::size_t start = file.tell();
  const std::size_t lineFeed = text.find('\n', start);
  const bool metEnd = lineFeed == std::string_view::npos;
  const std::size_t lineEnd = metEnd ? text.size() : lineFeed;
  // Room for the line and the end-of-file mark. The walk ends at the line feed, or at the NUL
  // that follows the text when the line meets the end of the file.
  line.resize(lineEnd - start + 1);
  char* const begin = line.data();
  const Walk walk = walkLine(text.data() + start, begin);
  char* stored = walk.stored;
  if (walk.stop == text.data() + text.size()) {
    *stored++ = kEndOfFileMark;
  }
  line.resize(finishLine(begin, stored));
  file.seek(metEnd ? text.size() : lineFeed + 1);
  if (metEnd) {
    static_cast<void>(file.get());
  }
}

}  // namespace kelm
