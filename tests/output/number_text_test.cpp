/*
 * Checks how numbers become text: hexadecimal set to the right in a field by writeHexadecimal,
 * which writes into the caller's memory and returns the end of what it wrote, and plain decimal
 * and hexadecimal through NumberText.
 */
#include "output/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace kelm {
namespace {

struct FieldCase {
  const char* name;
  std::uint32_t value;
  // The least number of characters, not the most: a longer number runs past it.
  std::size_t width;
  std::string field;
};

void PrintTo(const FieldCase& testCase, std::ostream* out) {
  *out << std::hex << testCase.value << " in " << std::dec << testCase.width;
}

class HexadecimalFieldTest : public ::testing::TestWithParam<FieldCase> {};

// The field is written in place between two marks, so that a byte written outside it shows.
TEST_P(HexadecimalFieldTest, FillsTheFieldFromTheLeft) {
  // Sixteen characters hold the mark in front and the longest case, eight digits, with marks left
  // over behind.
  std::string room(16, '#');
  char* const end = writeHexadecimal(room.data() + 1, GetParam().value, GetParam().width);
  EXPECT_EQ(std::string(room.data() + 1, end), GetParam().field);
  // From the returned end on, each character must still be a mark; this fails both when too much
  // is written and when the end is returned too early.
  EXPECT_EQ(room.substr(static_cast<std::size_t>(end - room.data())),
            std::string(room.size() - static_cast<std::size_t>(end - room.data()), '#'));
  EXPECT_EQ(room[0], '#');
}

// Zero still gives one digit, even with width 0. In a field of 2, 0xf becomes a space and f, while
// 0x12c keeps its three digits.
INSTANTIATE_TEST_SUITE_P(Values, HexadecimalFieldTest,
                         ::testing::Values(FieldCase{"Zero", 0, 2, " 0"},
                                           FieldCase{"OneDigit", 0xf, 2, " f"},
                                           FieldCase{"FillsItsField", 0x7f, 2, "7f"},
                                           FieldCase{"LongerThanItsField", 0x12c, 2, "12c"},
                                           FieldCase{"EightDigits", 0xffffffff, 2, "ffffffff"},
                                           FieldCase{"SixteenIsTwoDigits", 0x10, 2, "10"},
                                           FieldCase{"AddressOfOneDigit", 0x5, 4, "   5"},
                                           FieldCase{"AddressOfTwoDigits", 0x7f, 4, "  7f"},
                                           FieldCase{"AddressOfThreeDigits", 0x123, 4, " 123"},
                                           FieldCase{"AddressWithAZeroInside", 0x105, 4, " 105"},
                                           FieldCase{"AddressOfFourDigits", 0xbeef, 4, "beef"},
                                           FieldCase{"PowerOfSixteen", 0x1000, 4, "1000"},
                                           FieldCase{"WithoutAField", 0, 0, "0"},
                                           FieldCase{"InnerZeros", 0x10000, 4, "10000"}),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                           return info.param.name;
                         });

// The largest 64-bit value has twenty digits, the longest decimal text there can be. Hexadecimal
// comes without padding or prefix.
TEST(NumberTextTest, DecimalTakesSixtyFourBits) {
  EXPECT_EQ(NumberText::decimal(std::numeric_limits<std::uint64_t>::max()).view(),
            "18446744073709551615");
  EXPECT_EQ(NumberText::decimal(0).view(), "0");
  EXPECT_EQ(NumberText::hexadecimal(0xbeef).view(), "beef");
}

}  // namespace
}  // namespace kelm
