#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelm {

// Which of a noun's forms goes with the number n, counted from 0: with two forms the English
// rule (1 error, 2 errors, 0 errors); with three the Russian one: the first form when n ends
// in 1 but not in 11 (1, 21, 101 ошибка), the second when it ends in 2 to 4 but not in 12 to
// 14 (2, 24 ошибки), the third for the rest (0, 5 to 20, 111 ошибок).
constexpr std::size_t pluralForm(std::uint64_t n, std::size_t forms) {
  if (forms == 2) {
    return n == 1 ? 0 : 1;
  }
  if (forms != 3) {
    return 0;
  }
  const std::uint64_t last = n % 10;
  const std::uint64_t lastTwo = n % 100;
  if (last == 1 && lastTwo != 11) {
    return 0;
  }
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
    return 1;
  }
  return 2;
}

// fillIn() with the forms of words that agree with a number: "{form|form}" or
// "{form|form|form}" stands for the one that pluralForm() picks for the nearest whole number
// filled in before it (a %u, or a %s whose value is a whole number), or, with none before
// it, for the first one after it: "%u {error|errors}", "%u {ошибка|ошибки|ошибок}",
// "{remains|remain} %u". A brace with no "|" in it is text.
std::string fillInCounted(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace kelm
