#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelm {

// A number written out in a base: decimal, or lowercase hexadecimal, without prefix or
// leading zeros. Sixty-four bits take at most twenty digits.
class NumberText {
 public:
  static NumberText decimal(std::uint64_t value);
  static NumberText hexadecimal(std::uint32_t value);

  std::string_view view() const { return {digits_.data() + start_, digits_.size() - start_}; }

 private:
  NumberText() = default;
  template <std::uint64_t kBase>
  void fill(std::uint64_t value);

  std::array<char, 20> digits_{};
  std::size_t start_ = 0;
};

// The fields of a text formatted in place, each written at `out`, which the caller has made
// room at; each gives the end of what it wrote.

// The two hexadecimal characters of every value of a byte, 0 to ff, with a blank or a zero
// in front of a single digit.
struct HexPairs {
  std::array<char, 512> blankPadded;
  std::array<char, 512> zeroPadded;
};
inline constexpr HexPairs kHexPairs = [] {
  constexpr std::string_view kDigits = "0123456789abcdef";
  HexPairs pairs{};
  for (std::size_t value = 0; value < 256; ++value) {
    pairs.zeroPadded[2 * value] = kDigits[value >> 4];
    pairs.blankPadded[2 * value] = value < 16 ? ' ' : kDigits[value >> 4];
    pairs.zeroPadded[2 * value + 1] = pairs.blankPadded[2 * value + 1] = kDigits[value & 0xF];
  }
  return pairs;
}();

// The lowercase hexadecimal digits of `value`, right-aligned in a field of `width` characters
// (at most eight digits, so max(width, 8) bytes at most).
inline char* writeHexadecimal(char* out, std::uint32_t value, std::size_t width) {
  // The fields of the listing: a byte in two characters, an address in four.
  if (width == 2 && value < 0x100) {
    std::memcpy(out, &kHexPairs.blankPadded[2 * value], 2);
    return out + 2;
  }
  if (width == 4 && value < 0x10000) {
    const std::uint32_t high = value >> 8;
    const std::uint32_t low = value & 0xFF;
    std::memcpy(out, high == 0 ? "  " : &kHexPairs.blankPadded[2 * high], 2);
    std::memcpy(out + 2,
                high == 0 ? &kHexPairs.blankPadded[2 * low] : &kHexPairs.zeroPadded[2 * low], 2);
    return out + 4;
  }
  constexpr std::string_view kDigits = "0123456789abcdef";
  const auto digitCount = std::max<std::size_t>(1, (std::bit_width(value) + 3) / 4);
  if (digitCount < width) {
    out = std::fill_n(out, width - digitCount, ' ');
  }
  char* const end = out + digitCount;
  char* at = end;
  do {
    *--at = kDigits[value & 0xF];
    value >>= 4;
  } while (at != out);
  return end;
}

}  // namespace kelm
