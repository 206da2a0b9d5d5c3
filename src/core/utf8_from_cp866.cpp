/*
 * Widens code page 866 bytes to UTF-8, looking up the upper half in a table.
 */
#include "core/utf8_from_cp866.h"

#include "core/cp866_characters.h"

namespace kelm {

namespace {

// The character must be U+0080 or above: ASCII would become an overlong pair.
void appendUtf8(std::string& out, char16_t character) {
  if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
  } else {
    // U+2551 gives E2 95 91.
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (character & 0x3F));
}

}  // namespace

std::string utf8FromCp866(std::string_view cp866) {
  std::string utf8;
  utf8.reserve(cp866.size() * 2);
  for (const char byte : cp866) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      utf8 += byte;
    } else {
      appendUtf8(utf8, kCp866UpperHalf[code - 0x80]);
    }
  }
  return utf8;
}

}  // namespace kelm
