#include "diagnostics/error_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelm {
namespace {

std::vector<SourceDiagnostic> errorsIn(const std::string& source,
                                       Language language = Language::english) {
  AssemblyRequest request;
  request.source = source;
  request.details = true;
  return errorsOf(assemble(request), source, language);
}

struct HintCase {
  const char* name;
  std::string source;
  std::uint64_t line;          // of the error
  std::string note;            // the one note expected, or none
  std::uint64_t noteLine = 0;  // where it points
};

void PrintTo(const HintCase& c, std::ostream* out) {
  *out << c.name;
}

class HintsTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintsTest, NoteUnderTheError) {
  const HintCase& c = GetParam();
  const auto errors = errorsIn(c.source);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].line, c.line);
  if (c.note.empty()) {
    EXPECT_TRUE(errors[0].notes.empty());
    return;
  }
  ASSERT_EQ(errors[0].notes.size(), 1u);
  EXPECT_EQ(errors[0].notes[0].message, c.note);
  EXPECT_EQ(errors[0].notes[0].line, c.noteLine);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, HintsTest,
    ::testing::Values(
        HintCase{"operands_swapped", "!codeseg\nadd ax,fx\n", 2,
                 "the table has: 'add fx,ax', 'add fx,bx'", 2},
        HintCase{"mnemonic_misspelt", "!codeseg\nrte\n", 2, "the table has: 'ret'", 2},
        HintCase{"jump_without_its_label", "!codeseg\nloop: jne\n", 2,
                 "a jump names the label it goes to: 'jne LABEL'", 2},
        HintCase{"statement_before_the_code_section", "start: mov ax,ia\n!codeseg\n", 1,
                 "a statement stands in a code section: is '!codeseg' missing before it?", 1},
        HintCase{"commas_between_items", "!dataseg\nx 1,2,3\n", 2,
                 "data items are separated by blanks, not by commas", 2},
        HintCase{"c_style_hexadecimal", "!dataseg\nx 1 0x1f\n", 2,
                 "a hexadecimal number is written with the letter h behind it: 1fh", 2},
        HintCase{"c_style_hexadecimal_letter_first", "!stackseg 0xff\n", 1,
                 "a hexadecimal number is written with the letter h behind it: 0ffh", 1},
        HintCase{"other_bad_number", "!dataseg\nx 12z\n", 2, ""},
        HintCase{"nothing_near", "!codeseg\nfrobnicate everything\n", 2, ""},
        HintCase{"no_final_line_end", "!codeseg\nnop\nret", 3,
                 "the file's last line has no line end, so kelm reads it outside the sections: "
                 "end it with a line end",
                 3},
        HintCase{"byte_order_mark", "\xEF\xBB\xBF!codeseg\n", 1,
                 "the line begins with a byte-order mark (the bytes EF BB BF), which kelm reads "
                 "as text: save the file without it",
                 1},
        HintCase{"byte_order_mark_in_the_code", "!codeseg\n\xEF\xBB\xBFnop\n", 2,
                 "the line begins with a byte-order mark (the bytes EF BB BF), which kelm reads "
                 "as text: save the file without it",
                 2},
        HintCase{"ctrl_z_behind_the_line", "!codeseg\nnop\nret\x1A\n!endseg\n", 3,
                 "a Ctrl-Z behind this line ends the file, so this line is the last one and has "
                 "no line end",
                 3},
        HintCase{"other_top_level_line", "frob\n!codeseg\n", 1, ""},
        HintCase{"label_misspelt", "!codeseg\nstart: nop\njmp strat\n", 3, "did you mean 'start'?",
                 2},
        HintCase{"label_far_from_any", "!codeseg\nstart: nop\njmp elsewhere\n", 3, ""},
        // The limits: a short statement two edits from its neighbour, a label of six
        // characters two edits away, one of five only one, one of two one.
        HintCase{"short_statement_two_edits_away", "!codeseg\nrtx\n", 2, "the table has: 'ret'", 2},
        HintCase{"jump_before_the_code_section", "jmp start\n!codeseg\nstart: nop\n", 1,
                 "a statement stands in a code section: is '!codeseg' missing before it?", 1},
        HintCase{"label_of_six_two_edits_away", "!codeseg\nabcdxy: nop\njmp abcdef\n", 3,
                 "did you mean 'abcdxy'?", 2},
        HintCase{"label_of_five_two_edits_away", "!codeseg\nabcxy: nop\njmp abcde\n", 3, ""},
        HintCase{"label_of_two_one_edit_away", "!codeseg\nab: nop\njmp ac\n", 3,
                 "did you mean 'ab'?", 2},
        HintCase{"data_label_misspelt", "!dataseg\nvalue 1\n!codeseg\njmp valeu\n", 4,
                 "did you mean 'value'?", 2}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return info.param.name; });

