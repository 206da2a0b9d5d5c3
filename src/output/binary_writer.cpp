/*
 * Walks the data list and then the code list once each, cutting every value down to single bytes.
 * The sizes come from the state and are written before the bytes they describe, so they must agree
 * with what the two loops put out.
 */
#include "output/binary_writer.h"

#include <cstdint>

#include "core/asm_state.h"
#include "output/output_buffer.h"

namespace kelm {

namespace {

constexpr char kStackTag = 's';
constexpr char kDataTag = 'd';
constexpr char kCodeTag = 'c';

void putByte(OutputBuffer& out, unsigned value) {
  // Only the low eight bits survive: a data value of -1 arrives as 0xFFFF and is written as 0xFF.
  out.put(static_cast<char>(value & 0xFF));
}

void putTaggedSize(OutputBuffer& out, char tag, std::uint16_t size) {
  out.put(tag);
  // A size of 0x1234 is written as 0x34, then 0x12.
  putByte(out, size);
  putByte(out, size >> 8);
}

void putStatement(OutputBuffer& out, const CodeItem& item) {
  putByte(out, item.opcode);
  switch (item.form) {
    case CodeForm::opcodeAlone:
      break;
    case CodeForm::withOperand:
      putByte(out, item.operand);
      break;
    case CodeForm::jump:
      putByte(out, item.displacement);
      break;
  }
}

}  // namespace

void writeBinary(const AsmState& state, OutputBuffer& out) {
  putTaggedSize(out, kStackTag, state.stackSize);
  putTaggedSize(out, kDataTag, state.dataSize());
  for (ListCursor<DataByte> byte(state.dataBytes); !byte.atEnd(); byte.step()) {
    putByte(out, static_cast<std::uint16_t>(byte.current().value));
  }
  putTaggedSize(out, kCodeTag, state.codeSize());
  for (ListCursor<CodeItem> item(state.codeItems); !item.atEnd(); item.step()) {
    putStatement(out, item.current());
  }
}

}  // namespace kelm
