#include "core/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/error_code.h"
#include "core/fill_in.h"
#include "support/outputs.h"

namespace kelm {
namespace {

using test::bytes;

// The bytes of a text in code page 866, written out by hand.
TEST(TextsTest, CyrillicLettersTakeTheirCodePage866Bytes) {
  // А Я а п р я Ё ё
  constexpr Cp866Text letters{u8"АЯапряЁё"};
  EXPECT_EQ(letters.view(), bytes({0x80, 0x9F, 0xA0, 0xAF, 0xE0, 0xEF, 0xF0, 0xF1}));
}

TEST(TextsTest, UsageTextHasItsLatinC) {
  // "Кросс-асcемблер": К р о с с - а с c е м б л е р, the third letter after the hyphen Latin.
  const std::string_view usage = texts::usage;
  EXPECT_EQ(usage.substr(0, 15), bytes({0x8A, 0xE0, 0xAE, 0xE1, 0xE1, '-', 0xA0, 0xE1, 'c', 0xA5,
                                        0xAC, 0xA1, 0xAB, 0xA5, 0xE0}));
  EXPECT_TRUE(usage.ends_with(" : kelm.com <name>.<asm> [/l]\n"));
}

TEST(TextsTest, MessagesEndInTheirTabs) {
  EXPECT_EQ(errorMessage(ErrorCode::badCommand),
            bytes({0x8D, 0xA5, 0xA2, 0xA5, 0xE0, 0xAD, 0xA0, 0xEF, ' ', 0xAA, 0xAE, 0xAC, 0xA0,
                   0xAD, 0xA4, 0xA0, '\t', '\t', '\t'}));
  for (const std::string_view message : texts::errorMessages) {
    EXPECT_TRUE(message.ends_with("\t\t")) << message;
  }
}

// The numbers of the codes are the assembler's own: each gives its message.
TEST(TextsTest, EveryErrorCodeHasItsMessage) {
  const std::pair<ErrorCode, std::string_view> messages[] = {
      {ErrorCode::badCommand, texts::badCommand},
      {ErrorCode::missingLabel, texts::missingLabel},
      {ErrorCode::badNumber, texts::badNumber},
      {ErrorCode::unknownDefinition, texts::unknownDefinition},
      {ErrorCode::badDataDescription, texts::badDataDescription},
      {ErrorCode::segmentOverflow, texts::segmentOverflow},
  };
  for (const auto& [code, message] : messages) {
    EXPECT_EQ(errorMessage(code), message) << static_cast<int>(code);
  }
}

TEST(TextsTest, FillInReplacesPlaceholdersInOrder) {
  EXPECT_EQ(fillIn("open : %s\n", {"prog.bin"}), "open : prog.bin\n");
  EXPECT_EQ(fillIn("%u of %s", {"3", "x"}), "3 of x");
  EXPECT_EQ(fillIn("100% %s", {"sure"}), "100% sure");
  EXPECT_EQ(fillIn("%s and %s", {"one"}), "one and ");
}

}  // namespace
}  // namespace kelm
