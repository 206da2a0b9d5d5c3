#include "translate/symbol_index.h"

#include <bit>
#include <functional>

#include "core/asm_state.h"

namespace kelm {

namespace {

std::size_t hashOf(std::string_view name) {
  return std::hash<std::string_view>{}(name);
}

}  // namespace

SymbolIndex::SymbolIndex(const ItemList<Symbol>& symbols)
    : slots_(std::bit_ceil(std::size_t{2} * symbols.count() + 2), nullptr),
      hashes_(slots_.size(), 0) {
  const std::size_t mask = slots_.size() - 1;
  for (const Symbol* symbol = symbols.first(); symbol != nullptr;
       symbol = static_cast<const Symbol*>(symbol->next)) {
    const std::size_t hash = hashOf(symbol->name);
    const auto shortHash = static_cast<std::uint32_t>(hash);
    std::size_t slot = hash & mask;
    while (slots_[slot] != nullptr &&
           (hashes_[slot] != shortHash || slots_[slot]->name != symbol->name)) {
      slot = (slot + 1) & mask;
    }
    if (slots_[slot] == nullptr) {  // an older definition of a name already here is hidden
      slots_[slot] = symbol;
      hashes_[slot] = shortHash;
    }
  }
}

const Symbol* SymbolIndex::find(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  const std::size_t hash = hashOf(name);
  const auto shortHash = static_cast<std::uint32_t>(hash);
  for (std::size_t slot = hash & mask; slots_[slot] != nullptr; slot = (slot + 1) & mask) {
    if (hashes_[slot] == shortHash && slots_[slot]->name == name) {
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
