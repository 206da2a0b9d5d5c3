#include "source/source_reader.h"

#include <array>

namespace kelm {

AsmSourceReader::AsmSourceReader(std::string fileBytes, std::uint64_t linesBefore)
    : file_(std::move(fileBytes)), linesBefore_(linesBefore), lineCount_(linesBefore) {}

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
  // A kept line ends with its line feed; its text ends at a NUL or at that line feed.
  std::size_t end = start;
  while (text[end] != '\0' && text[end] != '\n') {
    ++end;
  }
  const std::string_view kept(text.data() + start, end - start);
  const std::size_t lineFeed = text[end] == '\n' ? end : text.find('\n', end);
  lineStart_ = start;
  file_.seek(lineFeed + 1);
  ++lineCount_;
  return kept;
}

std::string_view AsmSourceReader::keepLine(std::string_view text) {
  const std::size_t end = file_.tell();
  // A line that did not meet the end of the file ended with its line feed.
  if (file_.endOfFile() || end == lineStart_ || lineStart_ < keptEnd_) {
    return text;
  }
  const std::size_t room = end - 1 - lineStart_;  // the line without its line feed
  if (text.size() > room || file_.text()[end - 1] != '\n') {
    return text;
  }
  file_.overwrite(lineStart_, text, room);
  keptEnd_ = end;
  return {file_.text().data() + lineStart_, text.size()};
}

void AsmSourceReader::unreadLine() {
  file_.seek(lineStart_);
  --lineCount_;
}

void AsmSourceReader::rewind() {
  lineCount_ = linesBefore_;
  file_.seek(0);
}

namespace {

// What the assembler's filter does with a byte; a NUL or a ";" ends what the line stores.
// The normalisation closes up the blanks beside the first comma and the first colon.
enum class ByteKind : unsigned char { kept, capital, blank, stop, comma, colon };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (int c = 'A'; c <= 'Z'; ++c) {
    kinds[static_cast<std::size_t>(c)] = ByteKind::capital;
  }
  kinds[' '] = ByteKind::blank;
  kinds['\t'] = ByteKind::blank;
  kinds[';'] = ByteKind::stop;
  kinds['\0'] = ByteKind::stop;
  kinds[','] = ByteKind::comma;
  kinds[':'] = ByteKind::colon;
  return kinds;
}();

}  // namespace

// The filter, one byte at a time, would store the line's words up to its first ";" or its line
// feed, blanks collapsed, and the end-of-file mark when the line meets the end of the file
// without a comment; the normalisation would then clean that text up. Both are done in one
// walk, with the same result: the blank before the first comma and the first colon is taken
// back when the separator comes, the blank after it is not stored; the end-of-file mark or a
// blank at the end and a blank at the start go last. The separators' steps cannot change what
// the end's steps see, nor the other way round. Every line starts outside a word: a line that
// left the filter inside one met the end of the file, where no text is left.
void AsmSourceReader::readNormalisedText(std::string& line) {
  TextModeStream& file = file_;
  const std::string_view text = file.text();
  const std::size_t start = file.tell();
  const std::size_t lineFeed = text.find('\n', start);
  const bool metEnd = lineFeed == std::string_view::npos;
  const std::size_t lineEnd = metEnd ? text.size() : lineFeed;
  // The room is that of the words before a comment, not of the comment too.
  const std::size_t semicolon = text.substr(start, lineEnd - start).find(';');
  const bool comment = semicolon != std::string_view::npos;
  const std::size_t end = comment ? start + semicolon : lineEnd;

  bool word = false;
  line.resize(end - start + 1);
  char* const begin = line.data();
  char* stored = begin;
  bool commaSeen = false;
  bool colonSeen = false;
  bool blankDropped = false;  // whether a blank right here is the one behind a separator
  std::size_t at = start;
  for (; at < end; ++at) {
    const char c = text[at];
    const ByteKind kind = kByteKinds[static_cast<unsigned char>(c)];
    if (kind == ByteKind::kept) {
      *stored++ = c;
      word = true;
      blankDropped = false;
    } else if (kind == ByteKind::capital) {
      *stored++ = static_cast<char>(c + ('a' - 'A'));
      word = true;
      blankDropped = false;
    } else if (kind == ByteKind::blank) {
      if (word) {
        if (!blankDropped) {
          *stored++ = ' ';
        }
        word = false;
        blankDropped = false;
      }
    } else if (kind == ByteKind::comma || kind == ByteKind::colon) {
      bool& seen = kind == ByteKind::comma ? commaSeen : colonSeen;
      blankDropped = !seen;
      if (!seen && stored != begin && stored[-1] == ' ') {
        --stored;
      }
      seen = true;
      *stored++ = c;
      word = true;
    } else {
      break;
    }
  }
  const bool textEnded = at < end;  // at a NUL
  if (metEnd && !comment && !textEnded) {
    *stored++ = kEndOfFileMark;
  }
  if (stored != begin && (stored[-1] == ' ' || stored[-1] == kEndOfFileMark)) {
    --stored;
  }
  line.resize(static_cast<std::size_t>(stored - begin));
  if (!line.empty() && line.front() == ' ') {
    line.erase(0, 1);
  }
  file.seek(metEnd ? text.size() : lineFeed + 1);
  if (metEnd) {
    static_cast<void>(file.get());
  }
}

}  // namespace kelm
