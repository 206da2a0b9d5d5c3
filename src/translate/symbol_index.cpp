#include "translate/symbol_index.h"

#include <bit>
#include <functional>

#include "core/asm_state.h"

namespace kelm {

SymbolIndex::SymbolIndex(const ItemList<Symbol>& symbols)
    : slots_(std::bit_ceil(std::size_t{2} * symbols.count() + 2), nullptr) {
  const std::size_t mask = slots_.size() - 1;
  for (const Symbol* symbol = symbols.first(); symbol != nullptr;
       symbol = static_cast<const Symbol*>(symbol->next)) {
    std::size_t slot = std::hash<std::string_view>{}(symbol->name) & mask;
    while (slots_[slot] != nullptr && slots_[slot]->name != symbol->name) {
      slot = (slot + 1) & mask;
    }
    if (slots_[slot] == nullptr) {  // an older definition of a name already here is hidden
      slots_[slot] = symbol;
    }
  }
}

const Symbol* SymbolIndex::find(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = std::hash<std::string_view>{}(name) & mask; slots_[slot] != nullptr;
       slot = (slot + 1) & mask) {
    if (slots_[slot]->name == name) {
      return slots_[slot];
    }
  }
  return nullptr;
}

bool findSymbol(const SymbolIndex& index, std::string_view name, std::uint16_t& targetAddress) {
  const Symbol* symbol = index.find(name);
  if (symbol == nullptr) {
    return false;
  }
  targetAddress = symbol->address();
  return true;
}

}  // namespace kelm
