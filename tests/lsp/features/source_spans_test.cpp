/*
 * Checks how one line is cut into content, code label, statement, jump target and data name. A
 * table row holds a line and the five texts expected, and one parameterised test asks the five
 * span functions about it. Spans are offsets into the line, so they are turned back into text
 * before the comparison. A last test pins the lower-case, single-blank form that matchedName
 * gives.
 */
#include "lsp/features/source_spans.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace kelm::lsp {
namespace {

// The parts of a line, each as its text, or "-" for none.
struct SpansCase {
  const char* name;
  std::string line;
  std::string content;
  std::string codeLabel;
  std::string statement;
  std::string jumpTarget;
  std::string dataName;
};

void PrintTo(const SpansCase& row, std::ostream* out) {
  *out << row.name;
}

// No span and an empty span stay apart: none gives "-", while begin equal to end gives "", which
// is how the row for ":nop" tells its empty code label from a missing one.
std::string textOf(const std::string& line, std::optional<Span> span) {
  return span ? line.substr(span->begin, span->end - span->begin) : "-";
}

class SourceSpansTest : public testing::TestWithParam<SpansCase> {};

TEST_P(SourceSpansTest, FindsThePartsAsKelmReadsThem) {
  const SpansCase& row = GetParam();
  EXPECT_EQ(textOf(row.line, spans::content(row.line)), row.content);
  EXPECT_EQ(textOf(row.line, spans::codeLabel(row.line)), row.codeLabel);
  EXPECT_EQ(textOf(row.line, spans::statement(row.line)), row.statement);
  EXPECT_EQ(textOf(row.line, spans::jumpTarget(row.line)), row.jumpTarget);
  EXPECT_EQ(textOf(row.line, spans::dataName(row.line)), row.dataName);
}

// A line is asked for all its readings at once, whatever it is. For "x:y:nop" the code label stops
// at the first colon, giving "x", but the data name runs to the first blank and so is the whole
// "x:y:nop".
INSTANTIATE_TEST_SUITE_P(
    Lines, SourceSpansTest,
    testing::Values(
        SpansCase{"label_and_statement", "Start : MOV AX , IA ; set", "Start : MOV AX , IA",
                  "Start", "MOV AX , IA", "AX , IA", "Start"},
        SpansCase{"jump_with_tabs", "\tjne\t next\t", "jne\t next", "-", "jne\t next", "next",
                  "jne"},
        SpansCase{"label_with_a_blank", "a b:nop", "a b:nop", "a b", "nop", "-", "a"},
        SpansCase{"only_the_first_colon", "x:y:nop", "x:y:nop", "x", "y:nop", "-", "x:y:nop"},
        SpansCase{"colon_in_the_comment", "jmp back ; to: here", "jmp back", "-", "jmp back",
                  "back", "jmp"},
        SpansCase{"data_line", "vals  1 2 0ffh", "vals  1 2 0ffh", "-", "vals  1 2 0ffh",
                  "1 2 0ffh", "vals"},
        SpansCase{"cyrillic_name", "метка: nop", "метка: nop", "метка", "nop", "-", "метка:"},
        SpansCase{"comment_only", "  ; nothing", "", "-", "", "-", "-"},
        SpansCase{"empty_label", ":nop", ":nop", "", "nop", "-", ":nop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchedNameTest, LowersAsciiAndCollapsesBlanks) {
  EXPECT_EQ(matchedName("Start"), "start");
  EXPECT_EQ(matchedName(" a \t B "), "a b");
  // Only A to Z are lowered; Cyrillic keeps its case, in code page 866.
  EXPECT_EQ(matchedName("\x8c\xa5\xe2"), "\x8c\xa5\xe2");
}

}  // namespace
}  // namespace kelm::lsp
