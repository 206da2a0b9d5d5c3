#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Hexadecimal numbers in the two forms that the front ends show, each named for its reader.
// (The listing writes its own, blank-padded lowercase columns: output/number_text.h.)
namespace kelm {

// A byte as a source writes a hexadecimal number, so that a warning quotes what the user
// could have written: two lowercase digits and the suffix h, behind a 0 when the first digit
// is a letter ("05h", "0a5h").
inline std::string asmHexByte(std::uint8_t byte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  if (byte >= 0xA0) {
    text += '0';
  }
  text += kDigits[byte >> 4];
  text += kDigits[byte & 0xF];
  return text + 'h';
}

// A byte as the editor's views show one (hover, inlay hints, completion, symbols): two
// upper-case digits ("A5").
inline std::string editorHexByte(std::uint8_t byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// An address as the editor's views show one, with its suffix: "002Ah".
inline std::string editorHexAddress(std::uint16_t address) {
  return editorHexByte(static_cast<std::uint8_t>(address >> 8)) +
         editorHexByte(static_cast<std::uint8_t>(address & 0xFF)) + "h";
}

// Bytes as the editor's views show them, separated by blanks: "45 03".
inline std::string editorHexBytes(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    if (!text.empty()) {
      text += ' ';
    }
    text += editorHexByte(static_cast<std::uint8_t>(byte));
  }
  return text;
}

}  // namespace kelm
