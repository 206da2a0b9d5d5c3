#pragma once

namespace kelm {

struct AsmState;
class OutputBuffer;

// Writes the image for the processor: "s" and the stack size, "d", the data size and the
// data bytes, "c", the code size and the code bytes; sizes are 16 bits, low byte first.
// It only reads the state.
void writeBinary(const AsmState& state, OutputBuffer& out);

}  // namespace kelm
