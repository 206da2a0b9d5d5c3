#include "translate/second_pass.h"

#include <cstdint>

#include "core/asm_state.h"
#include "translate/symbol_index.h"

namespace kelm {

void secondPass(AsmState& state) {
  // A source without jumps never pays for the index.
  if (state.jumpTargets.empty()) {
    return;
  }
  const SymbolIndex index(state.symbols, state.jumpTargets);
  // A jump whose label is missing takes the target of the last jump resolved before it,
  // or address 0 when there was none.
  std::uint16_t targetAddress = 0;
  for (std::size_t at = 0; at < state.codeItems.count(); ++at) {
    CodeItem& item = state.codeItems[at];
    if (!item.hasTarget()) {
      continue;
    }
    if (const Symbol* symbol = index.findWanted(item.target)) {
      targetAddress = symbol->address();
    } else {
      state.raiseError(ErrorCode::missingLabel, state.codeItems.lineOf(at), ErrorPlace::statement);
    }
    item.displacement = static_cast<std::uint16_t>(targetAddress - item.address - item.size());
  }
}

}  // namespace kelm
