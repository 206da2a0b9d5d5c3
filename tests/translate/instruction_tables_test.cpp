/*
 * Checks the lookup of statements by their exact text, the recognition of jumps by their prefix,
 * and the prefix match itself. The statement lookup is held against a plain search through
 * instructionTable, so that new rows are covered without a change here. Jumps are checked against
 * a list of their own, since their target is free text.
 */
#include "translate/instruction_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace kelm {
namespace {

// The table searched row by row, as the definition of the lookup reads.
std::optional<InstrDef> searchInRowOrder(std::string_view statement) {
  for (const InstrDef& row : instructionTable) {
    if (row.mnemonic == statement) {
      return row;
    }
  }
  return std::nullopt;
}

TEST(InstructionTablesTest, LookupFindsWhatTheRowOrderSearchFinds) {
  for (const InstrDef& row : instructionTable) {
    // Rows without a text cannot be looked up: an empty statement must find nothing, as
    // TextsNotInTheTable checks.
    if (row.mnemonic.empty()) {
      continue;
    }
    const auto found = lookupInstruction(row.mnemonic);
    ASSERT_TRUE(found) << row.mnemonic;
    EXPECT_EQ(found->mnemonic, row.mnemonic);
    EXPECT_EQ(found->opcode, row.opcode);
    EXPECT_EQ(found->operand, row.operand);
    EXPECT_EQ(found->extraBytes, row.extraBytes);
    // One character more or less is never an instruction of the table by accident.
    const std::string longer = std::string(row.mnemonic) + "x";
    // The expected answer comes from the row search and is not simply false, because a row's text
    // with one character more or less may be another row.
    EXPECT_EQ(lookupInstruction(longer).has_value(), searchInRowOrder(longer).has_value());
    const std::string_view shorter = row.mnemonic.substr(0, row.mnemonic.size() - 1);
    EXPECT_EQ(lookupInstruction(shorter).has_value(), searchInRowOrder(shorter).has_value());
  }
}

TEST(InstructionTablesTest, TextsNotInTheTable) {
  for (const char* text :
       {"MOV AX,BX", "mov ax, bx", "nop ", "", "mov fx,[bx]x", "jmp x", "mov ax,bx\xFF"}) {
    EXPECT_FALSE(lookupInstruction(text)) << text;
  }
}

struct JumpCase {
  const char* statement;
  // No value means that the statement is no jump; the target is then not compared.
  std::optional<std::uint8_t> opcode;
  const char* target;
};

// The blank belongs to the prefix, which keeps `jmpa x` from being taken for `jmp` and makes a
// bare `jmp` no jump. The target is everything behind it, further blanks included.
TEST(InstructionTablesTest, JumpsByPrefix) {
  for (const JumpCase& jump :
       {JumpCase{"jmp loop", 0xC0, "loop"}, JumpCase{"jmpa x", 0xC5, "x"},
        JumpCase{"jb x y", 0xC7, "x y"}, JumpCase{"jne ", 0xC2, ""},
        JumpCase{"jmp", std::nullopt, ""}, JumpCase{"jump x", std::nullopt, ""},
        JumpCase{"jz x", std::nullopt, ""}}) {
    const auto found = lookupJump(jump.statement);
    ASSERT_EQ(found.has_value(), jump.opcode.has_value()) << jump.statement;
    if (found) {
      EXPECT_EQ(found->opcode, *jump.opcode) << jump.statement;
      EXPECT_EQ(found->target, jump.target) << jump.statement;
    }
  }
  const std::string longTarget(1000, 't');
  EXPECT_EQ(lookupJump("je " + longTarget)->target, longTarget);
}

TEST(InstructionTablesTest, MatchPrefixGivesThePlaceBehindIt) {
  EXPECT_EQ(matchPrefix("jmp x", "jmp "), 4u);
  EXPECT_EQ(matchPrefix("jmp", "jmp "), std::nullopt);
  EXPECT_EQ(matchPrefix("je x", "jmp "), std::nullopt);
  // 0 is a match at the very start, so callers must test for a value and not for a nonzero place.
  EXPECT_EQ(matchPrefix("abc", ""), 0u);
}

}  // namespace
}  // namespace kelm
