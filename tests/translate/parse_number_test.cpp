/*
 * Checks parseNumber, which turns a text into a 16-bit value and a flag for bad input. The table
 * covers the base suffixes h, o and n, signs, leading white space, leftover characters and the
 * limits of the 32-bit range the number is first held to. Each row is one parse without any state
 * carried over, so rows can be added or moved freely.
 */
#include "translate/parse_number.h"

#include <gtest/gtest.h>

#include <string>

namespace kelm {
namespace {

struct NumberCase {
  const char* name;
  std::string text;
  // The low 16 bits of the number after it has been held to the 32-bit range. It is defined for
  // bad texts too, and callers use it: `!stackseg 12x` reports an error and still sets 12.
  std::uint16_t value;
  // Set for leftover characters, missing digits or a number out of range, but not for mere loss of
  // the upper 16 bits.
  bool bad;
};

void PrintTo(const NumberCase& testCase, std::ostream* out) {
  *out << ::testing::PrintToString(testCase.text);
}

class ParseNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, GivesValueAndFlag) {
  const ParsedNumber number = parseNumber(GetParam().text);
  EXPECT_EQ(number.value, GetParam().value);
  EXPECT_EQ(number.bad, GetParam().bad);
}

// 70000 is 0x11170, so 0x1170 remains. 2147483648 is one too large and is held at 0x7FFFFFFF,
// whose low half is 0xFFFF; -2147483649 is held at -2^31, whose low half is 0. The first h cuts
// the text and selects base 16: `12hello` reads as `12`, giving 0x12. In `1o0h` the cut at h
// leaves `1o0` and the cut at o leaves `1`. A digit too large for the base ends the number, so
// `19o` gives 1 and is bad.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTest,
    ::testing::Values(
        NumberCase{"Decimal", "10", 0x000A, false}, NumberCase{"Hexadecimal", "0ah", 0x000A, false},
        NumberCase{"HexLetters", "ffh", 0x00FF, false},
        NumberCase{"HexWithPrefix", "0x1fh", 0x001F, false},
        NumberCase{"Octal", "17o", 0x000F, false},
        NumberCase{"OctalWithBadDigit", "19o", 0x0001, true},
        NumberCase{"Binary", "101n", 0x0005, false}, NumberCase{"MinusOne", "-1", 0xFFFF, false},
        NumberCase{"Plus", "+7", 0x0007, false},
        NumberCase{"KeepsLow16Bits", "70000", 0x1170, false},
        NumberCase{"TrailingLetter", "12a", 0x000C, true},
        NumberCase{"NoDigit", "abc", 0x0000, true},
        NumberCase{"CutAtFirstH", "12hello", 0x0012, false},
        NumberCase{"CutAtHThenO", "1o0h", 0x0001, false},
        NumberCase{"SuffixAlone", "h", 0x0000, false}, NumberCase{"Empty", "", 0x0000, false},
        NumberCase{"SignAlone", "-", 0x0000, true},
        NumberCase{"LeadingWhiteSpace", "\v\f5", 0x0005, false},
        NumberCase{"WhiteSpaceAlone", "\v", 0x0000, true},
        NumberCase{"ZeroXWithoutDigitLeavesX", "0xh", 0x0000, true},
        NumberCase{"Int32Max", "2147483647", 0xFFFF, false},
        NumberCase{"Int32Min", "-2147483648", 0x0000, false},
        NumberCase{"PastInt32MaxSaturates", "2147483648", 0xFFFF, true},
        NumberCase{"PastInt32MinSaturates", "-2147483649", 0x0000, true},
        // One digit more than the range holds, -2^31 times ten, must not read as -2^31.
        NumberCase{"PastInt32MinByADigitSaturates", "-21474836480", 0x0000, true},
        NumberCase{"NegativeFiftyDigitsSaturate", "-" + std::string(50, '9'), 0x0000, true},
        // "0x" is a prefix in base 16 only: elsewhere the 0 is the number, the x left over.
        NumberCase{"ZeroXInDecimalIsNoPrefix", "0x10", 0x0000, true},
        NumberCase{"ZeroXInOctalIsNoPrefix", "0x7o", 0x0000, true},
        NumberCase{"ZeroXInBase2IsNoPrefix", "0x1n", 0x0000, true},
        NumberCase{"FiftyDigits", std::string(50, '9'), 0xFFFF, true},
        NumberCase{"FiftyHexDigits", std::string(50, 'f') + "h", 0xFFFF, true},
        NumberCase{"NonAsciiByte", "1\x80", 0x0001, true},
        // Numbers at the edges of the short form: digits alone or before their base letter,
        // few enough to stay in the range, read in one walk; anything else the full way.
        NumberCase{"NineDecimalDigits", "999999999", 0xC9FF, false},
        NumberCase{"TenDecimalDigits", "1000000000", 0xCA00, false},
        NumberCase{"SevenHexDigits", "fffffffh", 0xFFFF, false},
        NumberCase{"EightHexDigitsInRange", "7ffffffeh", 0xFFFE, false},
        NumberCase{"EightHexDigitsPastRange", "80000000h", 0xFFFF, true},
        NumberCase{"TenOctalDigits", "1000000001o", 0x0001, false},
        NumberCase{"ElevenOctalDigitsPastRange", "20000000000o", 0xFFFF, true},
        NumberCase{"ThirtyOneBinaryDigits", "1" + std::string(26, '0') + "0101n", 0x0005, false},
        NumberCase{"ThirtyTwoBinaryDigitsPastRange", "1" + std::string(31, '0') + "n", 0xFFFF,
                   true},
        NumberCase{"CapitalHexDigits", "0FFh", 0x00FF, false},
        NumberCase{"CapitalLetterIsNoSuffix", "0FFH", 0x0000, true},
        NumberCase{"SuffixAmongTheDigits", "1h2", 0x0001, false},
        NumberCase{"DigitTooLargeForItsLetter", "12n", 0x0001, true},
        NumberCase{"LetterAloneAfterDigit", "7n", 0x0000, true},
        NumberCase{"ZeroWithItsLetter", "0h", 0x0000, false}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kelm
