#include "check/check_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/text_forms.h"

namespace kelm {
namespace {

using check_texts::Text;

// Every text of kelm-check's own has an English and a Russian form that fill in the same
// values in the same order; the Russian form is Russian, the English one is not.
TEST(CheckTextsTest, EveryTextHasBothForms) {
  test::expectEveryTextInBothForms(check_texts::table, {Text::version});
}

TEST(CheckTextsTest, TextsAreTakenInTheLanguageAsked) {
  EXPECT_EQ(check_texts::text(Text::noErrors, Language::english), "no errors");
  EXPECT_EQ(check_texts::text(Text::noErrors, Language::russian), "ошибок нет");
}

// The code that a text marks `so`, in its order.
std::vector<std::string> codeSpans(std::string_view text) {
  std::vector<std::string> spans;
  for (std::size_t at = text.find('`'); at != std::string_view::npos;) {
    const std::size_t end = text.find('`', at + 1);
    spans.emplace_back(text.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
    at = end == std::string_view::npos ? end : text.find('`', end + 1);
  }
  return spans;
}

// The rules' texts: a summary in one line and a description in sentences, each code span
// closed, the same code in both languages (in the order that each language puts it).
TEST(CheckTextsTest, RulesHaveASummaryAndADescriptionOfTheSameCode) {
  constexpr std::size_t rules = (static_cast<std::size_t>(Text::codeInDataDescription) + 1 -
                                 static_cast<std::size_t>(Text::badCommandSummary)) /
                                2;
  EXPECT_EQ(rules, 22u);
  for (std::size_t rule = 0; rule < rules; ++rule) {
    for (const Language language : {Language::english, Language::russian}) {
      const std::string_view summary = check_texts::text(check_texts::ruleSummary(rule), language);
      const std::string_view description =
          check_texts::text(check_texts::ruleDescription(rule), language);
      SCOPED_TRACE(description);
      EXPECT_EQ(summary.find('\n'), std::string_view::npos);
      EXPECT_FALSE(summary.ends_with('.'));
      EXPECT_TRUE(description.ends_with('.'));
      EXPECT_EQ(std::count(summary.begin(), summary.end(), '`') % 2, 0);
      EXPECT_EQ(std::count(description.begin(), description.end(), '`') % 2, 0);
    }
    for (const Text id : {check_texts::ruleSummary(rule), check_texts::ruleDescription(rule)}) {
      std::vector<std::string> english = codeSpans(check_texts::text(id, Language::english));
      std::vector<std::string> russian = codeSpans(check_texts::text(id, Language::russian));
      std::sort(english.begin(), english.end());
      std::sort(russian.begin(), russian.end());
      EXPECT_EQ(english, russian) << check_texts::text(id, Language::english);
    }
  }
}

}  // namespace
}  // namespace kelm
