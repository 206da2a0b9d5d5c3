#include "translate/parse_number.h"

#include <cstdint>
#include <limits>

namespace kelm {

namespace {

// White space as the C library knows it in its "C" locale.
constexpr bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of a digit in any base up to 36, or 36 for a character that is no digit.
constexpr int digitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'Z') {
    return c - 'A' + 10;
  }
  return 36;
}

// Cuts the text at its first "h", what is left at its first "o", and that at its first "n":
// the last cut sets the base. One walk finds the first of each letter; a letter cuts when it
// stands before the cuts already made.
int cutAtSuffixes(std::string_view& text) {
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t firstH = kNone;
  std::size_t firstO = kNone;
  std::size_t firstN = kNone;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == 'h' && firstH == kNone) {
      firstH = at;
    } else if (c == 'o' && firstO == kNone) {
      firstO = at;
    } else if (c == 'n' && firstN == kNone) {
      firstN = at;
    }
  }
  int base = 10;
  std::size_t end = text.size();
  const auto cut = [&](std::size_t at, int letterBase) {
    if (at < end) {
      end = at;
      base = letterBase;
    }
  };
  cut(firstH, 16);
  cut(firstO, 8);
  cut(firstN, 2);
  text = text.substr(0, end);
  return base;
}

}  // namespace

ParsedNumber parseNumber(std::string_view text) {
  const int base = cutAtSuffixes(text);

  std::size_t at = 0;
  while (at < text.size() && isSpace(text[at])) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // "0x" counts as a prefix only when a hexadecimal digit follows it; otherwise its 0 is
  // the number and the x is left over.
  if (base == 16 && at + 2 < text.size() && text[at] == '0' &&
      (text[at + 1] == 'x' || text[at + 1] == 'X') && digitValue(text[at + 2]) < 16) {
    at += 2;
  }

  // The magnitude stops growing just past the range, so no text can overflow it.
  constexpr std::int64_t kPastRange = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
  std::int64_t magnitude = 0;
  const std::size_t firstDigit = at;
  while (at < text.size() && digitValue(text[at]) < base) {
    if (magnitude < kPastRange) {
      magnitude = magnitude * base + digitValue(text[at]);
    }
    ++at;
  }
  if (at == firstDigit) {
    // No digit: the reading stopped at the first character of the text.
    return ParsedNumber{0, !text.empty()};
  }

  std::int64_t number = negative ? -magnitude : magnitude;
  bool outOfRange = false;
  if (number > std::numeric_limits<std::int32_t>::max()) {
    number = std::numeric_limits<std::int32_t>::max();
    outOfRange = true;
  } else if (number < std::numeric_limits<std::int32_t>::min()) {
    number = std::numeric_limits<std::int32_t>::min();
    outOfRange = true;
  }
  const bool leftOver = at != text.size();
  return ParsedNumber{static_cast<std::uint16_t>(static_cast<std::uint64_t>(number) & 0xFFFF),
                      leftOver || outOfRange};
}

}  // namespace kelm
