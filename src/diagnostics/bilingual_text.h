#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kelm {

// The languages that kelm-check, kelm-lsp and the page tell a person things in.
enum class Language { english, russian };

// The language that a locale name asks for, such as "ru_RU.UTF-8", "ru-RU", "ru" or
// "en_US.UTF-8": Russian for the language code "ru", English for any other or none.
constexpr Language languageOf(std::string_view localeName) {
  if (!localeName.starts_with("ru")) {
    return Language::english;
  }
  return localeName.size() == 2 ||
                 std::string_view("_-.@").find(localeName[2]) != std::string_view::npos
             ? Language::russian
             : Language::english;
}

// A text that kelm-check, kelm-lsp or the page tells a person, in English and in Russian, by its
// name in the enumeration `Id` of its table.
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

// The text named `id` of `table`, in `language`.
template <typename Id, std::size_t size>
constexpr std::string_view textOf(const std::array<BilingualText<Id>, size>& table, Id id,
                                  Language language) {
  const BilingualText<Id>& entry = table[static_cast<std::size_t>(id)];
  return language == Language::russian ? entry.russian : entry.english;
}

}  // namespace kelm
