/*
 * Checks how the second pass turns the target names of jumps into displacements. Each source goes
 * through both passes, as labels and addresses have to be recorded before a jump can be resolved,
 * even a forward one. A displacement is the target address minus the address behind the two-byte
 * jump, modulo 65536. Records that are no jumps keep 0, and a label that is not found adds an
 * error.
 */
#include "translate/second_pass.h"

#include <gtest/gtest.h>

#include "support/assembly.h"

namespace kelm {
namespace {

using test::Assembly;
using test::errorsOf;
using test::LineError;
using test::recordsOf;

// Gives one entry for each code record in source order, jump or not, so an index here is the
// statement's index.
std::vector<std::uint16_t> displacementsOf(const AsmState& state) {
  std::vector<std::uint16_t> displacements;
  for (const CodeItem& item : recordsOf(state.codeItems)) {
    displacements.push_back(item.displacement);
  }
  return displacements;
}

// A source, and the displacements of its code records and the errors after both passes.
struct JumpCase {
  const char* name;
  std::string source;
  std::vector<std::uint16_t> displacements;
  // Newest first, so the errors are listed against the order of the source lines.
  std::vector<LineError> errors;
};

void PrintTo(const JumpCase& testCase, std::ostream* out) {
  *out << ::testing::PrintToString(testCase.source);
}

class SecondPassCaseTest : public ::testing::TestWithParam<JumpCase> {};

TEST_P(SecondPassCaseTest, GivesDisplacementsAndErrors) {
  Assembly assembly(GetParam().source);
  const AsmState& state = assembly.passes().state;
  EXPECT_EQ(displacementsOf(state), GetParam().displacements);
  EXPECT_EQ(errorsOf(state), GetParam().errors);
}

// `jmp self` at 0 gives 0 - 2, which is 0xFFFE, and `jc last` at 5 gives 8 - 7 = 1. With two
// definitions of `l`, at 0 and 4, the jump at 1 gives 4 - 3 = 1; the older one would give 0xFFFD.
// After `t` has resolved to 2, the missing `gone` at 4 gives 2 - 6, which is 0xFFFC, and `lost` at
// 6 gives 2 - 8, which is 0xFFFA.
INSTANTIATE_TEST_SUITE_P(
    Sources, SecondPassCaseTest,
    ::testing::Values(JumpCase{"DisplacementsCountFromBehindTheJump",
                               "!codeseg\n"
                               "self: jmp self\n"  // 0: back to itself
                               "je next\n"         // 2: to the statement behind it
                               "next: nop\n"       // 4
                               "jc last\n"         // 5: forward over one byte
                               "nop\n"             // 7
                               "last: ret\n",      // 8
                               {0xFFFE, 0, 0, 1, 0, 0},
                               {}},
                      JumpCase{"NewestDefinitionWins",
                               "!codeseg\nl: nop\njmp l\nnop\nl: nop\n",
                               {0, 1, 0, 0},
                               {}},
                      JumpCase{"JumpToADataLabelTakesItsDataAddress",
                               "!dataseg\npad ?16\nv 1\n!codeseg\nnop\njmp v\n",
                               {0, 16 - 1 - 2},
                               {}},
                      JumpCase{"MissingLabelsTakeTheLastResolvedTarget",
                               "!codeseg\n"
                               "jmp nowhere\n"  // 0: nothing resolved yet, so target 0
                               "t: jmp t\n"     // 2: resolves to 2
                               "jmp gone\n"     // 4: keeps target 2
                               "jmp lost\n",    // 6
                               {0xFFFE, 0xFFFE, 0xFFFC, 0xFFFA},
                               {{5, ErrorCode::missingLabel},
                                {4, ErrorCode::missingLabel},
                                {2, ErrorCode::missingLabel}}},
                      JumpCase{"SecondPassErrorsStandBeforeFirstPassErrors",
                               "frob\n!codeseg\njmp x\n",
                               {0xFFFE},
                               {{3, ErrorCode::missingLabel}, {1, ErrorCode::unknownDefinition}}},
                      JumpCase{"EmptyTargetIsLeftAlone", "!codeseg\nnop\njmp \xFF\n", {0, 0}, {}}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return info.param.name; });

TEST(SecondPassTest, ManyLabelsAndJumps) {
  std::string source = "!codeseg\n";
  // At two bytes a jump the code takes 60000 bytes, so each address still fits in 16 bits.
  constexpr int kLabels = 30000;
  for (int i = 0; i < kLabels; ++i) {
    source += "l" + std::to_string(i) + ": jmp l" + std::to_string(kLabels - 1 - i) + "\n";
  }
  Assembly assembly(source);
  const AsmState& state = assembly.passes().state;
  EXPECT_TRUE(state.errors.isEmpty());
  const auto displacements = displacementsOf(state);
  // The first jump goes to the last label, at 2 * (kLabels - 1).
  EXPECT_EQ(displacements.front(), 2 * (kLabels - 1) - 2);
  // The last jump stands at 59998 and goes to 0: -60000 wraps to 5536. Without the cast the
  // comparison would be with the negative int.
  EXPECT_EQ(displacements.back(), static_cast<std::uint16_t>(0 - 2 * (kLabels - 1) - 2));
}

}  // namespace
}  // namespace kelm
