#pragma once

#include <string_view>

namespace kelm {

struct AsmState;
class AsmSourceReader;

// Handles one non-empty line of a data section: a name, a blank, then items separated by
// blanks, each a number (one byte) or "?" and a number (that many zero bytes). The name
// labels the data address of the line's first byte. The line is the one `source` read last.
void handleDataLine(AsmState& state, const AsmSourceReader& source, std::string_view line);

}  // namespace kelm
