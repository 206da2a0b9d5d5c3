#include "lsp/features/lsp_texts.h"

#include <gtest/gtest.h>

#include "support/text_forms.h"

namespace kelm::lsp {
namespace {

using lsp_texts::Text;

// Every text of the server has an English and a Russian form that fill in the same values
// in the same order; the Russian form is Russian, the English one is not.
TEST(LspTextsTest, EveryTextHasBothForms) {
  for (const lsp_texts::Entry& entry : lsp_texts::table) {
    SCOPED_TRACE(entry.english);
    EXPECT_FALSE(entry.english.empty());
    EXPECT_FALSE(entry.russian.empty());
    EXPECT_EQ(test::placeholders(entry.english), test::placeholders(entry.russian));
    EXPECT_FALSE(test::hasCyrillic(entry.english));
    EXPECT_EQ(entry.english.ends_with('\n'), entry.russian.ends_with('\n'));
    if (entry.id != Text::errorMessage) {  // only placeholders: "%s (%s)"
      EXPECT_TRUE(test::hasCyrillic(entry.russian));
    }
  }
}

TEST(LspTextsTest, TextsAreTakenInTheLanguageAsked) {
  EXPECT_EQ(lsp_texts::text(Text::inRange, Language::english), "in range");
  EXPECT_EQ(lsp_texts::text(Text::inRange, Language::russian), "в пределах");
}

}  // namespace
}  // namespace kelm::lsp
