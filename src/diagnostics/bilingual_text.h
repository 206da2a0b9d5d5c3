#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kelm {

// A text that kelm-check or kelm-lsp tells a person, in English and in Russian, by its name in
// the enumeration `Id` of its program's texts.
template <typename Id>
struct BilingualText {
  Id id;
  std::string_view english;
  std::string_view russian;
};

// Whether `table` lists every text of `Id` once, in the order of `Id`, so that a text is found
// by its name as an index.
template <typename Id, std::size_t size>
constexpr bool listsEveryTextInOrder(const std::array<BilingualText<Id>, size>& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (static_cast<std::size_t>(table[i].id) != i) {
      return false;
    }
  }
  return true;
}

// The text named `id` of `table`, in Russian or in English.
template <typename Id, std::size_t size>
constexpr std::string_view textOf(const std::array<BilingualText<Id>, size>& table, Id id,
                                  bool russian) {
  const BilingualText<Id>& entry = table[static_cast<std::size_t>(id)];
  return russian ? entry.russian : entry.english;
}

}  // namespace kelm
