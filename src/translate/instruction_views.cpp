/*
 * Builds lists from instructionTable and jumpTable, walking them anew on each call and keeping no
 * state. Rows are split at their first blank by operationOf and operandsOf, or taken whole by
 * statements. The string_views in the lists point into the tables' literals and so stay valid for
 * the whole run.
 */
#include "translate/instruction_views.h"

#include <algorithm>
#include <set>

#include "translate/instruction_tables.h"

namespace kelm {

std::string_view operationOf(std::string_view mnemonic) {
  // Without a blank, find gives npos and substr then takes the whole text, so "nop" stays "nop".
  return mnemonic.substr(0, mnemonic.find(' '));
}

std::string_view operandsOf(std::string_view mnemonic) {
  const std::size_t blank = mnemonic.find(' ');
  return blank == std::string_view::npos ? std::string_view{} : mnemonic.substr(blank + 1);
}

std::vector<Operation> operations() {
  std::vector<Operation> result;
  for (const InstrDef& row : instructionTable) {
    if (row.mnemonic.empty()) {
      continue;
    }
    const std::string_view name = operationOf(row.mnemonic);
    // Rows of one operation need not be neighbours: inc and dec alternate in the table, yet each
    // ends up as one entry.
    auto found = std::find_if(result.begin(), result.end(),
                              [&](const Operation& operation) { return operation.name == name; });
    if (found == result.end()) {
      found = result.insert(result.end(), Operation{name, {}});
    }
    found->operands.push_back(operandsOf(row.mnemonic));
  }
  return result;
}

std::vector<std::string_view> jumpMnemonics() {
  std::vector<std::string_view> jumps;
  for (const JumpDef& jump : jumpTable) {
    jumps.push_back(operationOf(jump.mnemonic));
  }
  // A stable sort keeps table order among equal lengths: jmpa, jmp, jne, jnc, je, jc, ja, jb.
  std::stable_sort(jumps.begin(), jumps.end(),
                   [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  return jumps;
}

std::vector<std::string> registers() {
  std::set<std::string> names;
  for (const InstrDef& row : instructionTable) {
    std::string word;
    for (const char c : operandsOf(row.mnemonic)) {
      if (c == ',' || c == '[' || c == ']') {
        // Separators can meet: in "[bx],ax" the word is empty at "[" and again at the comma behind
        // "]".
        if (!word.empty()) {
          names.insert(word);
        }
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) {
      names.insert(word);
    }
  }
  return {names.begin(), names.end()};
}

std::vector<Statement> statements() {
  std::vector<Statement> list;
  for (const InstrDef& instruction : instructionTable) {
    if (instruction.mnemonic.empty()) {
      continue;
    }
    Statement statement{instruction.mnemonic, {instruction.opcode}, false};
    if (instruction.extraBytes != 0) {
      statement.bytes.push_back(instruction.operand);
    }
    list.push_back(std::move(statement));
  }
  for (const JumpDef& jump : jumpTable) {
    list.push_back({jump.mnemonic, {jump.opcode}, true});
  }
  return list;
}

std::string statementList() {
  std::string text;
  for (const Statement& statement : statements()) {
    text.append(statement.text).push_back('\n');
  }
  return text;
}

}  // namespace kelm
