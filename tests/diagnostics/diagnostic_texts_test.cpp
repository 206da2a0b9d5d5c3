#include "diagnostics/diagnostic_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/text_forms.h"

namespace kelm {
namespace {

using diagnostic_texts::Text;

// Every text has an English and a Russian form that fill in the same values in the same
// order; the Russian form is Russian, the English one is not.
TEST(DiagnosticTextsTest, EveryTextHasBothForms) {
  test::expectEveryTextInBothForms(diagnostic_texts::table, std::initializer_list<Text>{});
}

TEST(DiagnosticTextsTest, TextsAreTakenInTheLanguageAsked) {
  EXPECT_EQ(diagnostic_texts::text(Text::endsegHere, Language::english), "the source ends here");
  EXPECT_EQ(diagnostic_texts::text(Text::endsegHere, Language::russian),
            "здесь текст заканчивается");
  EXPECT_EQ(diagnostic_texts::meaningOf(ErrorCode::missingLabel, Language::english),
            "missing label");
  EXPECT_EQ(diagnostic_texts::meaningOf(ErrorCode::segmentOverflow, Language::russian),
            "сегмент длиннее 65535 байт");
}

TEST(DiagnosticTextsTest, LanguageOfALocaleName) {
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
