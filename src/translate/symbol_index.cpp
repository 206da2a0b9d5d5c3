#include "translate/symbol_index.h"

#include <bit>
#include <limits>
#include <new>

#include "core/asm_state.h"

namespace kelm {

namespace {

// Between a third and two thirds of the slots are taken.
std::size_t slotCountFor(std::size_t symbols) {
  return std::bit_ceil(symbols + symbols / 2 + 1);
}

std::uint32_t highHalf(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

SymbolIndex::SymbolIndex(const ItemList<Symbol>& symbols) : SymbolIndex(symbols, randomSipKey()) {}

SymbolIndex::SymbolIndex(const ItemList<Symbol>& symbols, const SipKey& key)
    : symbols_(symbols), hash_(key), slots_(slotCountFor(symbols.storedCount())) {
  // A slot names its symbol in 32 bits: more labels would need over 128 GiB of records.
  if (symbols.storedCount() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::bad_alloc();
  }
  const std::size_t mask = slots_.size() - 1;
  // Labels are only ever pushed at the front, so they were stored oldest first: a later
  // definition of a name takes the slot of the earlier one.
  for (std::size_t place = 0; place < symbols.storedCount(); ++place) {
    const std::string_view name = symbols.stored(place).name;
    const std::uint64_t hash = hash_(name);
    std::size_t slot = hash & mask;
    while (slots_[slot].place != 0 && (slots_[slot].hashHigh != highHalf(hash) ||
                                       symbols.stored(slots_[slot].place - 1).name != name)) {
      slot = (slot + 1) & mask;
    }
    slots_[slot] = {static_cast<std::uint32_t>(place + 1), highHalf(hash)};
  }
}

const Symbol* SymbolIndex::find(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t hash = hash_(name);
  for (std::size_t slot = hash & mask; slots_[slot].place != 0; slot = (slot + 1) & mask) {
    if (slots_[slot].hashHigh == highHalf(hash)) {
      const Symbol& symbol = symbols_.stored(slots_[slot].place - 1);
      if (symbol.name == name) {
        return &symbol;
      }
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
