#include "check/check_texts.h"

#include <gtest/gtest.h>

#include "support/text_forms.h"

namespace kelm {
namespace {

using check_texts::Text;

using test::hasCyrillic;
using test::placeholders;

// Every text of kelm-check's own has an English and a Russian form that fill in the same
// values in the same order; the Russian form is Russian, the English one is not.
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
}

}  // namespace
}  // namespace kelm
