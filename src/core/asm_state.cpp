#include "core/asm_state.h"

#include "source/source_reader.h"

namespace kelm {

AsmState::AsmState(AsmSourceReader& reader) : reader(reader) {
  codeCursor.bind(codeItems);
  symbolCursor.bind(symbols);
  dataCursor.bind(dataBytes);
  errorCursor.bind(errors);
}

void AsmState::defineSymbol(std::string_view name, std::uint16_t address, bool isData,
                            std::uint64_t line) {
  symbols.pushFront(Symbol(keepName(name), static_cast<std::uint8_t>(address & 0xFF),
                           static_cast<std::uint8_t>(address >> 8), line, isData));
}

std::string_view AsmState::keepName(std::string_view name) {
  return reader.holds(name) ? name : names.store(name);
}

void AsmState::raiseError(ErrorCode code, std::uint64_t line) {
  errors.pushFront(ErrorEntry(line, code));
}

std::uint64_t errorCount(const AsmState& state) {
  return state.errors.count();
}

}  // namespace kelm
