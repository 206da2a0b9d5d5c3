#include "translate/code_line.h"

#include <cstdint>

#include "core/asm_state.h"
#include "source/source_reader.h"
#include "translate/instruction_tables.h"

namespace kelm {

namespace {

constexpr std::uint32_t kJumpSize = 2;

// Appends a statement of `size` bytes, when the code segment has room for it.
void storeStatement(AsmState& state, std::uint32_t size, std::uint8_t extraBytes,
                    std::uint8_t opcode, std::uint8_t operand, std::string_view target,
                    std::uint64_t line) {
  if (!hasRoom(state.codeCounter, size)) {
    state.raiseError(ErrorCode::segmentOverflow, line);
    return;
  }
  state.codeItems.append(
      CodeItem(line, state.codeCounter, extraBytes, opcode, operand, 0, state.keepName(target)));
  state.codeCounter = static_cast<std::uint16_t>(state.codeCounter + size);
}

}  // namespace

void handleCodeLine(AsmState& state, std::string_view line) {
  const std::uint64_t lineNumber = state.reader.lineNumber();
  std::string_view statement = line;
  // The label is defined before the statement is looked at, so it stays when the
  // statement is wrong.
  if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    state.defineSymbol(line.substr(0, colon), state.codeCounter, false, lineNumber);
    statement = line.substr(colon + 1);
  }
  if (statement.empty()) {
    return;
  }
  if (const auto instruction = lookupInstruction(statement)) {
    storeStatement(state, instruction->extraBytes + 1u, instruction->extraBytes,
                   instruction->opcode, instruction->operand, {}, lineNumber);
  } else if (const auto jump = lookupJump(statement)) {
    storeStatement(state, kJumpSize, kJump, jump->opcode, 0, jump->target, lineNumber);
  } else {
    state.raiseError(ErrorCode::badCommand, lineNumber);
  }
}

}  // namespace kelm
