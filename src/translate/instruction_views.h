#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The instruction table as the files made from it see it: the manuals' table, the editor
// files and the page's statement list.
namespace kelm {

// "mov" of "mov ax,bx": the word that names the operation.
std::string_view operationOf(std::string_view mnemonic);

// "ax,bx" of "mov ax,bx"; empty for "nop".
std::string_view operandsOf(std::string_view mnemonic);

struct Operation {
  std::string_view name;
  std::vector<std::string_view> operands;  // of each statement, in table order
};

// The operations in the order of their first statement.
std::vector<Operation> operations();

// The jump mnemonics, the longer first, so that an alternation tries jmpa before jmp.
std::vector<std::string_view> jumpMnemonics();

// The registers that the statements name: their operands without commas and brackets, in
// alphabetical order.
std::vector<std::string> registers();

// One statement kelm knows: an instruction's complete text with its bytes (the opcode and,
// of a statement with an operand, the operand), or a jump's mnemonic with its blank and its
// opcode (the displacement byte follows from the label).
struct Statement {
  std::string_view text;
  std::vector<std::uint8_t> bytes;
  bool jump = false;
};

// The statements kelm knows: every instruction in table order, then every jump.
std::vector<Statement> statements();

// The same statements' texts, one a line.
std::string statementList();

}  // namespace kelm
