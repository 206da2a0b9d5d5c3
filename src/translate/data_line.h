#pragma once

#include <string_view>

namespace kelm {

struct AsmState;

// Handles one non-empty line of a data section: a name, a blank, then items separated by
// blanks, each a number (one byte) or "?" and a number (that many zero bytes). The name
// labels the data address of the line's first byte.
void handleDataLine(AsmState& state, std::string_view line);

}  // namespace kelm
