/*
 * Feeds small sources to the first pass alone and checks what it records for code lines:
 * statements, labels, errors and the code size. Recorded items are flattened into Statement values
 * with their target text looked up, so that a whole list is compared at once. Jump targets are
 * therefore checked as names, not as resolved addresses. Statements are listed in source order,
 * labels and errors newest first.
 */
#include "translate/code_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/assembly.h"

namespace kelm {
namespace {

using test::Assembly;
using test::errorsOf;
using test::Label;
using test::labelsOf;
using test::LineError;
using test::recordsOf;

struct Statement {
  std::uint16_t address;
  // Holds the item's form as a number, which is not a byte count: forms 1 and 2 both take two
  // bytes in all, form 0 takes one.
  std::uint8_t extraBytes;
  std::uint8_t opcode;
  std::uint8_t operand;
  std::string target;
  bool operator==(const Statement&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Statement& s) {
    // The casts make the 8-bit fields print as numbers; a stream would write them as characters.
    return out << s.address << ':' << int(s.extraBytes) << ',' << int(s.opcode) << ','
               << int(s.operand) << ',' << s.target;
  }
};

std::vector<Statement> statementsOf(const AsmState& state) {
  std::vector<Statement> statements;
  for (const CodeItem& item : recordsOf(state.codeItems)) {
    statements.push_back({item.address, static_cast<std::uint8_t>(item.form), item.opcode,
                          item.operand, std::string(state.targetOf(item))});
  }
  return statements;
}

// The state returned lives inside `assembly`, so the caller has to keep that object alive while it
// uses the reference.
AsmState& assembleCode(Assembly& assembly) {
  return assembly.firstPass().state;
}

TEST(CodeLineTest, StatementsOneAfterAnother) {
  Assembly assembly(
      "!codeseg\n"
      "start:mov ax,ia\n"
      "top:\n"
      "inc ia\n"
      "jne top\n"
      "x:frob\n"
      "ret\n");
  const AsmState& state = assembleCode(assembly);
  EXPECT_EQ(statementsOf(state), (std::vector<Statement>{{0, 1, 0x45, 0x03, ""},
                                                         {2, 0, 0x2F, 0, ""},
                                                         {3, 2, 0xC2, 0, "top"},
                                                         {5, 0, 0xD9, 0, ""}}));
  EXPECT_EQ(labelsOf(state), (std::vector<Label>{{"x", 5}, {"top", 2}, {"start", 0}}));
  for (const Symbol& symbol : recordsOf(state.symbols)) {
    EXPECT_FALSE(symbol.isData) << symbol.name << " is a label of the code";
  }
  EXPECT_EQ(errorsOf(state), (std::vector<LineError>{{6, ErrorCode::badCommand}}));
  EXPECT_EQ(state.codeSize(), 6);
}

struct CodeCase {
  const char* name;
  const char* line;
  std::vector<Statement> statements;
  std::vector<std::string> labels;
  // Whether any error is expected; the table does not say which code.
  bool error;
};

void PrintTo(const CodeCase& testCase, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(testCase.line));
}

class CodeLineCaseTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodeLineCaseTest, RecordsStatementLabelsAndError) {
  Assembly assembly(std::string("!codeseg\n") + GetParam().line + "\n");
  const AsmState& state = assembleCode(assembly);
  EXPECT_EQ(statementsOf(state), GetParam().statements);
  std::vector<std::string> labels;
  for (const auto& label : labelsOf(state)) {
    labels.push_back(label.name);
  }
  EXPECT_EQ(labels, GetParam().labels);
  EXPECT_EQ(!state.errors.isEmpty(), GetParam().error);
}

// "jmp" alone is an error, yet "jmp \xFF" is a jump with an empty target: the clean-up takes only
// the last byte, and the blank left behind still separates the command from its target. In
// "x:y:nop" the first colon ends the label, so x is recorded although the remaining "y:nop" is no
// command.
INSTANTIATE_TEST_SUITE_P(
    Lines, CodeLineCaseTest,
    ::testing::Values(
        CodeCase{"Nop", "nop", {{0, 0, 0x00, 0, ""}}, {}, false},
        CodeCase{"Capitals", "MOV AX , IA", {{0, 1, 0x45, 0x03, ""}}, {}, false},
        CodeCase{"LabelWithBlanksAround", "l : nop", {{0, 0, 0x00, 0, ""}}, {"l"}, false},
        CodeCase{"JumpAbsolute", "jmpa x", {{0, 2, 0xC5, 0, "x"}}, {}, false},
        CodeCase{"TargetWithBlank", "jb x y", {{0, 2, 0xC7, 0, "x y"}}, {}, false},
        CodeCase{"JumpWithoutTarget", "jmp", {}, {}, true},
        CodeCase{"CallIsAnInstruction", "call ia", {{0, 0, 0xCF, 0, ""}}, {}, false},
        CodeCase{"LabelNameWithBlank", "a b:nop", {{0, 0, 0x00, 0, ""}}, {"a b"}, false},
        CodeCase{"EmptyLabelName", ":nop", {{0, 0, 0x00, 0, ""}}, {""}, false},
        CodeCase{"SecondColonBelongsToStatement", "x:y:nop", {}, {"x"}, true},
        CodeCase{"UnknownStatement", "frob", {}, {}, true},
        CodeCase{"EmptyTargetBehindEndByte", "jmp \xFF", {{0, 2, 0xC0, 0, ""}}, {}, false}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

TEST(CodeLineTest, LongNamesAreKeptWhole) {
  const std::string label(1000, 'l');
  const std::string target(1000, 't');
  Assembly assembly("!codeseg\n" + label + ": jmp " + target + "\n");
  const AsmState& state = assembleCode(assembly);
  EXPECT_EQ(state.symbols[0].name, label);
  EXPECT_EQ(state.targetOf(state.codeItems[0]), target);
}

TEST(CodeLineTest, SegmentOverflowKeepsTheLabel) {
  std::string source = "!codeseg\n";
  for (int i = 0; i < 65534; ++i) {
    source += "nop\n";
  }
  source += "j:jmp j\n";      // two bytes do not fit behind 65534
  source += "m:mov ax,ia\n";  // neither do these
  source += "ret\n";          // the last byte fits
  source += "nop\n";          // and then nothing more
  Assembly assembly(source);
  const AsmState& state = assembleCode(assembly);
  EXPECT_EQ(state.codeSize(), 65535);
  EXPECT_EQ(state.codeItems.count(), 65535u);
  EXPECT_EQ(labelsOf(state), (std::vector<Label>{{"m", 65534}, {"j", 65534}}));
  EXPECT_EQ(errorsOf(state), (std::vector<LineError>{{65539, ErrorCode::segmentOverflow},
                                                     {65537, ErrorCode::segmentOverflow},
                                                     {65536, ErrorCode::segmentOverflow}}));
}

}  // namespace
}  // namespace kelm
