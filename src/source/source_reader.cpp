#include "source/source_reader.h"

#include <array>
#include <cstring>

#include "source/normalise_line.h"

namespace kelm {

SourceReader::SourceReader(std::string fileBytes, std::uint64_t linesBefore)
    : file_(std::move(fileBytes)), linesBefore_(linesBefore), lineCount_(linesBefore) {}

SourceReader& SourceReader::readLine(std::string& line) {
  lineStart_ = file_.tell();
  savedInWord_ = inWord_;
  line.clear();
  readText(line);
  ++lineCount_;
  return *this;
}

SourceReader& SourceReader::readNormalised(std::string& line) {
  lineStart_ = file_.tell();
  savedInWord_ = inWord_;
  line.clear();
  readNormalisedText(line);
  ++lineCount_;
  return *this;
}

void SourceReader::readNormalisedText(std::string& line) {
  readText(line);
  normaliseLine(line);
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

std::string_view SourceReader::readKeptLine() {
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
  savedInWord_ = inWord_;
  inWord_ = false;  // as after the dropped line feed
  file_.seek(static_cast<std::size_t>(lineFeed - text.data()) + 1);
  ++lineCount_;
  return kept;
}

std::string_view SourceReader::keepLine(std::string_view text) {
  const std::size_t end = file_.tell();
  // A line that did not meet the end of the file ended with its line feed.
  if (file_.endOfFile() || end == lineStart_ || lineStart_ < keptEnd_ || !keepsLines()) {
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

void SourceReader::unreadLine() {
  file_.seek(lineStart_);
  --lineCount_;
  inWord_ = savedInWord_;
}

void SourceReader::rewind() {
  inWord_ = false;
  lineCount_ = linesBefore_;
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

SourceReader::CharAction SourceReader::filterChar(char&) {
  return CharAction::keep;
}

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

// filterChar() applied to a whole line at once, which leaves the same text, stream position,
// end-of-file indicator and word flag as the base's loop: the line's words run to its first
// ";" or to its line feed; behind a ";" everything up to the line feed is skipped; the line
// feed is dropped; a line that meets the end of the file without a comment stores the
// end-of-file mark, which counts as a character of a word. A NUL ends the text: what
// follows it is read but not kept.
void AsmSourceReader::readText(std::string& line) {
  TextModeStream& file = stream();
  const std::string_view text = file.text();
  const std::size_t start = file.tell();
  const std::size_t lineFeed = text.find('\n', start);
  const bool metEnd = lineFeed == std::string_view::npos;
  const std::size_t end = metEnd ? text.size() : lineFeed;

  bool word = inWord();
  line.resize(end - start + 1);  // room for every character and the end-of-file mark
  char* stored = line.data();
  std::size_t at = start;
  for (; at < end; ++at) {
    const char c = text[at];
    const ByteKind kind = kByteKinds[static_cast<unsigned char>(c)];
    if (kind == ByteKind::kept || kind == ByteKind::comma || kind == ByteKind::colon) {
      *stored++ = c;
      word = true;
    } else if (kind == ByteKind::capital) {
      *stored++ = static_cast<char>(c + ('a' - 'A'));
      word = true;
    } else if (kind == ByteKind::blank) {
      if (word) {
        *stored++ = ' ';
        word = false;
      }
    } else {
      break;
    }
  }
  const bool textEnded = at < end && text[at] == '\0';
  const bool comment =
      at < end && (!textEnded || text.substr(at, end - at).find(';') != std::string_view::npos);
  if (metEnd && !comment) {
    if (!textEnded) {
      *stored++ = kEndOfFileMark;
    }
    word = true;
  } else {
    word = false;  // after a comment, or at the dropped line feed
  }
  line.resize(static_cast<std::size_t>(stored - line.data()));
  setInWord(word);
  file.seek(metEnd ? text.size() : lineFeed + 1);
  if (metEnd) {
    static_cast<void>(file.get());  // the read that meets the end sets the indicator
  }
}

// readText() and normaliseLine() in one walk, with the same result: the blank before the
// first comma and the first colon is taken back when the separator comes, the blank after it
// is not stored; the end-of-file mark or a blank at the end and a blank at the start go last.
// The separators' steps cannot change what the end's steps see, nor the other way round.
void AsmSourceReader::readNormalisedText(std::string& line) {
  TextModeStream& file = stream();
  const std::string_view text = file.text();
  const std::size_t start = file.tell();
  const std::size_t lineFeed = text.find('\n', start);
  const bool metEnd = lineFeed == std::string_view::npos;
  const std::size_t lineEnd = metEnd ? text.size() : lineFeed;
  // The room is that of the words before a comment, not of the comment too.
  const std::size_t semicolon = text.substr(start, lineEnd - start).find(';');
  const bool comment = semicolon != std::string_view::npos;
  const std::size_t end = comment ? start + semicolon : lineEnd;

  bool word = inWord();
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
  if (metEnd && !comment) {
    if (!textEnded) {
      *stored++ = kEndOfFileMark;
    }
    word = true;
  } else {
    word = false;
  }
  if (stored != begin && (stored[-1] == ' ' || stored[-1] == kEndOfFileMark)) {
    --stored;
  }
  line.resize(static_cast<std::size_t>(stored - begin));
  if (!line.empty() && line.front() == ' ') {
    line.erase(0, 1);
  }
  setInWord(word);
  file.seek(metEnd ? text.size() : lineFeed + 1);
  if (metEnd) {
    static_cast<void>(file.get());
  }
}

}  // namespace kelm
