#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelm::lsp {

// Numbers as kelm's language writes hexadecimal ones: upper-case digits.
inline std::string hexByte(std::uint8_t byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// An address with its suffix: "002Ah".
inline std::string hexAddress(std::uint16_t address) {
  return hexByte(static_cast<std::uint8_t>(address >> 8)) +
         hexByte(static_cast<std::uint8_t>(address & 0xFF)) + "h";
}

// Bytes separated by blanks: "45 03".
inline std::string hexBytes(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    if (!text.empty()) {
      text += ' ';
    }
    text += hexByte(static_cast<std::uint8_t>(byte));
  }
  return text;
}

}  // namespace kelm::lsp
