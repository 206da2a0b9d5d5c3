#include "assembly/error_columns.h"

#include <algorithm>

#include "assembly/source_lines.h"
#include "translate/parse_number.h"

namespace kelm {

namespace {

// The stack size is read from the eleventh character of its line on.
constexpr std::size_t kStackSizeColumn = 10;

// The item of a data line that was bad or took the segment past its end.
std::optional<ColumnRange> failedItem(const SourceLine& line, std::uint16_t dataCounter) {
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
    if (number.bad || counter + bytes > kSegmentCapacity) {
      return line.rangeOf(begin, end);
    }
    counter += bytes;
    if (blank == std::string_view::npos) {
      return std::nullopt;
    }
    begin = blank + 1;
  }
}

}  // namespace

std::optional<ColumnRange> errorColumns(const SourceLine& line, ErrorCode code, ErrorPlace place,
                                        std::uint16_t dataCounter) {
  const std::string_view text = line.text;
  switch (place) {
    case ErrorPlace::line:
      return text.empty() ? std::nullopt : line.rangeOf(0, text.size());
    case ErrorPlace::stackSize:
      return line.rangeOf(std::min(kStackSizeColumn, text.size()), text.size());
    case ErrorPlace::dataItem:
      return failedItem(line, dataCounter);
    case ErrorPlace::statement: {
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
      return line.rangeOf(begin, text.size());
    }
  }
  return std::nullopt;
}

}  // namespace kelm
