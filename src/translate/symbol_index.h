#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/item_list.h"

namespace kelm {

struct Symbol;

// The labels of an assembly by name, for the label search of the second pass. A name
// defined more than once gives its newest definition, as a walk of the symbols from the
// newest gives it.
class SymbolIndex {
 public:
  explicit SymbolIndex(const ItemList<Symbol>& symbols);

  const Symbol* find(std::string_view name) const;

 private:
  // Open addressing over a power of two of slots. Beside each symbol its slot keeps the
  // name's hash, so that a search compares the name only of a symbol whose hash matches.
  std::vector<const Symbol*> slots_;
  std::vector<std::uint32_t> hashes_;
};

// Sets `targetAddress` to the address of the label and gives true, or leaves it and gives
// false when no label has that name.
bool findSymbol(const SymbolIndex& index, std::string_view name, std::uint16_t& targetAddress);

}  // namespace kelm