// At most three similar labels are named, each at its definition's name.
TEST(HintsTest, SimilarLabelsAtMostThree) {
  const auto errors = errorsIn("!codeseg\nab: nop\n  ac: nop\nad: nop\nae: nop\njmp af\n");
  ASSERT_EQ(errors.size(), 1u);
  ASSERT_EQ(errors[0].notes.size(), 3u);
  EXPECT_EQ(errors[0].notes[1].line, 3u);
  EXPECT_EQ(errors[0].notes[1].columns, (ColumnRange{2, 4}));
}

// Hints are looked for on the first 200 errors of a kind, and on no more.
TEST(HintsTest, TwoHundredErrorsOfAKindHaveHints) {
  std::string commands = "!codeseg\n";
  std::string jumps = "!codeseg\nstart: nop\n";
  for (int i = 0; i < 201; ++i) {
    commands += "rte\n";
    jumps += "jmp strat\n";
  }
  for (const std::string& source : {commands, jumps}) {
    const auto errors = errorsIn(source);
    ASSERT_EQ(errors.size(), 201u);
    EXPECT_EQ(errors[199].notes.size(), 1u);
    EXPECT_TRUE(errors[200].notes.empty());
  }
  // The two kinds are counted apart.
  const auto both = errorsIn(commands + "jmp strat\nstart: nop\n");
  EXPECT_EQ(both.back().notes.size(), 1u);
}

// The note of a byte-order mark points at its three bytes.
TEST(HintsTest, ByteOrderMarkNoteHoldsItsBytes) {
  for (const std::string source : {"\xEF\xBB\xBF!codeseg\n", "!codeseg\n\xEF\xBB\xBFnop\n"}) {
    const auto errors = errorsIn(source);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(errors[0].notes.size(), 1u);
    EXPECT_EQ(errors[0].notes[0].columns, (ColumnRange{0, 3}));
  }
}

TEST(HintsTest, ErrorsCarryMessageMeaningAndColumns) {
  const auto errors = errorsIn("!codeseg\nx:  frob\njmp  nowhere\n", Language::russian);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message, "Неверная команда");
  EXPECT_EQ(errors[0].meaning, "такой команды нет в таблице");
  EXPECT_EQ(errors[0].columns, (ColumnRange{4, 8}));
  EXPECT_EQ(errors[1].message, "Метка отсутсвует");
  EXPECT_EQ(errors[1].columns, (ColumnRange{5, 12}));
}

TEST(HintsTest, ColumnsOfABadNumber) {
  const auto errors = errorsIn("!stackseg 12x\n!dataseg\nx 1 ?2  zz 4\n");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].columns, (ColumnRange{10, 13}));
  EXPECT_EQ(errors[1].columns, (ColumnRange{8, 10}));
}

TEST(HintsTest, EditDistance) {
  EXPECT_EQ(editDistance("start", "start", 2), 0u);
  EXPECT_EQ(editDistance("strat", "start", 2), 1u);  // neighbours swapped
  EXPECT_EQ(editDistance("star", "start", 2), 1u);
  EXPECT_EQ(editDistance("ax,fx", "fx,ax", 3), 2u);
  EXPECT_EQ(editDistance("abc", "xyz", 3), 3u);
  EXPECT_EQ(editDistance("abc", "xyz", 1), 2u);  // past the limit
  EXPECT_EQ(editDistance("", "abcd", 2), 3u);
}

}  // namespace
}  // namespace kelm
