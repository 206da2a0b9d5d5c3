#include "translate/first_pass.h"

#include <gtest/gtest.h>

#include "support/assembly.h"

namespace kelm {
namespace {

using test::Assembly;
using test::dataValuesOf;
using test::errorsOf;
using test::LineError;
using test::recordsOf;

TEST(FirstPassTest, ShortProgram) {
  Assembly assembly(
      "; demo program\n"
      "!STACKSEG 200h\n"
      "!dataseg\n"
      "vals  1 2 0ffh\n"
      "buf ?4\n"
      "!codeseg\n"
      "start: mov ax, ia\n"
      "next: inc ia\n"
      "jne next   ; loop\n"
      "ret\n"
      "!endseg\n");
  const AsmState& state = assembly.firstPass().state;
  EXPECT_EQ(state.stackSize, 512);
  EXPECT_EQ(dataValuesOf(state), (std::vector<int>{1, 2, 255, 0, 0, 0, 0}));
  const auto code = recordsOf(state.codeItems);
  ASSERT_EQ(code.size(), 4u);
  EXPECT_EQ(code[2].line, 9u);
  EXPECT_EQ(code[2].address, 3);
  EXPECT_EQ(code[2].opcode, 0xC2);
  EXPECT_EQ(code[2].target, "next");
  EXPECT_EQ(code[3].address, 5);
  const auto symbols = recordsOf(state.symbols);
  ASSERT_EQ(symbols.size(), 4u);  // newest first
  EXPECT_EQ(symbols[0].name, "next");
  EXPECT_EQ(symbols[0].address(), 2);
  EXPECT_EQ(symbols[3].name, "vals");
  EXPECT_TRUE(symbols[3].isData);
  EXPECT_EQ(state.codeSize, 6);
  EXPECT_EQ(state.dataSize, 7);
  EXPECT_TRUE(state.errors.isEmpty());
}

TEST(FirstPassTest, EmptySource) {
  Assembly assembly("");
  const AsmState& state = assembly.firstPass().state;
  EXPECT_TRUE(state.codeItems.isEmpty());
  EXPECT_TRUE(state.errors.isEmpty());
  EXPECT_EQ(state.codeSize, 0);
  EXPECT_EQ(state.dataSize, 0);
  EXPECT_EQ(state.stackSize, 128);
}

struct StackCase {
  const char* name;
  const char* source;
  std::uint16_t stackSize;
  bool error;
};

void PrintTo(const StackCase& testCase, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(testCase.source));
}

class StackSizeTest : public ::testing::TestWithParam<StackCase> {};

TEST_P(StackSizeTest, SetsTheStackSize) {
  Assembly assembly(GetParam().source);
  const AsmState& state = assembly.firstPass().state;
  EXPECT_EQ(state.stackSize, GetParam().stackSize);
  const std::vector<LineError> expected = GetParam().error
                                              ? std::vector<LineError>{{1, ErrorCode::badNumber}}
                                              : std::vector<LineError>{};
  EXPECT_EQ(errorsOf(state), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StackSizeTest,
    ::testing::Values(StackCase{"Capitals", "!STACKSEG 100H\n", 256, false},
                      StackCase{"BadNumberStillSets", "!stackseg 12x\n", 12, true},
                      StackCase{"NoBlankReadsFromColumn11", "!stackseg100\n", 0, false},
                      StackCase{"DirectiveAloneIsEmpty", "!stackseg\n", 0, false},
                      StackCase{"AnywhereInTheLine", "x!stackseg 7\n", 7, false},
                      StackCase{"LaterValueStays", "!stackseg 1\n!stackseg 2\n", 2, false}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; });

TEST(FirstPassTest, StrayTopLevelLinesAreError3) {
  Assembly assembly("!dataseg x\n\n; note\nnop\n");
  const AsmState& state = assembly.firstPass().state;
  EXPECT_EQ(errorsOf(state), (std::vector<LineError>{{4, ErrorCode::unknownDefinition},
                                                     {1, ErrorCode::unknownDefinition}}));
}

TEST(FirstPassTest, NothingAfterEndsegIsRead) {
  Assembly assembly("!codeseg\nnop\n!endseg\nfrob\n!dataseg\nx 1\n");
  const AsmState& state = assembly.firstPass().state;
  EXPECT_EQ(state.codeItems.count(), 1u);
  EXPECT_TRUE(state.dataBytes.isEmpty());
  EXPECT_TRUE(state.errors.isEmpty());
}

TEST(FirstPassTest, SourceWithoutEndseg) {
  Assembly assembly("!codeseg\nnop\nret\n");
  const AsmState& state = assembly.firstPass().state;
  EXPECT_EQ(state.codeItems.count(), 2u);
  EXPECT_EQ(state.codeSize, 2);
  EXPECT_TRUE(state.errors.isEmpty());
}

TEST(FirstPassTest, LastLineWithoutLineEndIsReadByTheTopLevel) {
  Assembly assembly("!codeseg\nnop\nret");
  const AsmState& state = assembly.firstPass().state;
  EXPECT_EQ(state.codeItems.count(), 1u);
  EXPECT_EQ(state.codeSize, 1);
  EXPECT_EQ(errorsOf(state), (std::vector<LineError>{{3, ErrorCode::unknownDefinition}}));

  Assembly closedAssembly("!codeseg\nnop\nret\n!endseg");
  const AsmState& closed = closedAssembly.firstPass().state;
  EXPECT_EQ(closed.codeItems.count(), 2u);
  EXPECT_TRUE(closed.errors.isEmpty());
}

TEST(FirstPassTest, SectionsAlternateAndKeepTheirCounters) {
  Assembly assembly("!dataseg\na 1 2\n!codeseg\nnop\n\n; c\n!dataseg\nb 3\n!codeseg\nret\n");
  const AsmState& state = assembly.firstPass().state;
  const auto symbols = recordsOf(state.symbols);
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0].name, "b");
  EXPECT_EQ(symbols[0].address(), 2);
  EXPECT_EQ(symbols[0].line, 8u);
  EXPECT_EQ(recordsOf(state.codeItems)[1].address, 1);
  EXPECT_EQ(state.dataSize, 3);
  EXPECT_EQ(state.codeSize, 2);
}

TEST(FirstPassTest, ASectionsOwnDirectiveIsAnOrdinaryLineOfIt) {
  Assembly assembly("!dataseg\n!dataseg\n!stackseg 100\n!codeseg\n!codeseg\n!stackseg 5\n");
  const AsmState& state = assembly.firstPass().state;
  EXPECT_EQ(errorsOf(state), (std::vector<LineError>{{6, ErrorCode::badCommand},
                                                     {5, ErrorCode::badCommand},
                                                     {2, ErrorCode::badDataDescription}}));
  EXPECT_EQ(recordsOf(state.symbols)[0].name, "!stackseg");
  EXPECT_EQ(state.stackSize, 128);
}

}  // namespace
}  // namespace kelm
