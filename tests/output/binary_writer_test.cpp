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

std::string imageOf(AsmState& state) {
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
  state.dataBytes.append(DataByte(1, 1));
  state.dataBytes.append(DataByte(2, 1));
  state.dataBytes.append(DataByte(0x1FF, 1));
  state.dataSize = 3;
  state.codeItems.append(CodeItem(2, 0, CodeForm::opcodeAlone, 0x00, 0, 0, {}));
  state.codeItems.append(CodeItem(3, 1, CodeForm::withOperand, 0x45, 0x03, 0, {}));
  state.codeItems.append(
      CodeItem(4, 3, CodeForm::jump, 0xC0, 0, static_cast<std::uint16_t>(-5), "x"));
  state.codeSize = 5;
  EXPECT_EQ(imageOf(state), bytes({0x73, 0x80, 0x00, 0x64, 0x03, 0x00, 0x01, 0x02, 0xFF, 0x63, 0x05,
                                   0x00, 0x00, 0x45, 0x03, 0xC0, 0xFB}));
}

TEST(BinaryWriterTest, SizesLowByteFirstAndValuesByTheirLowByte) {
  Assembly assembly("");
  AsmState& state = assembly.state;
  state.stackSize = 0x1234;
  state.dataBytes.append(DataByte(-1, 1));
  state.dataSize = 1;
  // An operand of a row without operand byte reaches no output.
  state.codeItems.append(CodeItem(2, 0, CodeForm::opcodeAlone, 0x06, 0x02, 0, {}));
  state.codeSize = 1;
  EXPECT_EQ(imageOf(state),
            bytes({0x73, 0x34, 0x12, 0x64, 0x01, 0x00, 0xFF, 0x63, 0x01, 0x00, 0x06}));
}

}  // namespace
}  // namespace kelm
