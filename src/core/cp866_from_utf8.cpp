#include "core/cp866_from_utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/cp866_characters.h"

namespace kelm {

namespace {

// The upper half of the code page as (character, byte) pairs, ordered by character.
constexpr std::array<std::pair<char16_t, std::uint8_t>, 128> kByCharacter = [] {
  std::array<std::pair<char16_t, std::uint8_t>, 128> pairs{};
  for (std::size_t index = 0; index < pairs.size(); ++index) {
    pairs[index] = {kCp866UpperHalf[index], static_cast<std::uint8_t>(0x80 + index)};
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}();

// The length of the UTF-8 sequence that begins with `lead`, or 0 for a byte that begins none.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

// The character of the well-formed sequence at the start of `text`, or none (0 bytes).
std::pair<char32_t, std::size_t> decode(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = sequenceLength(lead);
  if (length == 0 || text.size() < length) {
    return {0, 0};
  }
  char32_t character = lead & (0x7F >> length);
  for (std::size_t index = 1; index < length; ++index) {
    const auto next = static_cast<unsigned char>(text[index]);
    if ((next & 0xC0) != 0x80) {
      return {0, 0};
    }
    character = (character << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and characters past U+10FFFF are malformed.
  constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
  if (character < kSmallest[length] || character > 0x10FFFF ||
      (character >= 0xD800 && character <= 0xDFFF)) {
    return {0, 0};
  }
  return {character, length};
}

}  // namespace

Cp866FromUtf8 cp866FromUtf8(std::string_view utf8) {
  Cp866FromUtf8 result;
  result.bytes.reserve(utf8.size());
  std::size_t offset = 0;
  while (offset < utf8.size()) {
    // ASCII stays as it is: a run of it is taken whole.
    std::size_t end = offset;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) {
      ++end;
    }
    if (end != offset) {
      result.bytes.append(utf8, offset, end - offset);
      offset = end;
      continue;
    }
    const auto [character, length] = decode(utf8.substr(offset));
    if (length == 0) {
      result.bytes += kUnmappedByte;
      result.unmapped.push_back({offset, 1, U'\uFFFD'});
      ++offset;
      continue;
    }
    const auto found =
        std::lower_bound(kByCharacter.begin(), kByCharacter.end(), character,
                         [](const auto& pair, char32_t wanted) { return pair.first < wanted; });
    if (found != kByCharacter.end() && found->first == character) {
      result.bytes += static_cast<char>(found->second);
    } else {
      result.bytes += kUnmappedByte;
      result.unmapped.push_back({offset, length, character});
    }
    offset += length;
  }
  return result;
}

}  // namespace kelm
