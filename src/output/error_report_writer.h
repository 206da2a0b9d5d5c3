#pragma once

namespace kelm {

struct AsmState;
class OutputBuffer;

// Writes one line for every error, newest first: "Строка", the line number, "Ошибка :"
// and the message. The output is text. It only reads the state.
void writeErrorReport(const AsmState& state, OutputBuffer& out);

}  // namespace kelm
