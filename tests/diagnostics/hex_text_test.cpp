#include "diagnostics/hex_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kelm {
namespace {

struct HexCase {
  const char* name;
  std::uint8_t byte;
  std::string_view written;  // as a source writes it
  std::string_view editor;   // as the editor shows it
};

void PrintTo(const HexCase& row, std::ostream* out) {
  *out << row.name;
}

class HexTextTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTextTest, EachReaderGetsItsForm) {
  EXPECT_EQ(asmHexByte(GetParam().byte), GetParam().written);
  EXPECT_EQ(editorHexByte(GetParam().byte), GetParam().editor);
}

// A source needs the 0 before a first digit that is a letter, or the number reads as a name.
INSTANTIATE_TEST_SUITE_P(Bytes, HexTextTest,
                         ::testing::Values(HexCase{"Zero", 0x00, "00h", "00"},
                                           HexCase{"LowDigitALetter", 0x0A, "0ah", "0A"},
                                           HexCase{"LastWithADigitFirst", 0x9F, "9fh", "9F"},
                                           HexCase{"FirstWithALetterFirst", 0xA0, "0a0h", "A0"},
                                           HexCase{"Largest", 0xFF, "0ffh", "FF"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HexTextTest, EditorAddressesAndBytes) {
  EXPECT_EQ(editorHexAddress(0x002A), "002Ah");
  EXPECT_EQ(editorHexAddress(0xFFFF), "FFFFh");
  EXPECT_EQ(editorHexBytes(std::string_view("\x45\x03", 2)), "45 03");
  EXPECT_EQ(editorHexBytes(""), "");
}

}  // namespace
}  // namespace kelm
