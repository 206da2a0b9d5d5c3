#pragma once

namespace kelm {

struct AsmState;
class AsmSourceReader;

// Reads the source once through `reader`, from its first line to "!endseg" or to the end of
// the file, and turns it into the records of the state: data bytes, code statements, labels
// and errors, the stack size and the counters, which end as the sizes of the code and data
// segments. No fault stops it: every one becomes an error of its line. The names the records
// hold lie in the reader's text or in the state.
void firstPass(AsmState& state, AsmSourceReader& reader);

}  // namespace kelm
