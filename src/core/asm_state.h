#pragma once

#include <cstdint>
#include <string_view>

#include "core/error_code.h"
#include "core/item_list.h"
#include "core/name_pool.h"

namespace kelm {

class AsmSourceReader;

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

// One statement of the code section.
struct CodeItem : ListNode {
  CodeItem(std::uint64_t line, std::uint16_t address, CodeForm form, std::uint8_t opcode,
           std::uint8_t operand, std::uint16_t displacement, std::string_view target)
      : line(line),
        address(address),
        form(form),
        opcode(opcode),
        operand(operand),
        displacement(displacement),
        target(target) {}

  std::uint16_t size() const { return sizeOf(form); }
  // The form as the record format numbers it: 0, 1 or 2.
  std::uint8_t extraBytes() const { return static_cast<std::uint8_t>(form); }

  std::uint64_t line;
  std::uint16_t address;  // the address of its first byte
  CodeForm form;
  std::uint8_t opcode;
  std::uint8_t operand;  // a byte of the code only in the form withOperand
  // Of a jump: the target's address - address - size(), wrapping; set by the second pass.
  std::uint16_t displacement;
  std::string_view target;  // of a jump: the label it goes to; empty otherwise
};

// One label of either section.
struct Symbol : ListNode {
  Symbol(std::string_view name, std::uint8_t addrLow, std::uint8_t addrHigh, std::uint64_t line,
         bool isData)
      : name(name), addrLow(addrLow), addrHigh(addrHigh), isData(isData), line(line) {}

  std::uint16_t address() const { return static_cast<std::uint16_t>(addrHigh * 256 + addrLow); }

  std::string_view name;
  std::uint8_t addrLow;
  std::uint8_t addrHigh;
  bool isData;  // its address counts in the data section
  std::uint64_t line;
};

// One byte of the data section.
struct DataByte : ListNode {
  DataByte(std::int16_t value, std::uint64_t line) : value(value), line(line) {}

  std::int16_t value;  // the number as read; its low byte is the byte of the segment
  std::uint64_t line;
};

// One error of either pass.
struct ErrorEntry : ListNode {
  ErrorEntry(std::uint64_t line, ErrorCode code) : code(code), line(line) {}

  ErrorCode code;
  std::uint64_t line;
};

// Everything the passes make and the writers read. Code statements and data bytes are kept
// in source order, labels and errors newest first: the image, the listing, the label search
// and the error report rely on these orders.
struct AsmState {
  explicit AsmState(AsmSourceReader& reader);
  AsmState(const AsmState&) = delete;
  AsmState& operator=(const AsmState&) = delete;

  // Pushes a label at the front of symbols.
  void defineSymbol(std::string_view name, std::uint16_t address, bool isData, std::uint64_t line);
  // A name that lasts as long as the state: the name itself when it lies in the source as
  // the reader keeps it, otherwise a copy in names.
  std::string_view keepName(std::string_view name);
  // Pushes an error at the front of errors.
  void raiseError(ErrorCode code, std::uint64_t line);

  NamePool names;  // the texts of symbols and jump targets that the source does not hold
  ItemList<CodeItem> codeItems;
  ItemList<Symbol> symbols;
  ItemList<DataByte> dataBytes;
  ItemList<ErrorEntry> errors;
  ListCursor<CodeItem> codeCursor;
  ListCursor<Symbol> symbolCursor;
  ListCursor<DataByte> dataCursor;
  ListCursor<ErrorEntry> errorCursor;
  AsmSourceReader& reader;
  std::uint16_t codeCounter = 0;
  std::uint16_t dataCounter = 0;
  std::uint16_t stackSize = 128;
  std::uint16_t codeSize = 0;
  std::uint16_t dataSize = 0;
};

std::uint64_t errorCount(const AsmState& state);

// Whether a segment whose counter stands at `counter` has room for `bytes` more bytes.
constexpr bool hasRoom(std::uint16_t counter, std::uint32_t bytes) {
  return counter + bytes <= kSegmentCapacity;
}

}  // namespace kelm
