#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelm {

// A character of a UTF-8 text that code page 866 does not have, or a byte that is no part of
// a well-formed UTF-8 character: its place in the UTF-8 text, [offset, offset + length).
struct UnmappedCharacter {
  std::size_t offset = 0;
  std::size_t length = 0;
  char32_t character = 0;  // U+FFFD for a malformed byte

  bool operator==(const UnmappedCharacter&) const = default;
};

// A UTF-8 text as code page 866 bytes, one byte per character.
struct Cp866FromUtf8 {
  std::string bytes;
  std::vector<UnmappedCharacter> unmapped;  // in text order
};

// The byte that stands for a character code page 866 lacks.
inline constexpr char kUnmappedByte = '?';

// Converts UTF-8 to code page 866, the inverse of utf8FromCp866(): ASCII as it is, each
// character of the code page's upper half as its byte, and every other character (or
// malformed byte) as kUnmappedByte, reported at its place.
Cp866FromUtf8 cp866FromUtf8(std::string_view utf8);

}  // namespace kelm
