#pragma once

namespace kelm {

struct AsmState;

// Reads the source once, from its first line to "!endseg" or to the end of the file, and
// turns it into the records of the state: data bytes, code statements, labels and errors,
// the stack size and, at its end, the sizes of the code and data segments. No fault stops
// it: every one becomes an error of its line.
void firstPass(AsmState& state);

}  // namespace kelm
