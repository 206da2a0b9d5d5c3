#include "assembly/source_lines.h"

#include <algorithm>
#include <limits>

#include "core/utf8_from_cp866.h"

namespace kelm {

namespace {

constexpr char kEndOfFileMark = '\xFF';

// One line's text and columns while they are filtered and normalised, written in place at
// the ends of the lines' blocks, which have room for them.
class Filtered {
 public:
  Filtered(char* text, std::uint32_t* columns) : text_(text), columns_(columns) {}

  void push(char c, std::uint32_t column) {
    text_[size_] = c;
    columns_[size_] = column;
    ++size_;
  }
  void erase(std::size_t at) {
    std::copy(text_ + at + 1, text_ + size_, text_ + at);
    std::copy(columns_ + at + 1, columns_ + size_, columns_ + at);
    --size_;
  }
  std::string_view text() const { return {text_, size_}; }
  std::span<const std::uint32_t> columns() const { return {columns_, size_}; }

 private:
  char* text_;
  std::uint32_t* columns_;
  std::size_t size_ = 0;
};

// The reader's filter over one raw line: carriage returns dropped, blanks and tabs collapsed
// into one blank and dropped at the start, ASCII capitals lowercased, a comment cut, a NUL
// ending the text. A line without a line end gets the end-of-file mark at its end, unless a
// comment ran to the end of the file or a NUL ended the text before it.
void filter(std::string_view raw, bool hasLineEnd, Filtered& line) {
  bool inWord = false;
  bool marked = !hasLineEnd;
  std::uint32_t at = 0;
  for (; at < raw.size(); ++at) {
    char c = raw[at];
    if (c == '\r') {
      continue;
    }
    if (c == ';' || c == '\0') {
      marked = false;
      break;
    }
    if (c == ' ' || c == '\t') {
      if (inWord) {
        line.push(' ', at);
        inWord = false;
      }
      continue;
    }
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + ('a' - 'A'));
    }
    line.push(c, at);
    inWord = true;
  }
  if (marked) {
    line.push(kEndOfFileMark, static_cast<std::uint32_t>(raw.size()));
  }
}

// normaliseLine() over the filtered text, the columns following their characters.
void normalise(Filtered& line) {
  if (!line.text().empty() && (line.text().back() == ' ' || line.text().back() == kEndOfFileMark)) {
    line.erase(line.text().size() - 1);
  }
  if (!line.text().empty() && line.text().front() == ' ') {
    line.erase(0);
  }
  for (const char mark : {',', ':'}) {
    std::size_t at = line.text().find(mark);
    if (at == std::string_view::npos) {
      continue;
    }
    if (at > 0 && line.text()[at - 1] == ' ') {
      line.erase(--at);
    }
    if (at + 1 < line.text().size() && line.text()[at + 1] == ' ') {
      line.erase(at + 1);
    }
  }
}

// The length of the well-formed UTF-8 character at `at`; 0 when its bytes are none.
std::size_t utf8CharacterAt(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t least = 0;
  if (c < 0x80) {
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 1;
    least = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 2;
    least = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 3;
    least = 0x10000;
  } else {
    return 0;
  }
  if (at + length >= text.size()) {
    return 0;
  }
  std::uint32_t code = c & (0x3F >> length);
  for (std::size_t k = 1; k <= length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length + 1;
}

}  // namespace

bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      ++at;  // ASCII, the most of any text: no call for it
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF && at + 1 < text.size() &&
        (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
      at += 2;  // two bytes, as every Cyrillic letter: always well-formed
      continue;
    }
    const std::size_t length = utf8CharacterAt(text, at);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

std::string withReplacedBytes(std::string_view text) {
  std::string replaced;
  replaced.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8CharacterAt(text, at);
    if (length == 0) {
      replaced += "\xEF\xBF\xBD";  // U+FFFD
      ++at;
    } else {
      replaced += text.substr(at, length);
      at += length;
    }
  }
  return replaced;
}

std::string shownText(std::string_view text) {
  return isUtf8(text) ? std::string(text) : utf8FromCp866(text);
}

