/*
 * Turns a failed byte comparison into a report that a person can read. describeDifference finds
 * the first differing offset and hands it to both helpers, so that hexDump and lineAround show the
 * same place in each text. lineAround passes its line through decodeCp866, which escapes line
 * ends, so that each decoded line stays on one line of the report.
 */
#include "golden_diff.h"

#include <algorithm>
#include <cstdio>

namespace kelm::e2e {

namespace {

constexpr std::size_t kContext = 16;

// Codes up to U+FFFF fit; the Cyrillic letters passed here take two bytes: U+0410 gives D0 90.
void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::string hexDump(std::string_view bytes, std::size_t from, std::size_t to) {
  std::string dump;
  char piece[8];
  for (std::size_t at = from; at < std::min(to, bytes.size()); ++at) {
    // Without the cast a negative char would be widened with its sign, and 0x80 would print as
    // ffffff80.
    std::snprintf(piece, sizeof piece, "%02x ", static_cast<unsigned char>(bytes[at]));
    dump += piece;
  }
  return dump;
}

std::string lineAround(std::string_view bytes, std::size_t at) {
  at = std::min(at, bytes.size());
  // The search begins before `at`, so a line break at `at` itself ends the shown line: for
  // "ab\ncd", offsets 0 to 2 give "ab\n" and 3 gives "cd".
  const std::size_t start = bytes.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t lineStart = start == std::string_view::npos || at == 0 ? 0 : start + 1;
  const std::size_t end = bytes.find('\n', at);
  const std::size_t lineEnd = end == std::string_view::npos ? bytes.size() : end + 1;
  return decodeCp866(bytes.substr(lineStart, lineEnd - lineStart));
}

}  // namespace

std::string decodeCp866(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // The letters lie in two runs, 0x80 to 0xAF and 0xE0 to 0xEF; the bytes between them are
    // escaped as hex below.
    if (byte >= 0x80 && byte <= 0xAF) {
      appendUtf8(text, U'А' + (byte - 0x80));
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      appendUtf8(text, U'р' + (byte - 0xE0));
    } else if (byte == 0xF0 || byte == 0xF1) {
      appendUtf8(text, byte == 0xF0 ? U'Ё' : U'ё');
    } else if (byte == '\t') {
      text += "\\t";
    } else if (byte == '\r') {
      text += "\\r";
    } else if (byte == '\n') {
      text += "\\n";
    } else if (byte < 0x20 || byte >= 0x80) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  return text;
}

std::string describeDifference(std::string_view expected, std::string_view actual) {
  if (expected == actual) {
    return {};
  }
  // When one text is a prefix of the other, this stops at the shorter one's end, and the offset is
  // its size.
  const auto mismatch =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto at = static_cast<std::size_t>(mismatch.first - expected.begin());
  // Offset 20 gives the window 4 to 36; near the start it is clamped, since the unsigned
  // subtraction would wrap.
  const std::size_t from = at > kContext ? at - kContext : 0;
  std::string report = "first difference at offset " + std::to_string(at) + " (expected " +
                       std::to_string(expected.size()) + " bytes, got " +
                       std::to_string(actual.size()) + ")\n";
  report += "  expected: " + hexDump(expected, from, at + kContext) + "\n";
  report += "  actual:   " + hexDump(actual, from, at + kContext) + "\n";
  report += "  expected line: " + lineAround(expected, at) + "\n";
  report += "  actual line:   " + lineAround(actual, at) + "\n";
  return report;
}

}  // namespace kelm::e2e
