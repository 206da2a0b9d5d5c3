#pragma once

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

}  // namespace kelm::test
