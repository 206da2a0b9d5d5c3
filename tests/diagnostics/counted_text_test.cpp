/*
 * Checks how a counted phrase picks its plural form, in three layers. The first cases give
 * pluralForm a bare number and expect the index of the form in Russian (of three) and in English
 * (of two). The next ones run whole patterns through fillInCounted, where a value is filled in and
 * a "{...|...}" group is cut down to the form that agrees with it. The last test scans the real
 * message tables and counts the forms in each group, so that a translation with a form too few or
 * too many fails here.
 */
#include "diagnostics/counted_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/check_texts.h"
#include "diagnostics/diagnostic_texts.h"
#include "lsp/features/lsp_texts.h"

namespace kelm {
namespace {

struct PluralCase {
  std::uint64_t n;
  std::size_t russian;  // form of three: 0 ошибка, 1 ошибки, 2 ошибок
  std::size_t english;  // form of two: 0 error, 1 errors
};

// GoogleTest finds this by argument-dependent lookup and prints the number for a failed case, not
// the raw bytes of the struct.
void PrintTo(const PluralCase& c, std::ostream* out) {
  *out << c.n;
}

class PluralFormTest : public ::testing::TestWithParam<PluralCase> {};

TEST_P(PluralFormTest, FormOfTheNumber) {
  const PluralCase& c = GetParam();
  EXPECT_EQ(pluralForm(c.n, 3), c.russian);
  EXPECT_EQ(pluralForm(c.n, 2), c.english);
}

// The last two digits decide in Russian: 21, 101 and 1001 end in 1 and take form 0, but 11 and 111
// take form 2; likewise 22 takes form 1 and 12 takes form 2. English takes form 0 for 1 alone, so
// 21 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PluralFormTest,
    ::testing::Values(PluralCase{0, 2, 1}, PluralCase{1, 0, 0}, PluralCase{2, 1, 1},
                      PluralCase{4, 1, 1}, PluralCase{5, 2, 1}, PluralCase{11, 2, 1},
                      PluralCase{12, 2, 1}, PluralCase{14, 2, 1}, PluralCase{20, 2, 1},
                      PluralCase{21, 0, 1}, PluralCase{22, 1, 1}, PluralCase{25, 2, 1},
                      PluralCase{101, 0, 1}, PluralCase{111, 2, 1}, PluralCase{112, 2, 1},
                      PluralCase{1001, 0, 1}, PluralCase{4464, 1, 1}),
    [](const ::testing::TestParamInfo<PluralCase>& info) {
      return "n" + std::to_string(info.param.n);
    });

struct CountedCase {
  // Also the suffix of the test's name, so it must be unique and hold just letters, digits and
  // underscores.
  const char* name;
  std::string pattern;
  std::string value;
  std::string text;
};

void PrintTo(const CountedCase& c, std::ostream* out) {
  *out << c.name;
}

class CountedTextTest : public ::testing::TestWithParam<CountedCase> {};

TEST_P(CountedTextTest, FormsAgreeWithTheNumber) {
  const CountedCase& c = GetParam();
  EXPECT_EQ(fillInCounted(c.pattern, {c.value}), c.text);
}

// The last cases fix the edges: "-1" counts as one, a value that is no number takes the last form,
// and braces without a bar or without an end stay as text.
INSTANTIATE_TEST_SUITE_P(
    Texts, CountedTextTest,
    ::testing::Values(
        CountedCase{"english_one", "%u {error|errors}", "1", "1 error"},
        CountedCase{"english_two", "%u {error|errors}", "2", "2 errors"},
        CountedCase{"english_none", "%u {error|errors}", "0", "0 errors"},
        CountedCase{"russian_one", "%u {ошибка|ошибки|ошибок}", "1", "1 ошибка"},
        CountedCase{"russian_two", "%u {ошибка|ошибки|ошибок}", "2", "2 ошибки"},
        CountedCase{"russian_five", "%u {ошибка|ошибки|ошибок}", "5", "5 ошибок"},
        CountedCase{"russian_eleven", "%u {ошибка|ошибки|ошибок}", "11", "11 ошибок"},
        CountedCase{"russian_twenty_one", "%u {ошибка|ошибки|ошибок}", "21", "21 ошибка"},
        CountedCase{"russian_bytes", "стек будет %u {байт|байта|байт}", "4464",
                    "стек будет 4464 байта"},
        CountedCase{"form_before_the_number", "{остался|осталось|осталось} %u", "2", "осталось 2"},
        CountedCase{"negative_number", "%s {byte|bytes} long", "-1", "-1 byte long"},
        CountedCase{"text_is_no_number", "'%s': {byte|bytes}", "x", "'x': bytes"},
        CountedCase{"brace_without_forms", "{%u}", "1", "{1}"},
        CountedCase{"brace_left_open", "%u {a|b", "1", "1 {a|b"}),
    [](const ::testing::TestParamInfo<CountedCase>& info) { return info.param.name; });

TEST(CountedTextTest, EachFormFollowsTheNumberBeforeIt) {
  EXPECT_EQ(fillInCounted("%u {line|lines}, %u {byte|bytes}", {"1", "3"}), "1 line, 3 bytes");
  // The nearest value before the group decides: 1 gives "byte", though 12 comes first.
  EXPECT_EQ(fillInCounted("'%s' is %u {byte|bytes}", {"12", "1"}), "'12' is 1 byte");
}

// The number of forms in each "{...|...}" of a text, in order.
std::vector<std::size_t> formCounts(std::string_view text) {
  std::vector<std::size_t> counts;
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    const std::size_t end = text.find('}', at);
    // With no closing brace, end is npos and the length is huge; substr cuts it to the rest of the
    // text, and the test below drops the group.
    const std::string_view inside = text.substr(at + 1, end - at - 1);
    if (end != std::string_view::npos && inside.find('|') != std::string_view::npos) {
      // Bars separate the forms, so "{a|b|c}" has two bars and counts as 3.
      counts.push_back(static_cast<std::size_t>(std::count(inside.begin(), inside.end(), '|')) + 1);
    }
  }
  return counts;
}

// Every text of the three tables with forms gives two in English and three in Russian, for
// the same numbers in both.
template <typename Table>
void expectFormsOfBothLanguages(const Table& table, const char* name) {
  for (const auto& entry : table) {
    const std::vector<std::size_t> english = formCounts(entry.english);
    const std::vector<std::size_t> russian = formCounts(entry.russian);
    EXPECT_EQ(english.size(), russian.size()) << name << ": " << entry.english;
    for (const std::size_t count : english) {
      EXPECT_EQ(count, 2u) << name << ": " << entry.english;
    }
    for (const std::size_t count : russian) {
      EXPECT_EQ(count, 3u) << name << ": " << entry.russian;
    }
  }
}

TEST(CountedTextTest, TheTablesGiveEveryLanguageItsForms) {
  expectFormsOfBothLanguages(diagnostic_texts::table, "diagnostic_texts");
  expectFormsOfBothLanguages(check_texts::table, "check_texts");
  expectFormsOfBothLanguages(lsp_texts::table, "lsp_texts");
}

}  // namespace
}  // namespace kelm