std::optional<ColumnRange> SourceLine::rangeOf(std::size_t begin, std::size_t end) const {
  const std::uint64_t characters = raw.ends_with('\r') ? raw.size() - 1 : raw.size();
  if (characters == 0) {
    return std::nullopt;
  }
  std::uint64_t rawBegin = 0;
  std::uint64_t rawEnd = characters;
  if (!columns.empty()) {
    end = std::min(end, columns.size());
    rawBegin = begin < columns.size() ? columns[begin] : std::uint64_t{columns.back()} + 1;
    rawEnd = end > begin ? std::uint64_t{columns[end - 1]} + 1 : rawBegin;
  }
  rawBegin = std::min(rawBegin, characters - 1);
  rawEnd = std::clamp(rawEnd, rawBegin + 1, characters);
  if (rawEnd > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return ColumnRange{static_cast<std::uint32_t>(rawBegin), static_cast<std::uint32_t>(rawEnd)};
}

SourceLines sourceLinesOf(std::string_view source) {
  SourceLines result;
  // A Ctrl-Z ends the text as the reader sees it.
  std::string_view text = source;
  const std::size_t ctrlZ = source.find('\x1A');
  if (ctrlZ != std::string_view::npos) {
    text = source.substr(0, ctrlZ);
    result.textAfterCtrlZ =
        source.find_first_not_of(" \t\r\n\x1A", ctrlZ) != std::string_view::npos;
  }

  // A line's text is never longer than its bytes, and only the last line gets the
  // end-of-file mark: the blocks are allocated once, and the views into them stay valid.
  result.lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  // Allocated without a value: a fill would touch every page of the blocks, four bytes of
  // columns for each byte of the source, where the texts leave the comments' room unwritten.
  result.texts.reset(new char[text.size() + 1]);
  result.columnStore.reset(new std::uint32_t[text.size() + 1]);
  std::size_t used = 0;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find('\n', begin);
    SourceLine line;
    line.number = result.lines.size() + 1;
    line.hasLineEnd = end != std::string_view::npos;
    line.raw = text.substr(begin, line.hasLineEnd ? end - begin : std::string_view::npos);
    Filtered filtered(result.texts.get() + used, result.columnStore.get() + used);
    filter(line.raw, line.hasLineEnd, filtered);
    normalise(filtered);
    line.text = filtered.text();
    line.columns = filtered.columns();
    used += line.text.size();
    result.lines.push_back(line);
    if (!result.lines.back().hasLineEnd) {
      break;
    }
    begin = end + 1;
  }
  if (ctrlZ != std::string_view::npos) {
    const SourceLine& last = result.lines.back();
    result.ctrlZLine = last.number;
    result.ctrlZColumn = static_cast<std::uint32_t>(last.raw.size());
  }

  // The parts, as the top level and the section loops of the first pass walk them.
  enum class State { top, data, code };
  State state = State::top;
  std::size_t i = 0;
  auto& lines = result.lines;
  while (i < lines.size()) {
    SourceLine& line = lines[i];
    const bool last = !line.hasLineEnd;
    if (state != State::top) {
      const bool ends = state == State::data ? line.text == "!codeseg" || line.text == "!endseg"
                                             : line.text == "!dataseg" || line.text == "!endseg";
      if (ends || last) {
        state = State::top;  // given back: the top level reads it again
        continue;
      }
      line.part = state == State::data ? SourceLine::Part::data : SourceLine::Part::code;
      ++i;
      continue;
    }
    line.part = SourceLine::Part::topLevel;
    ++i;
    if (line.text == "!dataseg") {
      state = State::data;
    } else if (line.text == "!codeseg") {
      state = State::code;
    } else if (line.text == "!endseg") {
      for (std::size_t j = i; j < lines.size(); ++j) {
        lines[j].part = SourceLine::Part::unread;
      }
      break;
    }
    if (last && state == State::top) {
      break;
    }
  }
  return result;
}

}  // namespace kelm
