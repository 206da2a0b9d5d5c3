#include "translate/parse_number.h"

#include <array>
#include <cstdint>
#include <limits>

namespace kelm {

namespace {

// White space as the C library knows it in its "C" locale.
constexpr bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of each character as a digit in any base up to 36, or 36 for one that is no digit.
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(36);
  for (int digit = 0; digit < 10; ++digit) {
    values['0' + digit] = static_cast<std::uint8_t>(digit);
  }
  for (int letter = 0; letter < 26; ++letter) {
    values['a' + letter] = static_cast<std::uint8_t>(10 + letter);
    values['A' + letter] = static_cast<std::uint8_t>(10 + letter);
  }
  return values;
}();

constexpr int digitValue(char c) {
  return kDigitValues[static_cast<unsigned char>(c)];
}

// The most digits a short number has in each base: with no more, it stays below 2^31 and so
// in the range. Seven hexadecimal digits, ten octal ones, nine decimal ones, 31 binary ones.
constexpr std::size_t maxShortDigits(int base) {
  switch (base) {
    case 16:
      return 7;
    case 8:
      return 10;
    case 2:
      return 31;
    default:
      return 9;
  }
}

// The form nearly every number of a source takes: digits alone, or digits and one base letter
// behind them, few enough to stay in the range. Gives false for any other text, which the full
// reading then takes. Digits from the first character on leave no room for white space, a sign
// or "0x"; every letter that cuts (h, o, n) is worth 16 or more as a digit, so one before the
// last character sends the text to the full reading, and the last character alone sets the base.
bool parseShortNumber(std::string_view text, ParsedNumber& number) {
  if (text.empty()) {
    return false;
  }
  int base = 10;
  switch (text.back()) {
    case 'h':
      base = 16;
      break;
    case 'o':
      base = 8;
      break;
    case 'n':
      base = 2;
      break;
    default:
      break;
  }
  const std::size_t digitCount = base == 10 ? text.size() : text.size() - 1;
  if (digitCount == 0 || digitCount > maxShortDigits(base)) {
    return false;
  }
  std::uint32_t value = 0;
  for (std::size_t at = 0; at < digitCount; ++at) {
    const int digit = digitValue(text[at]);
    if (digit >= base) {
      return false;
    }
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  number = ParsedNumber{static_cast<std::uint16_t>(value & 0xFFFF), false};
  return true;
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
  if (ParsedNumber number{}; parseShortNumber(text, number)) {
    return number;
  }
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
