/*
 * Turns one line of a code section into records of the state: a label, a statement, both, or an
 * error. Label and statement take their address from the same code counter, which moves on only
 * when a statement is stored.
 */
#include "translate/code_line.h"

#include <cstdint>

#include "core/asm_state.h"
#include "source/source_reader.h"
#include "translate/instruction_tables.h"

namespace kelm {

namespace {

// Appends a statement, when the code segment has room for it.
void storeStatement(AsmState& state, CodeForm form, std::uint8_t opcode, std::uint8_t operand,
                    std::string_view target, std::uint64_t line) {
  // Room is checked before anything changes, so a statement that does not fit leaves no jump
  // target and no record, and the counter stays.
  if (!hasRoom(state.codeCounter, sizeOf(form))) {
    state.raiseError(ErrorCode::segmentOverflow, line, ErrorPlace::statement);
    return;
  }
  const std::uint16_t place = target.empty() ? kNoTarget : state.addJumpTarget(target);
  state.codeItems.append({{}, state.codeCounter, 0, place, form, opcode, operand}, line);
  state.codeCounter = static_cast<std::uint16_t>(state.codeCounter + sizeOf(form));
}

}  // namespace

void handleCodeLine(AsmState& state, const AsmSourceReader& source, std::string_view line) {
  const std::uint64_t lineNumber = source.lineNumber();
  std::string_view statement = line;
  // The label is defined before the statement is looked at, so it stays when the
  // statement is wrong.
  if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    state.defineSymbol(line.substr(0, colon), state.codeCounter, false, lineNumber);
    statement = line.substr(colon + 1);
  }
  // A line such as "start:" takes no bytes, so its label shares the address of the next statement
  // stored.
  if (statement.empty()) {
    return;
  }
  // The instruction lookup compares the whole statement, the jump lookup only its first word and
  // blank; the rest becomes the target.
  if (const auto instruction = lookupInstruction(statement)) {
    const CodeForm form =
        instruction->extraBytes == 0 ? CodeForm::opcodeAlone : CodeForm::withOperand;
    storeStatement(state, form, instruction->opcode, instruction->operand, {}, lineNumber);
  } else if (const auto jump = lookupJump(statement)) {
    storeStatement(state, CodeForm::jump, jump->opcode, 0, jump->target, lineNumber);
  } else {
    state.raiseError(ErrorCode::badCommand, lineNumber, ErrorPlace::statement);
  }
}

}  // namespace kelm
