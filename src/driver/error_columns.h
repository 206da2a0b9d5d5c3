#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asm_state.h"
#include "core/error_code.h"

namespace kelm {

struct ColumnRange;

// A source line as the passes saw it: its text, filtered and normalised as the reader gives
// it, and for each byte of the text the offset of the byte of the raw line it came from.
struct MappedLine {
  std::string text;
  std::vector<std::size_t> offsets;
};

// The line of the raw source (its bytes between two line feeds, carriage returns included)
// filtered and normalised, with its offsets; `endsFile` when no line feed ends it.
MappedLine mapLine(std::string_view rawLine, bool endsFile);

// Where in its line an error of the passes lies: the line's text for an error of the whole
// line, the number of a stack directive, the item of a data line that was bad or did not fit
// (`dataCounter`: the data counter as the line began), the statement behind a code line's
// label, or the label a jump names. None when the line gives no such place.
std::optional<ColumnRange> errorColumns(const MappedLine& line, ErrorCode code, ErrorPlace place,
                                        std::uint16_t dataCounter);

}  // namespace kelm
