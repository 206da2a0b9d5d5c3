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

// Code page 866, every byte: ASCII as it is, then the capitals А..Я, the small letters а..п,
// three rows of box drawing, р..я, and Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space.
TEST(Utf8FromCp866Test, ConvertsEveryByte) {
  std::string ascii;
  for (int byte = 0; byte < 0x80; ++byte) {
    ascii += static_cast<char>(byte);
  }
  EXPECT_EQ(utf8FromCp866(ascii), ascii);
  std::string high;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    high += static_cast<char>(byte);
  }
  EXPECT_EQ(utf8FromCp866(high), asString(u8"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                                          u8"абвгдежзийклмноп"
                                          u8"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                          u8"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
                                          u8"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                          u8"рстуфхцчшщъыьэюя"
                                          u8"ЁёЄєЇїЎў°∙·√№¤■\u00a0"));
}

}  // namespace
}  // namespace kelm
