/*
 * Copies a message pattern in one pass, putting the next value where a placeholder stands.
 */
#include "core/fill_in.h"

namespace kelm {

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(pattern.size() + 32);
  const auto* value = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A % at the end or before another character is plain text.
    const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() &&
                             (pattern[i + 1] == 's' || pattern[i + 1] == 'u');
    if (!placeholder) {
      text += pattern[i];
      continue;
    }
    if (value != values.end()) {
      text += *value++;
    }
    // Skips the placeholder's letter, value or not.
    ++i;
  }
  return text;
}

}  // namespace kelm
