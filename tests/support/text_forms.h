#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelm::test {

// The placeholders of a text (%s, %u), in their order.
inline std::string placeholders(std::string_view text) {
  std::string found;
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 2)) {
    found += text.substr(at, 2);
  }
  return found;
}

// Whether a UTF-8 text holds a Cyrillic letter: every letter of Russian is D0 xx or D1 xx.
inline bool hasCyrillic(std::string_view text) {
  return text.find('\xD0') != std::string_view::npos || text.find('\xD1') != std::string_view::npos;
}

// What every text of a table in both languages keeps: both forms given, the same values
// filled in the same order, the same line end, no Cyrillic in the English form and, unless
// the text holds no words (only values, or a program's name and version), Cyrillic in the
// Russian one.
template <typename Table, typename Text>
void expectEveryTextInBothForms(const Table& table, std::initializer_list<Text> withoutWords) {
  for (const auto& entry : table) {
    SCOPED_TRACE(entry.english);
    EXPECT_FALSE(entry.english.empty());
    EXPECT_FALSE(entry.russian.empty());
    EXPECT_EQ(placeholders(entry.english), placeholders(entry.russian));
    EXPECT_FALSE(hasCyrillic(entry.english));
    EXPECT_EQ(entry.english.ends_with('\n'), entry.russian.ends_with('\n'));
    if (std::find(withoutWords.begin(), withoutWords.end(), entry.id) == withoutWords.end()) {
      EXPECT_TRUE(hasCyrillic(entry.russian));
    }
  }
}

}  // namespace kelm::test
