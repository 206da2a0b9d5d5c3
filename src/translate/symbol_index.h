#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/item_list.h"
#include "translate/keyed_hash.h"

namespace kelm {

struct Symbol;

// The labels that the jumps of an assembly name, each with its newest definition, as a walk
// of the symbols from the newest (the last added) gives it. Only the names wanted are indexed: one
// walk of the symbols finds them all, whatever the number of labels, and the table stays as small
// as the number of jumps.
//
// A name's slot comes from a hash keyed afresh for every index, so no choice of names can
// make them crowd into a few slots and turn every search into a walk over all of them. What
// the index finds never depends on the key.
class SymbolIndex {
 public:
  SymbolIndex(const ItemList<Symbol>& symbols, const std::vector<std::string_view>& wanted);
  SymbolIndex(const ItemList<Symbol>& symbols, const std::vector<std::string_view>& wanted,
              const SipKey& key);

  // The newest definition of a wanted name; none for a name that is not defined or was not
  // wanted.
  const Symbol* find(std::string_view name) const;
  // The same for the wanted name at `place` in the names given, without a search.
  const Symbol* findWanted(std::size_t place) const {
    const std::uint32_t entry = wantedEntries_[place];
    return entries_[entry].symbol;
  }

 private:
  struct Entry {
    std::string_view name;
    const Symbol* symbol = nullptr;
  };

  // Where the name's entry is, or the empty slot where it would go.
  std::size_t slotOf(std::string_view name) const;

  KeyedHash hash_;
  std::vector<Entry> entries_;  // one for every distinct wanted name
  // Open addressing over a power of two of slots: an entry's place plus one, or 0.
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> wantedEntries_;  // the entry of every wanted name, in their order
};

}  // namespace kelm
