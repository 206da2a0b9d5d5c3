/*
 * Checks how the first pass reads a whole source: which lines open or leave a section, what each
 * section records, and where reading stops. Every test builds an Assembly from a source text, runs
 * firstPass() and looks at the state it leaves: code records, symbols, segment sizes, stack size
 * and errors. Errors and the lists from newestFirst run from the newest back, while recordsOf and
 * linesOf count from the oldest. Jump targets are still names here.
 */
#include "translate/first_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  EXPECT_EQ(test::linesOf(state.codeItems)[2], 9u);
  EXPECT_EQ(code[2].address, 3);
  EXPECT_EQ(code[2].opcode, 0xC2);
  // The target is kept without the blanks and the comment behind it.
  EXPECT_EQ(state.targetOf(code[2]), "next");
  EXPECT_EQ(code[3].address, 5);
  const auto symbols = test::newestFirst(state.symbols);
  ASSERT_EQ(symbols.size(), 4u);
  EXPECT_EQ(symbols[0].name, "next");
  // The mov takes two bytes, which puts `next` at 2 and the jne at 3; the jump takes two as well,
  // so the ret is at 5.
  EXPECT_EQ(symbols[0].address(), 2);
  EXPECT_EQ(symbols[3].name, "vals");
  EXPECT_TRUE(symbols[3].isData);
  EXPECT_EQ(state.codeSize(), 6);
  EXPECT_EQ(state.dataSize(), 7);
  EXPECT_TRUE(state.errors.isEmpty());
}

// Where a source ends: the statements, segment sizes and errors it leaves. None of these
// sources sets the stack.
struct EndCase {
  const char* name;
  std::string source;
  std::size_t statements;
  std::uint16_t codeSize;
  std::uint16_t dataSize;
  std::vector<LineError> errors;
};

void PrintTo(const EndCase& testCase, std::ostream* out) {
  *out << ::testing::PrintToString(testCase.source);
}

class SourceEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(SourceEndTest, ReadsUpToTheEnd) {
  Assembly assembly(GetParam().source);
  const AsmState& state = assembly.firstPass().state;
  EXPECT_EQ(state.codeItems.count(), GetParam().statements);
  EXPECT_EQ(state.codeSize(), GetParam().codeSize);
  EXPECT_EQ(state.dataSize(), GetParam().dataSize);
  EXPECT_EQ(state.stackSize, 128);
  EXPECT_EQ(errorsOf(state), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceEndTest,
    ::testing::Values(EndCase{"Empty", "", 0, 0, 0, {}},
                      EndCase{"WithoutEndseg", "!codeseg\nnop\nret\n", 2, 2, 0, {}},
                      EndCase{"NothingAfterEndsegIsRead",
                              "!codeseg\nnop\n!endseg\nfrob\n!dataseg\nx 1\n",
                              1,
                              1,
                              0,
                              {}},
                      // A last line without a line end is read by the top level.
                      EndCase{"LastStatementWithoutLineEnd",
                              "!codeseg\nnop\nret",
                              1,
                              1,
                              0,
                              {{3, ErrorCode::unknownDefinition}}},
                      EndCase{
                          "LastEndsegWithoutLineEnd", "!codeseg\nnop\nret\n!endseg", 2, 2, 0, {}},
                      EndCase{"LastDataLineWithoutLineEnd",
                              "!dataseg\nx 1\ny 2",
                              0,
                              0,
                              1,
                              {{3, ErrorCode::unknownDefinition}}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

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

// In `!stackseg100` the directive fills columns 1 to 9, the 1 in column 10 is passed over, and
// `00` from column 11 gives 0 without an error. `12x` sets the 12 read before the bad letter.
// `100H` is accepted although parseNumber takes only a small h as suffix, so capitals must be
// folded before the number is parsed.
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

// Changing section resets neither counter: `b` goes on at 2 behind the two bytes of `a`, and the
// ret at 1 behind the nop.
TEST(FirstPassTest, SectionsAlternateAndKeepTheirCounters) {
  Assembly assembly("!dataseg\na 1 2\n!codeseg\nnop\n\n; c\n!dataseg\nb 3\n!codeseg\nret\n");
  const AsmState& state = assembly.firstPass().state;
  const auto symbols = test::newestFirst(state.symbols);
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0].name, "b");
  EXPECT_EQ(symbols[0].address(), 2);
  // Index 1 counted from the oldest is `b`, the same symbol as symbols[0].
  EXPECT_EQ(test::linesOf(state.symbols)[1], 8u);
  EXPECT_EQ(recordsOf(state.codeItems)[1].address, 1);
  EXPECT_EQ(state.dataSize(), 3);
  EXPECT_EQ(state.codeSize(), 2);
}

TEST(FirstPassTest, ASectionsOwnDirectiveIsAnOrdinaryLineOfIt) {
  Assembly assembly("!dataseg\n!dataseg\n!stackseg 100\n!codeseg\n!codeseg\n!stackseg 5\n");
  const AsmState& state = assembly.firstPass().state;
  EXPECT_EQ(errorsOf(state), (std::vector<LineError>{{6, ErrorCode::badCommand},
                                                     {5, ErrorCode::badCommand},
                                                     {2, ErrorCode::badDataDescription}}));
  EXPECT_EQ(test::newestFirst(state.symbols)[0].name, "!stackseg");
  EXPECT_EQ(state.stackSize, 128);
}

}  // namespace
}  // namespace kelm
