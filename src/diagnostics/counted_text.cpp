/*
 * Fills the placeholders of a message and picks, for forms such as "{file|files}", the one that
 * suits a number. Forms go by the whole number filled in last before them; those ahead of every
 * number go by the first one to come, which a first pass over the pattern looks up. A second pass
 * then builds the text from left to right. Values are put in as they are and not searched for
 * placeholders or forms.
 */
#include "diagnostics/counted_text.h"

#include <optional>
#include <vector>

namespace kelm {

namespace {

// A whole number's size, its sign dropped, or none for any other text.
std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  if (text.starts_with('-') || text.starts_with('+')) {
    text.remove_prefix(1);
  }
  // Nineteen digits are at most 10^19 - 1, which is below 2^64, so the sum below cannot overflow.
  // A lone sign is empty by now and no number.
  if (text.empty() || text.size() > 19) {
    return std::nullopt;
  }
  std::uint64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

bool isPlaceholder(std::string_view pattern, std::size_t i) {
  // A '%' at the very end has no letter behind it and stays plain text.
  return pattern[i] == '%' && i + 1 < pattern.size() &&
         (pattern[i + 1] == 's' || pattern[i + 1] == 'u');
}

// The end of the forms "{...|...}" that begin at `i`, or npos when no such forms begin there.
std::size_t formsEnd(std::string_view pattern, std::size_t i) {
  if (pattern[i] != '{') {
    return std::string_view::npos;
  }
  const std::size_t end = pattern.find('}', i);
  if (end == std::string_view::npos) {
    return end;
  }
  const std::string_view inside = pattern.substr(i + 1, end - i - 1);
  // Braces without a bar, as in "{name}", are plain text. With a second '{' inside, the first is
  // plain too: in "{a{b|c}" the forms begin at the inner brace.
  return inside.find('|') == std::string_view::npos || inside.find('{') != std::string_view::npos
             ? std::string_view::npos
             : end;
}

// Empty forms count: "|s" splits into "" and "s". There is always at least one form, and
// pluralForm must give an index below their number, as it is used unchecked.
std::string_view chosenForm(std::string_view forms, std::uint64_t n) {
  std::vector<std::string_view> each;
  for (std::size_t at = 0;;) {
    const std::size_t bar = forms.find('|', at);
    each.push_back(forms.substr(at, bar == std::string_view::npos ? bar : bar - at));
    if (bar == std::string_view::npos) {
      break;
    }
    at = bar + 1;
  }
  return each[pluralForm(n, each.size())];
}

}  // namespace

std::string fillInCounted(std::string_view pattern,
                          std::initializer_list<std::string_view> values) {
  // The first whole number that a placeholder takes, for the forms before every number.
  std::optional<std::uint64_t> number;
  const auto* value = values.begin();
  for (std::size_t i = 0; i < pattern.size() && value != values.end(); ++i) {
    if (isPlaceholder(pattern, i)) {
      // A value that is no whole number is used up as well, so values and placeholders stay in
      // step.
      if (const auto n = wholeNumber(*value++)) {
        number = n;
        break;
      }
      ++i;
    }
  }
  std::string text;
  text.reserve(pattern.size() + 32);
  // The first pass moved through the values, so filling in starts again from the first.
  value = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (isPlaceholder(pattern, i)) {
      if (value != values.end()) {
        // With "%u file{|s}, %u line{|s}" and the values 1 and 3, the first forms go by 1, the
        // second by 3. A value that is no number leaves the last one in force.
        if (const auto n = wholeNumber(*value)) {
          number = n;
        }
        text += *value++;
      }
      // Passes the placeholder's letter even when no value is left, which drops the placeholder.
      ++i;
    } else if (const std::size_t end = formsEnd(pattern, i); end != std::string_view::npos) {
      // Where no value is a whole number, the forms go by 0.
      text += chosenForm(pattern.substr(i + 1, end - i - 1), number.value_or(0));
      i = end;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace kelm
