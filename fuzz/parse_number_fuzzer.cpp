// Reads the fuzzer's bytes as the text of a number and compares parseNumber with the C
// library: the text is cut at the first "h", then "o", then "n", the last letter found
// setting the base 16, 8 or 2, and what is left is read as strtol reads a number. A
// number outside the signed 32-bit range is bad and takes the nearest end of the range;
// any character left over makes it bad.

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "invariant.h"
#include "translate/parse_number.h"

namespace kelm::fuzz {
namespace {

void cutAtSuffix(std::string& text, char letter, int base, int& textBase) {
  if (const std::size_t at = text.find(letter); at != std::string::npos) {
    text.resize(at);
    textBase = base;
  }
}

// The C library since C23 also reads a "0b" prefix in base 2; the assembler does not, and
// stops at the "b". A text with that prefix is read by the library only up to its "0".
void dropBinaryPrefix(std::string& text) {
  std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at != std::string::npos && (text[at] == '+' || text[at] == '-')) {
    ++at;
  }
  if (at != std::string::npos && at + 1 < text.size() && text[at] == '0' &&
      (text[at + 1] == 'b' || text[at + 1] == 'B')) {
    text[at + 1] = '\0';
  }
}

ParsedNumber libraryReading(std::string text) {
  int base = 10;
  cutAtSuffix(text, 'h', 16, base);
  cutAtSuffix(text, 'o', 8, base);
  cutAtSuffix(text, 'n', 2, base);
  if (base == 2) {
    dropBinaryPrefix(text);
  }
  // A NUL stops the library, and is a character left over like any other.
  char* end = nullptr;
  errno = 0;
  long long number = std::strtoll(text.c_str(), &end, base);
  bool bad = static_cast<std::size_t>(end - text.c_str()) != text.size();
  if (errno == ERANGE || number > INT_MAX || number < INT_MIN) {
    number = number < 0 ? INT_MIN : INT_MAX;
    bad = true;
  }
  return ParsedNumber{static_cast<std::uint16_t>(static_cast<unsigned long long>(number) & 0xFFFF),
                      bad};
}

}  // namespace
}  // namespace kelm::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const kelm::ParsedNumber number = kelm::parseNumber(text);
  const kelm::ParsedNumber expected = kelm::fuzz::libraryReading(text);
  kelm::fuzz::check(number.bad == expected.bad, "the number is bad as the C library reads it");
  kelm::fuzz::check(number.value == expected.value, "the value is the C library's, cut to 16 bits");
  return 0;
}
