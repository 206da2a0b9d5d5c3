/*
 * Checks the conversion from UTF-8 to code page 866 in both parts of its result: the bytes, and
 * the list of characters that have none. A round trip through the opposite conversion covers all
 * 256 byte values, and a few letters are pinned to written-out bytes, since two tables wrong in
 * the same way would still pass the round trip. The parameterized cases then take characters
 * outside the code page and malformed UTF-8.
 */
#include "core/cp866_from_utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/utf8_from_cp866.h"

namespace kelm {
namespace {

std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

TEST(Cp866FromUtf8Test, GivesBackEveryByteOfTheCodePage) {
  std::string everyByte;
  // The counter is an int because a char could never reach 256 and end the loop.
  for (int byte = 0; byte < 256; ++byte) {
    everyByte += static_cast<char>(byte);
  }
  const Cp866FromUtf8 converted = cp866FromUtf8(utf8FromCp866(everyByte));
  EXPECT_EQ(converted.bytes, everyByte);
  EXPECT_TRUE(converted.unmapped.empty());
}

TEST(Cp866FromUtf8Test, ConvertsRussianLettersToTheirBytes) {
  // А is 0x80, п 0xAF, р 0xE0, я 0xEF, Ё 0xF0, ё 0xF1.
  const Cp866FromUtf8 converted = cp866FromUtf8(asString(u8"Ап ря Ёё; x"));
  EXPECT_EQ(converted.bytes, "\x80\xaf \xe0\xef \xf0\xf1; x");
}

struct UnmappedCase {
  const char* name;
  std::string utf8;
  std::string bytes;
  // Each entry gives the offset in the UTF-8 input, the length there in bytes, and the character.
  std::vector<UnmappedCharacter> unmapped;
};

void PrintTo(const UnmappedCase& row, std::ostream* out) {
  *out << row.name;
}

class Cp866FromUtf8UnmappedTest : public testing::TestWithParam<UnmappedCase> {};

// Offsets count input bytes, not output bytes: in emoji_after_letter the letter takes two bytes,
// so the emoji is reported at 2 with length 4, while its '?' is output byte 1.
TEST_P(Cp866FromUtf8UnmappedTest, StandsInAndReportsThePlace) {
  const Cp866FromUtf8 converted = cp866FromUtf8(GetParam().utf8);
  EXPECT_EQ(converted.bytes, GetParam().bytes);
  EXPECT_EQ(converted.unmapped, GetParam().unmapped);
}

// Malformed input is reported byte by byte as U+FFFD of length 1, so the overlong "\xc0\xaf" gives
// two '?' and two entries. Some literals are split because a hex escape takes in every hex digit
// after it: "\x80b" would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Characters, Cp866FromUtf8UnmappedTest,
    testing::Values(
        UnmappedCase{"latin_e_acute", "x\xc3\xa9y", "x?y", {{1, 2, U'\u00e9'}}},
        UnmappedCase{"euro_sign",
                     "\xe2\x82\xac"
                     "1",
                     "?1",
                     {{0, 3, U'\u20ac'}}},
        UnmappedCase{
            "emoji_after_letter", "\xd0\x96\xf0\x9f\x98\x80", "\x86?", {{2, 4, U'\U0001f600'}}},
        UnmappedCase{"lone_continuation",
                     "a\x80"
                     "b",
                     "a?b",
                     {{1, 1, U'\ufffd'}}},
        UnmappedCase{"cut_sequence", "a\xd0", "a?", {{1, 1, U'\ufffd'}}},
        UnmappedCase{"overlong_slash", "\xc0\xaf", "??", {{0, 1, U'\ufffd'}, {1, 1, U'\ufffd'}}},
        UnmappedCase{"overlong_three_bytes",
                     "\xe0\x80\xaf",
                     "???",
                     {{0, 1, U'\ufffd'}, {1, 1, U'\ufffd'}, {2, 1, U'\ufffd'}}},
        UnmappedCase{"surrogate",
                     "\xed\xa0\x80",
                     "???",
                     {{0, 1, U'\ufffd'}, {1, 1, U'\ufffd'}, {2, 1, U'\ufffd'}}},
        UnmappedCase{"past_the_last_character",
                     "\xf4\x90\x80\x80",
                     "????",
                     {{0, 1, U'\ufffd'}, {1, 1, U'\ufffd'}, {2, 1, U'\ufffd'}, {3, 1, U'\ufffd'}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm
