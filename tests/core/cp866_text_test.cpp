#include "core/cp866_text.h"

#include <gtest/gtest.h>

#include "support/outputs.h"

namespace kelm {
namespace {

using test::bytes;

// The bytes of a text in code page 866, written out by hand: each end of the three runs of
// Russian letters, and the two letters apart.
TEST(Cp866TextTest, CyrillicLettersTakeTheirCodePage866Bytes) {
  // А Я а п р я Ё ё
  constexpr Cp866Text letters{u8"АЯапряЁё"};
  EXPECT_EQ(letters.view(), bytes({0x80, 0x9F, 0xA0, 0xAF, 0xE0, 0xEF, 0xF0, 0xF1}));
  constexpr Cp866Text ascii{u8"\t !~\x7f"};
  EXPECT_EQ(ascii.view(), bytes({'\t', ' ', '!', '~', 0x7F}));
}

}  // namespace
}  // namespace kelm
