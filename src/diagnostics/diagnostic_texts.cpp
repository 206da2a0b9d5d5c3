/*
 * Turns a text's id, a language and the values into the finished message.
 */
#include "diagnostics/diagnostic_texts.h"

#include <vector>

#include "assembly/source_lines.h"
#include "diagnostics/counted_text.h"

namespace kelm::diagnostic_texts {

std::string sayText(Text id, Language language, std::initializer_list<std::string_view> values) {
  std::vector<std::string> shown;
  shown.reserve(values.size());
  for (const std::string_view value : values) {
    shown.push_back(shownText(value));
  }
  // Values not given become empty, so fillInCounted() gets four each time. The views point into
  // shown, which outlives the call.
  const auto at = [&](std::size_t i) { return i < shown.size() ? std::string_view(shown[i]) : ""; };
  return fillInCounted(text(id, language), {at(0), at(1), at(2), at(3)});
}

}  // namespace kelm::diagnostic_texts
