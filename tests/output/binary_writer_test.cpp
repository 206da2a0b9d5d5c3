/*
 * Checks the program image byte by byte: 0x73 and the stack size, 0x64 with the data size and the
 * data bytes, 0x63 with the code size and the code bytes. Each test fills an AsmState, through the
 * passes or by hand, and compares what writeBinary renders of it with literal bytes.
 */
#include "output/binary_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "output/output_buffer.h"
#include "support/assembly.h"
#include "support/outputs.h"

namespace kelm {
namespace {

using test::Assembly;
using test::bytes;

// The form matters: in text form a byte 0x0A would get a carriage return before it.
std::string imageOf(const AsmState& state) {
  return renderToString(OutputBuffer::Form::binary,
                        [&](OutputBuffer& out) { writeBinary(state, out); });
}

TEST(BinaryWriterTest, EmptyStateGivesNineBytes) {
  Assembly assembly("");
  EXPECT_EQ(imageOf(assembly.passes().state),
            bytes({0x73, 0x80, 0x00, 0x64, 0x00, 0x00, 0x63, 0x00, 0x00}));
}

TEST(BinaryWriterTest, DataThenCodeBehindTheirTagsAndSizes) {
  Assembly assembly("");
  AsmState& state = assembly.state;
  state.dataBytes.append({1, {}}, 1);
  state.dataBytes.append({2, {}}, 1);
  state.dataBytes.append({0x1FF, {}}, 1);
  state.dataCounter = 3;
  state.codeItems.append({{}, 0, 0, kNoTarget, CodeForm::opcodeAlone, 0x00, 0}, 2);
  state.codeItems.append({{}, 1, 0, kNoTarget, CodeForm::withOperand, 0x45, 0x03}, 3);
  // Minus five is 0xFFFB in sixteen bits, so the jump gives 0xC0 and the low byte 0xFB. The items
  // take 1, 2 and 2 bytes, hence the code counter of 5.
  state.codeItems.append(
      {{}, 3, static_cast<std::uint16_t>(-5), state.addJumpTarget("x"), CodeForm::jump, 0xC0, 0},
      4);
  state.codeCounter = 5;
  EXPECT_EQ(imageOf(state), bytes({0x73, 0x80, 0x00, 0x64, 0x03, 0x00, 0x01, 0x02, 0xFF, 0x63, 0x05,
                                   0x00, 0x00, 0x45, 0x03, 0xC0, 0xFB}));
}

TEST(BinaryWriterTest, SizesLowByteFirstAndValuesByTheirLowByte) {
  Assembly assembly("");
  AsmState& state = assembly.state;
  state.stackSize = 0x1234;
  state.dataBytes.append({-1, {}}, 1);
  state.dataCounter = 1;
  // An operand of a row without operand byte reaches no output.
  state.codeItems.append({{}, 0, 0, kNoTarget, CodeForm::opcodeAlone, 0x06, 0x02}, 2);
  state.codeCounter = 1;
  EXPECT_EQ(imageOf(state),
            bytes({0x73, 0x34, 0x12, 0x64, 0x01, 0x00, 0xFF, 0x63, 0x01, 0x00, 0x06}));
}

}  // namespace
}  // namespace kelm
