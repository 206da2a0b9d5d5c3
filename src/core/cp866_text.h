#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kelm {

// A text written in the source as UTF-8 and held as code page 866 bytes, converted while
// compiling. Only ASCII and the Russian letters occur in kelm's texts; any other character
// is a compile error, so no text can reach a user half converted.
template <std::size_t N>
class Cp866Text {
 public:
  consteval Cp866Text(const char8_t (&utf8)[N]) {  // NOLINT: implicit by design
    std::size_t in = 0;
    while (in + 1 < N) {  // the last element is the literal's terminating zero
      const char32_t codePoint = decode(utf8, in);
      bytes_[size_++] = static_cast<char>(toCp866(codePoint));
    }
  }

  constexpr std::string_view view() const { return {bytes_.data(), size_}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT

 private:
  static constexpr char32_t decode(const char8_t (&utf8)[N], std::size_t& in) {
    const auto lead = static_cast<unsigned char>(utf8[in++]);
    if (lead < 0x80) {
      return lead;
    }
    int trailing = 0;
    char32_t codePoint = 0;
    if ((lead & 0xE0) == 0xC0) {
      trailing = 1;
      codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      trailing = 2;
      codePoint = lead & 0x0F;
    } else {
      throw "kelm texts hold no characters beyond the Basic Multilingual Plane";
    }
    for (int i = 0; i < trailing; ++i) {
      const auto next = static_cast<unsigned char>(utf8[in++]);
      if ((next & 0xC0) != 0x80) {
        throw "malformed UTF-8 in a kelm text";
      }
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return codePoint;
  }

  static constexpr unsigned char toCp866(char32_t codePoint) {
    if (codePoint < 0x80) {
      return static_cast<unsigned char>(codePoint);
    }
    if (codePoint >= U'А' && codePoint <= U'п') {  // А..Я, а..п are 0x80..0xAF
      return static_cast<unsigned char>(0x80 + (codePoint - U'А'));
    }
    if (codePoint >= U'р' && codePoint <= U'я') {  // р..я are 0xE0..0xEF
      return static_cast<unsigned char>(0xE0 + (codePoint - U'р'));
    }
    if (codePoint == U'Ё') {
      return 0xF0;
    }
    if (codePoint == U'ё') {
      return 0xF1;
    }
    throw "a character of a kelm text has no place in code page 866";
  }

  std::array<char, N> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace kelm
