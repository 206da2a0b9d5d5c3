#pragma once

namespace kelm {

struct AsmState;

// Gives every jump its displacement from the label it names, and an error of its line to
// every jump whose label is defined nowhere. It reads no source.
void secondPass(AsmState& state);

}  // namespace kelm
