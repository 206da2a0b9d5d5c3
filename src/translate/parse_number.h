#pragma once

#include <cstdint>
#include <string_view>

namespace kelm {

struct ParsedNumber {
  std::uint16_t value;  // the low 16 bits of the number: -1 gives 0xFFFF, 70000 gives 0x1170
  bool bad;             // the text is no valid number in its base
};

// Reads a number of the source: decimal, or hexadecimal, octal or binary when the letter
// h, o or n stands in it. The text ends at the first such letter (h is looked for first,
// then o, then n, each in what the earlier cut left) and the last letter found sets the
// base; what stands behind a cut is ignored. The digits are read as the C library reads a
// signed 32-bit number: leading white space, a sign, in base 16 a "0x", then the digits.
// A number outside the signed 32-bit range is bad; its value is then that of the nearest
// end of the range.
ParsedNumber parseNumber(std::string_view text);

}  // namespace kelm
