/*
 * Builds the instruction reference in one pass over the instruction table and then writes it out
 * in Markdown. The pass groups the rows twice, by operation and by first byte: the first grouping
 * gives the table of operations, the second the closing list of shared opcodes. The jumps come
 * from a table of their own and enter neither grouping. Only the phrases depend on the language.
 * The check of the manuals compares the text byte for byte, so even a changed blank makes them
 * differ until they are updated.
 */
#include "derived_files/readme_table.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "translate/instruction_tables.h"
#include "translate/instruction_views.h"

namespace kelm {

namespace {

// Two lower-case digits from the low eight bits, with a leading zero where needed: 10 gives "0a".
// Higher bits are dropped.
std::string hexByte(unsigned value) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

std::string bytesOf(const InstrDef& row) {
  std::string bytes = hexByte(row.opcode);
  // The operand is shown only for a row with exactly one extra byte: opcode 0x0a with operand 5
  // gives "0a 05", without it just "0a".
  if (row.extraBytes == 1) {
    bytes += ' ' + hexByte(row.operand);
  }
  return bytes;
}

// The words of the reference in one language of the manuals.
struct Phrases {
  std::string_view countBefore;  // before the number of statements
  std::string_view countAfter;   // behind it
  std::string_view statementsHead;
  std::string_view jumpsHead;
  std::string_view label;
  std::string_view sharedOpcodes;
};

// Filled by position, so the texts must follow the order of the members. The English sentence
// starts with the number, hence the empty first text.
constexpr Phrases kEnglish{"",
                           " statements, each followed by its bytes in hexadecimal.",
                           "| Operation | Statements and their bytes |",
                           "| Jump | Bytes |",
                           "label",
                           "Opcodes that begin statements of more than one operation:"};
constexpr Phrases kRussian{"Всего команд: ",
                           "; за каждой следуют её байты в шестнадцатеричном виде.",
                           "| Операция | Команды и их байты |",
                           "| Переход | Байты |",
                           "метка",
                           "Коды операций, с которых начинаются команды разных операций:"};

}  // namespace

std::string readmeTable(ManualLanguage language) {
  const Phrases& phrases = language == ManualLanguage::russian ? kRussian : kEnglish;
  // The operations in the order of their first row, each with its rows in table order.
  std::vector<std::string_view> operations;
  // A map sorts by name, so the order of the table is kept apart in `operations`. Both maps hold
  // pointers to the rows, not copies.
  std::map<std::string_view, std::vector<const InstrDef*>> rowsOf;
  // Sorted by opcode, which puts the closing list in ascending order.
  std::map<unsigned, std::vector<const InstrDef*>> rowsWithOpcode;
  std::size_t statements = 0;
  for (const InstrDef& row : instructionTable) {
    // A row without a mnemonic is neither counted nor listed.
    if (row.mnemonic.empty()) {
      continue;
    }
    ++statements;
    const std::string_view operation = operationOf(row.mnemonic);
    // Must be asked before rowsOf[operation] below, which creates the entry: afterwards no
    // operation would look new.
    if (!rowsOf.contains(operation)) {
      operations.push_back(operation);
    }
    rowsOf[operation].push_back(&row);
    rowsWithOpcode[row.opcode].push_back(&row);
  }

  std::ostringstream out;
  // The marker ends its own line, so this newline leaves a blank line between it and the text.
  out << kReadmeTableBegin << '\n'
      << phrases.countBefore << statements << phrases.countAfter << "\n\n"
      << phrases.statementsHead << "\n|---|---|\n";
  for (const std::string_view operation : operations) {
    out << "| `" << operation << "` |";
    const char* separator = " ";
    for (const InstrDef* row : rowsOf[operation]) {
      out << separator << '`' << row->mnemonic << "` " << bytesOf(*row);
      separator = ", ";
    }
    out << " |\n";
  }

  out << '\n' << phrases.jumpsHead << "\n|---|---|\n";
  // Jumps are not part of the number of statements given above.
  for (const JumpDef& jump : jumpTable) {
    out << "| `" << operationOf(jump.mnemonic) << "` *" << phrases.label << "* | "
        << hexByte(jump.opcode) << " *d* |\n";
  }

  // An opcode that begins statements of different operations cannot tell them apart.
  std::vector<std::string> shared;
  for (const auto& [opcode, rows] : rowsWithOpcode) {
    std::set<std::string_view> kinds;
    for (const InstrDef* row : rows) {
      kinds.insert(operationOf(row->mnemonic));
    }
    // Several rows of one operation under an opcode make one kind and are passed over; two
    // operations are needed for an entry.
    if (kinds.size() < 2) {
      continue;
    }
    std::string entry = hexByte(opcode) + " (";
    const char* separator = "";
    for (const InstrDef* row : rows) {
      entry += separator;
      entry += '`';
      entry += row->mnemonic;
      entry += '`';
      separator = ", ";
    }
    shared.push_back(entry + ")");
  }
  // Without shared opcodes the introducing phrase is left out too.
  if (!shared.empty()) {
    out << '\n' << phrases.sharedOpcodes;
    const char* separator = " ";
    for (const std::string& entry : shared) {
      out << separator << entry;
      separator = "; ";
    }
    out << ".\n";
  }
  out << '\n' << kReadmeTableEnd;
  return out.str();
}

}  // namespace kelm
