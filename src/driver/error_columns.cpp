/*
 * Finds the raw columns of an error that was detected in normalised text. mapLine() repeats the
 * reader's normalisation and records where each kept byte came from. errorColumns() then picks the
 * place in the normalised text, and rangeOf() takes it back to raw bytes through those offsets.
 * Text and offsets must stay equally long, so each step that adds or removes a character does so
 * in both.
 */
#include "driver/error_columns.h"

#include <algorithm>
#include <limits>

#include "driver/assembly.h"
#include "source/source_reader.h"
#include "translate/parse_number.h"

namespace kelm {

MappedLine mapLine(std::string_view rawLine, bool endsFile) {
  // The reader's filter and normalisation (source/source_reader.cpp), step for step, with
  // each byte's offset carried along.
  MappedLine line;
  const auto emit = [&](char c, std::size_t at) {
    line.text.push_back(c);
    line.offsets.push_back(at);
  };
  const std::size_t semicolon = rawLine.find(';');
  const bool comment = semicolon != std::string_view::npos;
  const std::size_t end = comment ? semicolon : rawLine.size();
  // True when a blank would follow something other than a blank, so leading blanks vanish and a
  // run of them gives one.
  bool word = false;
  bool commaSeen = false;
  bool colonSeen = false;
  bool blankDropped = false;
  bool textEnded = false;
  for (std::size_t at = 0; at < end && !textEnded; ++at) {
    const char c = rawLine[at];
    if (c == '\r') {
      continue;  // the stream never delivers it
    }
    if (c == '\0') {
      textEnded = true;
    } else if (c == ' ' || c == '\t') {
      if (word) {
        if (!blankDropped) {
          emit(' ', at);
        }
        word = false;
        blankDropped = false;
      }
    } else if (c == ',' || c == ':') {
      // Only the first comma and the first colon of a line lose the blanks around them. "mov ax ,
      // bx" becomes "mov ax,bx" with offsets 0 to 5, 7, 9 and 10; blanks around a second comma
      // stay, as one each.
      bool& seen = c == ',' ? commaSeen : colonSeen;
      blankDropped = !seen;
      if (!seen && !line.text.empty() && line.text.back() == ' ') {
        line.text.pop_back();
        line.offsets.pop_back();
      }
      seen = true;
      emit(c, at);
      word = true;
    } else {
      emit(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c, at);
      word = true;
      blankDropped = false;
    }
  }
  if (endsFile && !comment && !textEnded) {
    emit(kEndOfFileMark, rawLine.size());
  }
  // Just one character goes: where the end-of-file mark was added, the mark goes and a blank
  // before it stays.
  if (!line.text.empty() && (line.text.back() == ' ' || line.text.back() == kEndOfFileMark)) {
    line.text.pop_back();
    line.offsets.pop_back();
  }
  if (!line.text.empty() && line.text.front() == ' ') {
    line.text.erase(0, 1);
    line.offsets.erase(line.offsets.begin());
  }
  return line;
}

namespace {

// The raw bytes of the text from `begin` to `end`, or none when they lie beyond what a
// column range holds.
std::optional<ColumnRange> rangeOf(const MappedLine& line, std::size_t begin, std::size_t end) {
  const auto rawAt = [&](std::size_t at) -> std::size_t {
    if (at < line.offsets.size()) {
      return line.offsets[at];
    }
    return line.offsets.empty() ? 0 : line.offsets.back() + 1;
  };
  const std::size_t rawBegin = rawAt(begin);
  // Counts from the last character in the range, not from the next one, whose offset may lie
  // behind dropped blanks: "ax" in "mov ax , bx" gives [4, 6), not [4, 7). An empty range stays
  // empty.
  const std::size_t rawEnd = end > begin ? line.offsets[end - 1] + 1 : rawBegin;
  constexpr std::size_t kLargest = std::numeric_limits<std::uint32_t>::max();
  if (rawEnd > kLargest) {
    return std::nullopt;
  }
  return ColumnRange{static_cast<std::uint32_t>(rawBegin), static_cast<std::uint32_t>(rawEnd)};
}

// The stack size is read from the eleventh character of its line on.
constexpr std::size_t kStackSizeColumn = 10;

// The item of a data line that was bad or took the segment past its end.
std::optional<ColumnRange> failedItem(const MappedLine& line, std::uint16_t dataCounter) {
  // Walks the items as blanks divide them, behind the line's first word, and counts bytes until
  // one fails.
  const std::string_view text = line.text;
  std::size_t begin = text.find(' ');
  if (begin == std::string_view::npos) {
    return std::nullopt;
  }
  std::uint32_t counter = dataCounter;
  for (++begin;;) {
    const std::size_t blank = text.find(' ', begin);
    const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
    const std::string_view item = text.substr(begin, end - begin);
    const bool reservation = item.starts_with('?');
    const ParsedNumber number = parseNumber(reservation ? item.substr(1) : item);
    const std::uint32_t bytes = reservation ? number.value : 1;
    // Filling the segment exactly is allowed. With 2 bytes left, "a 5 ?2" passes 5, then fails at
    // "?2", which needs 2 where 1 is left.
    if (number.bad || counter + bytes > kSegmentCapacity) {
      return rangeOf(line, begin, end);
    }
    counter += bytes;
    if (blank == std::string_view::npos) {
      return std::nullopt;
    }
    begin = blank + 1;
  }
}

}  // namespace

std::optional<ColumnRange> errorColumns(const MappedLine& line, ErrorCode code, ErrorPlace place,
                                        std::uint16_t dataCounter) {
  const std::string_view text = line.text;
  switch (place) {
    case ErrorPlace::line:
      return text.empty() ? std::nullopt : rangeOf(line, 0, text.size());
    case ErrorPlace::stackSize:
      // A line that ends before the number gives an empty range at its end.
      return rangeOf(line, std::min(kStackSizeColumn, text.size()), text.size());
    case ErrorPlace::dataItem:
      return failedItem(line, dataCounter);
    case ErrorPlace::statement: {
      // In "start: jmp end" the text is "start:jmp end", so the statement begins at 6. A missing
      // label begins behind the blank at 9, and its range is the raw [11, 14).
      const std::size_t colon = text.find(':');
      std::size_t begin = colon == std::string_view::npos ? 0 : colon + 1;
      if (code == ErrorCode::missingLabel) {
        // The label stands behind the jump's mnemonic and its blank.
        const std::size_t blank = text.find(' ', begin);
        if (blank == std::string_view::npos) {
          return std::nullopt;
        }
        begin = blank + 1;
      }
      return rangeOf(line, begin, text.size());
    }
  }
  return std::nullopt;
}

}  // namespace kelm
