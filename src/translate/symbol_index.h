#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/item_list.h"
#include "translate/keyed_hash.h"

namespace kelm {

struct Symbol;

// The labels of an assembly by name, for the label search of the second pass. A name
// defined more than once gives its newest definition, as a walk of the symbols from the
// newest gives it.
//
// The slot of a name comes from a hash keyed afresh for every index, so no choice of names
// can make them crowd into a few slots and turn every search into a walk over all of them.
// What the index finds never depends on the key.
class SymbolIndex {
 public:
  explicit SymbolIndex(const ItemList<Symbol>& symbols);
  SymbolIndex(const ItemList<Symbol>& symbols, const SipKey& key);

  const Symbol* find(std::string_view name) const;

 private:
  // A slot of the table: the place of its symbol in the list's storage plus one (0 for an
  // empty slot), and the high half of its name's hash, so that a search looks at a symbol
  // only when that half matches.
  struct Slot {
    std::uint32_t place = 0;
    std::uint32_t hashHigh = 0;
  };

  // Open addressing over a power of two of slots.
  const ItemList<Symbol>& symbols_;
  KeyedHash hash_;
  std::vector<Slot> slots_;
};

// Sets `targetAddress` to the address of the label and gives true, or leaves it and gives
// false when no label has that name.
bool findSymbol(const SymbolIndex& index, std::string_view name, std::uint16_t& targetAddress);

}  // namespace kelm
