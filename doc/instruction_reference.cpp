// Prints the instruction set as the Markdown reference that README.md carries, made from
// kelm's own tables, so that the manual cannot promise a statement the assembler does not
// know.
//
//   kelm_instruction_reference [--ru]               print the reference
//   kelm_instruction_reference [--ru] --check FILE  fail when FILE's copy differs from it
//   kelm_instruction_reference [--ru] --update FILE replace FILE's copy with it
//
// FILE holds the reference between the two marker lines kBegin and kEnd. With --ru its
// words are those of the Russian manual, README.ru.md.

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "translate/instruction_tables.h"

namespace {

constexpr std::string_view kBegin =
    "<!-- instruction-table begin: generated from src/translate/instruction_tables.h -->\n";
constexpr std::string_view kEnd = "<!-- instruction-table end -->\n";

// The words of the reference in one language of the manuals.
struct Phrases {
  std::string_view countBefore;  // before the number of statements
  std::string_view countAfter;   // behind it
  std::string_view statementsHead;
  std::string_view jumpsHead;
  std::string_view label;
  std::string_view sharedOpcodes;
};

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

std::string hexByte(unsigned value) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

// "mov" of "mov ax,bx": the word that names the operation.
std::string_view operationOf(std::string_view mnemonic) {
  return mnemonic.substr(0, mnemonic.find(' '));
}

std::string bytesOf(const kelm::InstrDef& row) {
  std::string bytes = hexByte(row.opcode);
  if (row.extraBytes == 1) {
    bytes += ' ' + hexByte(row.operand);
  }
  return bytes;
}

std::string reference(const Phrases& phrases) {
  // The operations in the order of their first row, each with its rows in table order.
  std::vector<std::string_view> operations;
  std::map<std::string_view, std::vector<const kelm::InstrDef*>> rowsOf;
  std::map<unsigned, std::vector<const kelm::InstrDef*>> rowsWithOpcode;
  std::size_t statements = 0;
  for (const kelm::InstrDef& row : kelm::instructionTable) {
    if (row.mnemonic.empty()) {
      continue;
    }
    ++statements;
    const std::string_view operation = operationOf(row.mnemonic);
    if (!rowsOf.contains(operation)) {
      operations.push_back(operation);
    }
    rowsOf[operation].push_back(&row);
    rowsWithOpcode[row.opcode].push_back(&row);
  }

  std::ostringstream out;
  out << kBegin << '\n'
      << phrases.countBefore << statements << phrases.countAfter << "\n\n"
      << phrases.statementsHead << "\n|---|---|\n";
  for (const std::string_view operation : operations) {
    out << "| `" << operation << "` |";
    const char* separator = " ";
    for (const kelm::InstrDef* row : rowsOf[operation]) {
      out << separator << '`' << row->mnemonic << "` " << bytesOf(*row);
      separator = ", ";
    }
    out << " |\n";
  }

  out << '\n' << phrases.jumpsHead << "\n|---|---|\n";
  for (const kelm::JumpDef& jump : kelm::jumpTable) {
    out << "| `" << operationOf(jump.mnemonic) << "` *" << phrases.label << "* | "
        << hexByte(jump.opcode) << " *d* |\n";
  }

  // An opcode that begins statements of different operations cannot tell them apart.
  std::vector<std::string> shared;
  for (const auto& [opcode, rows] : rowsWithOpcode) {
    std::set<std::string_view> kinds;
    for (const kelm::InstrDef* row : rows) {
      kinds.insert(operationOf(row->mnemonic));
    }
    if (kinds.size() < 2) {
      continue;
    }
    std::string entry = hexByte(opcode) + " (";
    const char* separator = "";
    for (const kelm::InstrDef* row : rows) {
      entry += separator;
      entry += '`';
      entry += row->mnemonic;
      entry += '`';
      separator = ", ";
    }
    shared.push_back(entry + ")");
  }
  if (!shared.empty()) {
    out << '\n' << phrases.sharedOpcodes;
    const char* separator = " ";
    for (const std::string& entry : shared) {
      out << separator << entry;
      separator = "; ";
    }
    out << ".\n";
  }
  out << '\n' << kEnd;
  return out.str();
}

std::optional<std::string> readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Section {
  std::size_t begin;  // where the begin marker starts
  std::size_t end;    // just behind the end marker
};

std::optional<Section> findSection(const std::string& text) {
  const std::size_t begin = text.find(kBegin);
  if (begin == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t end = text.find(kEnd, begin);
  if (end == std::string::npos) {
    return std::nullopt;
  }
  return Section{begin, end + kEnd.size()};
}

// The first line at which the two texts differ, counted from 1.
std::size_t firstDifferentLine(std::string_view a, std::string_view b, std::string& lineA,
                               std::string& lineB) {
  std::istringstream inA{std::string(a)};
  std::istringstream inB{std::string(b)};
  for (std::size_t number = 1;; ++number) {
    const bool gotA = static_cast<bool>(std::getline(inA, lineA));
    const bool gotB = static_cast<bool>(std::getline(inB, lineB));
    if (!gotA) {
      lineA = "(end)";
    }
    if (!gotB) {
      lineB = "(end)";
    }
    if (!gotA || !gotB || lineA != lineB) {
      return number;
    }
  }
}

// The README's text and the place of its table, or none after saying what is wrong.
std::optional<std::pair<std::string, Section>> readWithTable(const std::string& name) {
  std::optional<std::string> text = readFile(name);
  if (!text) {
    std::cerr << name << ": cannot be read\n";
    return std::nullopt;
  }
  const std::optional<Section> section = findSection(*text);
  if (!section) {
    std::cerr << name << ": holds no instruction table between its markers\n";
    return std::nullopt;
  }
  return std::make_pair(std::move(*text), *section);
}

int check(const std::string& name, const Phrases& phrases) {
  const auto readme = readWithTable(name);
  if (!readme) {
    return 1;
  }
  const auto& [readmeText, section] = *readme;
  const std::string_view copy =
      std::string_view(readmeText).substr(section.begin, section.end - section.begin);
  const std::string expected = reference(phrases);
  if (copy == expected) {
    return 0;
  }
  std::string copyLine;
  std::string expectedLine;
  const std::size_t line = firstDifferentLine(copy, expected, copyLine, expectedLine);
  std::cerr << name << ": the instruction table differs from kelm's own at its line " << line
            << "\n  " << name << ": " << copyLine << "\n  kelm:   " << expectedLine
            << "\nRegenerate it with: cmake --build build --target readme-table\n";
  return 1;
}

int update(const std::string& name, const Phrases& phrases) {
  auto readme = readWithTable(name);
  if (!readme) {
    return 1;
  }
  auto& [readmeText, section] = *readme;
  readmeText.replace(section.begin, section.end - section.begin, reference(phrases));
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << readmeText;
  out.close();
  if (!out) {
    std::cerr << name << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const Phrases* phrases = &kEnglish;
  if (!arguments.empty() && arguments[0] == "--ru") {
    phrases = &kRussian;
    arguments.erase(arguments.begin());
  }
  if (arguments.empty()) {
    std::cout << reference(*phrases);
    return std::cout.flush() ? 0 : 1;
  }
  if (arguments.size() == 2 && arguments[0] == "--check") {
    return check(std::string(arguments[1]), *phrases);
  }
  if (arguments.size() == 2 && arguments[0] == "--update") {
    return update(std::string(arguments[1]), *phrases);
  }
  std::cerr << "usage: kelm_instruction_reference [--ru] [--check FILE | --update FILE]\n";
  return 2;
}
