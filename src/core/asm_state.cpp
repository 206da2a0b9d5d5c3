/*
 * Appends labels, jump targets and errors to the state's lists, passing label names through
 * keepName so that the stored views last as long as the state.
 */
#include "core/asm_state.h"

#include <functional>

namespace kelm {

void AsmState::defineSymbol(std::string_view name, std::uint16_t address, bool isData,
                            std::uint64_t line) {
  // 0x1234 is stored as 0x34 and 0x12, which Symbol::address() joins again.
  symbols.append({keepName(name),
                  {},
                  static_cast<std::uint8_t>(address & 0xFF),
                  static_cast<std::uint8_t>(address >> 8),
                  isData},
                 line);
}

std::string_view AsmState::keepName(std::string_view name) {
  // Built-in <= is unspecified for pointers into different texts; std::less_equal orders them all.
  const std::less_equal<const char*> notAfter;
  const bool lasts = !lastingText.empty() && notAfter(lastingText.data(), name.data()) &&
                     notAfter(name.data() + name.size(), lastingText.data() + lastingText.size());
  return lasts ? name : names.store(name);
}

std::uint16_t AsmState::addJumpTarget(std::string_view name) {
  jumpTargets.push_back(keepName(name));
  // The first target gets place 0; the 65536th would get kNoTarget's value.
  return static_cast<std::uint16_t>(jumpTargets.size() - 1);
}

void AsmState::raiseError(ErrorCode code, std::uint64_t line, ErrorPlace place) {
  errors.append({code, place, {}}, line);
}

std::uint64_t errorCount(const AsmState& state) {
  return state.errors.count();
}

}  // namespace kelm
