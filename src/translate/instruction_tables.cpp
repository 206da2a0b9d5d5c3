#include "translate/instruction_tables.h"

namespace kelm {

namespace {

// The instruction table is searched through an open-addressing index built while compiling.
// It gives the same row as a search in row order, since no mnemonic occurs twice.
constexpr std::size_t kIndexSlots = 512;
constexpr std::uint8_t kNoRow = 0xFF;
constexpr std::size_t kLongestMnemonic = 11;

constexpr std::uint32_t hashText(std::string_view text) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash;
}

constexpr std::array<std::uint8_t, kIndexSlots> buildIndex() {
  std::array<std::uint8_t, kIndexSlots> index{};
  index.fill(kNoRow);
  for (std::size_t row = 0; row < instructionTable.size(); ++row) {
    if (instructionTable[row].mnemonic.empty()) {
      continue;
    }
    std::size_t slot = hashText(instructionTable[row].mnemonic) % kIndexSlots;
    while (index[slot] != kNoRow) {
      slot = (slot + 1) % kIndexSlots;
    }
    index[slot] = static_cast<std::uint8_t>(row);
  }
  return index;
}

constexpr std::array<std::uint8_t, kIndexSlots> kIndex = buildIndex();

// The row of the statement, or kNoRow.
constexpr std::uint8_t findRow(std::string_view statement) {
  if (statement.empty() || statement.size() > kLongestMnemonic) {
    return kNoRow;
  }
  for (std::size_t slot = hashText(statement) % kIndexSlots; kIndex[slot] != kNoRow;
       slot = (slot + 1) % kIndexSlots) {
    if (instructionTable[kIndex[slot]].mnemonic == statement) {
      return kIndex[slot];
    }
  }
  return kNoRow;
}

// Every mnemonic is short enough to be found and leads to its own row: none occurs twice.
constexpr bool everyRowIsFound() {
  for (std::size_t row = 0; row < instructionTable.size(); ++row) {
    const std::string_view mnemonic = instructionTable[row].mnemonic;
    if (!mnemonic.empty() && findRow(mnemonic) != row) {
      return false;
    }
  }
  return true;
}

static_assert(instructionTable.size() < kNoRow);
static_assert(everyRowIsFound());

}  // namespace

std::optional<InstrDef> lookupInstruction(std::string_view statement) {
  const std::uint8_t row = findRow(statement);
  if (row == kNoRow) {
    return std::nullopt;
  }
  return instructionTable[row];
}

// Every jump's prefix is a word beginning with "j" and its blank, so a statement begins with
// one only when its own first word and the blank behind it are that prefix: at most one row
// matches, and only that row is compared.
constexpr bool everyJumpIsAWordAndABlank() {
  for (const JumpDef& row : jumpTable) {
    const std::string_view mnemonic = row.mnemonic;
    if (mnemonic.size() < 2 || mnemonic.front() != 'j' ||
        mnemonic.find(' ') != mnemonic.size() - 1) {
      return false;
    }
  }
  return true;
}

static_assert(everyJumpIsAWordAndABlank());

std::optional<JumpMatch> lookupJump(std::string_view statement) {
  if (statement.empty() || statement.front() != 'j') {
    return std::nullopt;
  }
  const std::size_t blank = statement.find(' ');
  if (blank == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view prefix = statement.substr(0, blank + 1);
  for (const JumpDef& row : jumpTable) {
    if (row.mnemonic == prefix) {
      return JumpMatch{row.opcode, statement.substr(prefix.size())};
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> matchPrefix(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) {
    return std::nullopt;
  }
  return prefix.size();
}

}  // namespace kelm
