#pragma once

#include <cstdint>
#include <optional>

#include "assembly/column_range.h"
#include "core/asm_state.h"
#include "core/error_code.h"

namespace kelm {

struct SourceLine;

// Where in its line, as sourceLinesOf() gives it, an error of the passes lies: the line's
// text for an error of the whole line, the number of a stack directive, the item of a data
// line that was bad or did not fit (`dataCounter`: the data counter as the line began), the
// statement behind a code line's label, or the label a jump names. None when the line gives
// no such place.
std::optional<ColumnRange> errorColumns(const SourceLine& line, ErrorCode code, ErrorPlace place,
                                        std::uint16_t dataCounter);

}  // namespace kelm
