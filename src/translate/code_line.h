#pragma once

#include <string_view>

namespace kelm {

struct AsmState;
class AsmSourceReader;

// Handles one non-empty line of a code section, the line `source` read last: an optional
// label ending at the first ":", then an instruction of the table or a jump to a label.
void handleCodeLine(AsmState& state, const AsmSourceReader& source, std::string_view line);

}  // namespace kelm
