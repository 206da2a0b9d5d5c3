#pragma once

#include <string_view>

namespace kelm {

struct AsmState;

// Handles one non-empty line of a code section: an optional label ending at the first ":",
// then an instruction of the table or a jump to a label.
void handleCodeLine(AsmState& state, std::string_view line);

}  // namespace kelm
