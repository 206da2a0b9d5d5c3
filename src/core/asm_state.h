#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/error_code.h"
#include "core/item_list.h"
#include "core/name_pool.h"

namespace kelm {

// The form of a code statement: what follows its opcode. The numbers are those the record
// format gives the forms.
enum class CodeForm : std::uint8_t {
  opcodeAlone = 0,  // nothing: one byte
  withOperand = 1,  // the operand byte of its table row
  jump = 2,         // one displacement byte
};

// The number of bytes of a statement of the form, in the code counter, the image and the
// listing alike.
constexpr std::uint16_t sizeOf(CodeForm form) {
  return form == CodeForm::opcodeAlone ? 1 : 2;
}

// A segment's size is stored in 16 bits, so a segment holds at most this many bytes.
inline constexpr std::uint32_t kSegmentCapacity = 65535;

// The records. Each keeps the number of its source line as its list stores it
// (ItemList::lineOf gives the whole number).

// The mark of a statement that names no label.
inline constexpr std::uint16_t kNoTarget = 0xFFFF;

// One statement of the code section.
struct CodeItem {
  std::uint16_t size() const { return sizeOf(form); }
  bool hasTarget() const { return target != kNoTarget; }

  StoredLine line;
  std::uint16_t address;  // the address of its first byte
  // Of a jump: the target's address - address - size(), wrapping; set by the second pass.
  std::uint16_t displacement;
  // Of a jump that names a label: the label's place in AsmState::jumpTargets; kNoTarget
  // otherwise. Every jump takes two bytes of the segment, so the places fit in 16 bits.
  std::uint16_t target;
  CodeForm form;
  std::uint8_t opcode;
  std::uint8_t operand;  // a byte of the code only in the form withOperand
};

// One label of either section.
struct Symbol {
  std::uint16_t address() const { return static_cast<std::uint16_t>(addrHigh * 256 + addrLow); }

  std::string_view name;
  StoredLine line;
  std::uint8_t addrLow;
  std::uint8_t addrHigh;
  bool isData;  // its address counts in the data section
};

// One byte of the data section.
struct DataByte {
  std::int16_t value;  // the number as read; its low byte is the byte of the segment
  StoredLine line;
};

// Where in its line an error lies, as the pass that raised it knew.
enum class ErrorPlace : std::uint8_t {
  line,       // the line as a whole
  stackSize,  // the number of a stack directive
  dataItem,   // an item of a data line
  statement,  // the statement of a code line, behind its label
};

// One error of either pass.
struct ErrorEntry {
  ErrorCode code;
  ErrorPlace place;
  StoredLine line;
};

// Everything the passes make and the writers read: plain data. Code statements and data
// bytes are read in source order, from the first index; labels and errors are read newest
// first, from the last index down: the image, the listing, the label search and the error
// report rely on these orders.
struct AsmState {
  AsmState() = default;
  AsmState(const AsmState&) = delete;
  AsmState& operator=(const AsmState&) = delete;

  // Adds a label, newest of all, with its name kept.
  void defineSymbol(std::string_view name, std::uint16_t address, bool isData, std::uint64_t line);
  // A name that lasts as long as the state: the name itself when it lies in lastingText,
  // otherwise a copy in names.
  std::string_view keepName(std::string_view name);
  // The label that the statement names; empty for none.
  std::string_view targetOf(const CodeItem& item) const {
    return item.hasTarget() ? jumpTargets[item.target] : std::string_view{};
  }
  // The place in jumpTargets of a label that the next statement names, kept.
  std::uint16_t addJumpTarget(std::string_view name);
  // Adds an error, newest of all.
  void raiseError(ErrorCode code, std::uint64_t line, ErrorPlace place = ErrorPlace::line);

  // The sizes of the segments, once the first pass is done: the counters where it left them.
  std::uint16_t codeSize() const { return codeCounter; }
  std::uint16_t dataSize() const { return dataCounter; }

  // A text that outlives the state, in which names need no copy: the source as its reader
  // holds it, once the first pass has begun. Empty before.
  std::string_view lastingText;
  NamePool names;  // the texts of symbols and jump targets that lastingText does not hold
  ItemList<CodeItem> codeItems;
  // The labels that the statements name, in source order, one a statement that names one.
  std::vector<std::string_view> jumpTargets;
  ItemList<Symbol> symbols;
  ItemList<DataByte> dataBytes;
  ItemList<ErrorEntry> errors;
  std::uint16_t codeCounter = 0;
  std::uint16_t dataCounter = 0;
  std::uint16_t stackSize = 128;
};

std::uint64_t errorCount(const AsmState& state);

// Whether a segment whose counter stands at `counter` has room for `bytes` more bytes.
constexpr bool hasRoom(std::uint16_t counter, std::uint32_t bytes) {
  return counter + bytes <= kSegmentCapacity;
}

}  // namespace kelm
