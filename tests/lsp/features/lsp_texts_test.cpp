#include "lsp/features/lsp_texts.h"

#include <gtest/gtest.h>

#include "support/text_forms.h"

namespace kelm::lsp {
namespace {

using lsp_texts::Text;

// Every text of the server has an English and a Russian form that fill in the same values
// in the same order; the Russian form is Russian, the English one is not.
TEST(LspTextsTest, EveryTextHasBothForms) {
  // errorMessage holds only values: "%s (%s)".
  test::expectEveryTextInBothForms(lsp_texts::table, {Text::errorMessage});
}

TEST(LspTextsTest, TextsAreTakenInTheLanguageAsked) {
  EXPECT_EQ(lsp_texts::text(Text::inRange, Language::english), "in range");
  EXPECT_EQ(lsp_texts::text(Text::inRange, Language::russian), "в пределах");
}

}  // namespace
}  // namespace kelm::lsp
