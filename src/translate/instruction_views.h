#pragma once

#include <string>
#include <string_view>
#include <vector>

// The instruction table as the files made from it see it: the README's table, the editor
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

// The statements kelm knows, one a line: every instruction's complete text in table order,
// then every jump as its mnemonic followed by its blank.
std::string statementList();

}  // namespace kelm
