#include "core/utf8_from_cp866.h"

#include "core/cp866_characters.h"

namespace kelm {

std::string utf8FromCp866(std::string_view cp866) {
  // The size first, then every character written in place: no growth and no check of the
  // room for each byte.
  std::size_t size = 0;
  for (const char byte : cp866) {
    const auto code = static_cast<unsigned char>(byte);
    size += code < 0x80 ? 1 : kCp866UpperHalf[code - 0x80] < 0x800 ? 2 : 3;
  }
  std::string utf8(size, '\0');
  char* out = utf8.data();
  for (const char byte : cp866) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      *out++ = byte;
      continue;
    }
    const char16_t character = kCp866UpperHalf[code - 0x80];
    if (character < 0x800) {
      *out++ = static_cast<char>(0xC0 | (character >> 6));
    } else {
      *out++ = static_cast<char>(0xE0 | (character >> 12));
      *out++ = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  }
  return utf8;
}

}  // namespace kelm
