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
  for (const CodeItem* item = codeItems.first(); item != nullptr;
       item = static_cast<const CodeItem*>(item->next)) {
    if (!item->target.empty()) {
      targets.push_back(item->target);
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
  state.codeCursor.reset();
  while (!state.codeCursor.atEnd()) {
    CodeItem& item = *state.codeCursor.current();
    if (!item.target.empty()) {
      if (!index) {
        index.emplace(state.symbols, jumpTargets(state.codeItems));
      }
      if (!findSymbol(*index, item.target, targetAddress)) {
        state.raiseError(ErrorCode::missingLabel, item.line);
      }
      item.displacement = static_cast<std::uint16_t>(targetAddress - item.address - item.size());
    }
    state.codeCursor.step();
  }
}

}  // namespace kelm
