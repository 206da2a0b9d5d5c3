#include "core/utf8_from_cp866.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cp866_text.h"
#include "core/texts.h"

namespace kelm {
namespace {

std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

TEST(Utf8FromCp866Test, GivesBackTheTextsAsTheyAreWritten) {
  constexpr char8_t kAlphabet[] =
      u8"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
  constexpr Cp866Text alphabet{kAlphabet};
  EXPECT_EQ(utf8FromCp866(alphabet), asString(kAlphabet));
  EXPECT_EQ(utf8FromCp866(texts::usage),
            asString(u8"Кросс-асcемблер версии 2.0.\n Формат : kelm.com <name>.<asm> [/l]\n"));
  EXPECT_EQ(utf8FromCp866(texts::missingLabel), asString(u8"Метка отсутсвует\t\t\t"));
}

TEST(Utf8FromCp866Test, ConvertsEveryByteOfTheLastRows) {
  EXPECT_EQ(utf8FromCp866(std::string("\0\x7f", 2)), std::string("\0\x7f", 2));
  EXPECT_EQ(utf8FromCp866("\xb0\xc5\xdb\xdf"), asString(u8"░┼█▀"));
  EXPECT_EQ(utf8FromCp866("\xf2\xf8\xfc\xfe\xff"), asString(u8"Є°№■\u00a0"));
}

}  // namespace
}  // namespace kelm
