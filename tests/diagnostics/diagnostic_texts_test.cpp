#include "check/check_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_forms.h"

namespace kelm {
namespace {

using check_texts::Language;
using check_texts::languageOf;
using check_texts::Text;

using test::hasCyrillic;
using test::placeholders;

// Every text has an English and a Russian form that fill in the same values in the same
// order; the Russian form is Russian, the English one is not.
TEST(CheckTextsTest, EveryTextHasBothForms) {
  for (const check_texts::Entry& entry : check_texts::table) {
    SCOPED_TRACE(entry.english);
    EXPECT_FALSE(entry.english.empty());
    EXPECT_FALSE(entry.russian.empty());
    EXPECT_EQ(placeholders(entry.english), placeholders(entry.russian));
    EXPECT_FALSE(hasCyrillic(entry.english));
    EXPECT_EQ(entry.english.ends_with('\n'), entry.russian.ends_with('\n'));
    if (entry.id != Text::version) {
      EXPECT_TRUE(hasCyrillic(entry.russian));
    }
  }
}

TEST(CheckTextsTest, TextsAreTakenInTheLanguageAsked) {
  EXPECT_EQ(check_texts::text(Text::noErrors, Language::english), "no errors");
  EXPECT_EQ(check_texts::text(Text::noErrors, Language::russian), "ошибок нет");
  EXPECT_EQ(check_texts::meaningOf(ErrorCode::missingLabel, Language::english), "missing label");
  EXPECT_EQ(check_texts::meaningOf(ErrorCode::segmentOverflow, Language::russian),
            "сегмент длиннее 65535 байт");
}

TEST(CheckTextsTest, LanguageOfALocaleName) {
  struct Case {
    std::string_view name;
    Language language;
  };
  const Case cases[] = {
      {"ru_RU.UTF-8", Language::russian}, {"ru_UA.KOI8-U", Language::russian},
      {"ru", Language::russian},          {"ru-RU", Language::russian},
      {"ru@latin", Language::russian},    {"en_US.UTF-8", Language::english},
      {"C", Language::english},           {"C.UTF-8", Language::english},
      {"POSIX", Language::english},       {"", Language::english},
      {"run", Language::english},         {"de_DE", Language::english},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(languageOf(c.name), c.language) << c.name;
  }
}

}  // namespace
}  // namespace kelm
