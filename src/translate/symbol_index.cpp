#include "translate/symbol_index.h"

#include <bit>
#include <limits>
#include <new>

#include "core/asm_state.h"

namespace kelm {

namespace {

// Between a third and two thirds of the slots are taken.
std::size_t slotCountFor(std::size_t names) {
  return std::bit_ceil(names + names / 2 + 1);
}

}  // namespace

SymbolIndex::SymbolIndex(const ItemList<Symbol>& symbols,
                         const std::vector<std::string_view>& wanted)
    : SymbolIndex(symbols, wanted, randomSipKey()) {}

SymbolIndex::SymbolIndex(const ItemList<Symbol>& symbols,
                         const std::vector<std::string_view>& wanted, const SipKey& key)
    : hash_(key), slots_(slotCountFor(wanted.size()), 0) {
  // A slot names its entry in 32 bits; wanted names come one a jump, a few thousand.
  if (wanted.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::bad_alloc();
  }
  wantedEntries_.reserve(wanted.size());
  for (const std::string_view name : wanted) {
    std::uint32_t& slot = slots_[slotOf(name)];
    if (slot == 0) {
      entries_.push_back({name, nullptr});
      slot = static_cast<std::uint32_t>(entries_.size());
    }
    wantedEntries_.push_back(slot - 1);
  }
  // Newest first, the first definition met of a name is the one a search finds.
  std::size_t unresolved = entries_.size();
  symbols.visitNewestFirst([&](const Symbol& symbol, std::uint64_t) {
    if (unresolved == 0) {
      return false;
    }
    if (const std::uint32_t slot = slots_[slotOf(symbol.name)]; slot != 0) {
      Entry& entry = entries_[slot - 1];
      if (entry.symbol == nullptr) {
        entry.symbol = &symbol;
        --unresolved;
      }
    }
    return true;
  });
}

std::size_t SymbolIndex::slotOf(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash_(name) & mask;
  while (slots_[slot] != 0 && entries_[slots_[slot] - 1].name != name) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

const Symbol* SymbolIndex::find(std::string_view name) const {
  const std::uint32_t slot = slots_[slotOf(name)];
  return slot == 0 ? nullptr : entries_[slot - 1].symbol;
}

}  // namespace kelm
