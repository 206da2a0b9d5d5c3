#include "translate/second_pass.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/asm_state.h"
#include "translate/symbol_index.h"

namespace kelm {

namespace {

// The labels that the jumps name, in source order.
std::vector<std::string_view> jumpTargets(const ItemList<CodeItem>& codeItems) {
  std::vector<std::string_view> targets;
  for (std::size_t index = 0; index < codeItems.count(); ++index) {
    if (const CodeItem& item = codeItems[index]; !item.target.empty()) {
      targets.push_back(item.target);
    }
  }
  return targets;
}

}  // namespace

void secondPass(AsmState& state) {
  // The labels are indexed when the first jump needs them: a source without jumps never
  // pays for the index.
  std::optional<SymbolIndex> index;
  // A jump whose label is missing takes the target of the last jump resolved before it,
  // or address 0 when there was none.
  std::uint16_t targetAddress = 0;
  for (std::size_t at = 0; at < state.codeItems.count(); ++at) {
    CodeItem& item = state.codeItems[at];
    if (item.target.empty()) {
      continue;
    }
    if (!index) {
      index.emplace(state.symbols, jumpTargets(state.codeItems));
    }
    if (const Symbol* symbol = index->find(item.target)) {
      targetAddress = symbol->address();
    } else {
      state.raiseError(ErrorCode::missingLabel, state.codeItems.lineOf(at), ErrorPlace::statement);
    }
    item.displacement = static_cast<std::uint16_t>(targetAddress - item.address - item.size());
  }
}

}  // namespace kelm
