/*
 * Assembles small faulty sources in memory and checks the errors that come back: their lines,
 * columns and messages, and the notes that hint at a remedy. errorsIn is the path from source text
 * to errors, shared by the two tables and the single tests. The first table wants exactly one note
 * or none under the first error of a source; the second looks for a given note among possibly
 * several, in both languages. Lines count from 1, while columns are half-open ranges of bytes that
 * count from 0. The last test checks the edit distance by itself, without assembling.
 */
#include "diagnostics/error_diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelm {
namespace {

// Runs the source through assemble with details switched on and hands the result to errorsOf
// together with the same source text, so lines and columns refer to the very string the test
// wrote. English is the default because the first table gives its expected notes in English only.
std::vector<SourceDiagnostic> errorsIn(const std::string& source,
                                       Language language = Language::english) {
  AssemblyRequest request;
  request.source = source;
  request.details = true;
  return errorsOf(assemble(request), source, language);
}

// One row of the first table: a source, the line of its first error and the note wanted under it.
// An empty note means that the error must carry no note at all; noteLine is not compared then,
// which is why such rows leave it at 0.
struct HintCase {
  const char* name;
  std::string source;
  std::uint64_t line;          // of the error
  std::string note;            // the one note expected, or none
  std::uint64_t noteLine = 0;  // where it points
};

// googletest finds this overload through the argument's namespace when it prints a parameter, so a
// failure shows the row's name instead of the raw bytes of the struct. It has to stay in the
// namespace of HintCase to be found.
void PrintTo(const HintCase& c, std::ostream* out) {
  *out << c.name;
}

class HintsTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintsTest, NoteUnderTheError) {
  const HintCase& c = GetParam();
  const auto errors = errorsIn(c.source);
  // Stops the test when nothing was reported, since errors[0] is read next. Just the first error
  // is examined, so a row says nothing about further errors of its source.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].line, c.line);
  // Rows without a note guard against hints that are too eager: '12z' is a bad number, but it
  // resembles neither the hexadecimal nor another known form, so no advice is wanted.
  if (c.note.empty()) {
    EXPECT_TRUE(errors[0].notes.empty());
    return;
  }
  // Exactly one note is wanted, so a second hint under the same error fails the row even when the
  // first is right. The check is fatal because notes[0] is read below.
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
                 "statements belong in a code section: is '!codeseg' missing before this line?", 1},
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
                 "statements belong in a code section: is '!codeseg' missing before this line?", 1},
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
  // The target 'af' is one replacement away from ab, ac, ad and ae alike, so four equally near
  // labels compete for three notes. The jump is the single error of the source.
  const auto errors = errorsIn("!codeseg\nab: nop\n  ac: nop\nad: nop\nae: nop\njmp af\n");
  ASSERT_EQ(errors.size(), 1u);
  ASSERT_EQ(errors[0].notes.size(), 3u);
  // The second note belongs to 'ac', the one label that is indented: its columns 2 to 4 cover the
  // name without the blanks before it or the colon behind it. With a label at the start of its
  // line, a range that wrongly began at 0 would go unnoticed.
  EXPECT_EQ(errors[0].notes[1].line, 3u);
  EXPECT_EQ(errors[0].notes[1].columns, (ColumnRange{2, 4}));
}

// Hints are looked for on the first 200 errors of a kind, and on no more.
TEST(HintsTest, TwoHundredErrorsOfAKindHaveHints) {
  // Each text repeats one fault 201 times, one more than the limit. 'rte' is an unknown statement
  // close to 'ret', and 'jmp strat' names a missing label close to 'start', so each of the two
  // would earn a hint if there were no limit.
  std::string commands = "!codeseg\n";
  std::string jumps = "!codeseg\nstart: nop\n";
  for (int i = 0; i < 201; ++i) {
    commands += "rte\n";
    jumps += "jmp strat\n";
  }
  for (const std::string& source : {commands, jumps}) {
    const auto errors = errorsIn(source);
    // The limit holds for the hints and not for the errors: all 201 must still be reported.
    ASSERT_EQ(errors.size(), 201u);
    // Index 199 is the 200th error and the last to get a note; index 200 is the 201st and gets
    // none. Checking both neighbours pins the limit exactly.
    EXPECT_EQ(errors[199].notes.size(), 1u);
    EXPECT_TRUE(errors[200].notes.empty());
  }
  // The two kinds are counted apart.
  const auto both = errorsIn(commands + "jmp strat\nstart: nop\n");
  // The last error is the jump, behind 201 bad statements that have used up the hints of their own
  // kind. Its note also shows that a label defined after the jump is offered, since 'start' stands
  // on the line below it here.
  EXPECT_EQ(both.back().notes.size(), 1u);
}

// The note of a byte-order mark points at its three bytes.
TEST(HintsTest, ByteOrderMarkNoteHoldsItsBytes) {
  // The mark spoils two different things: before '!codeseg' it keeps the directive from being
  // recognized outside the sections, and before 'nop' it spoils a statement inside one. Both must
  // end in a single error whose note has the same range.
  for (const std::string source : {"\xEF\xBB\xBF!codeseg\n", "!codeseg\n\xEF\xBB\xBFnop\n"}) {
    const auto errors = errorsIn(source);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(errors[0].notes.size(), 1u);
    EXPECT_EQ(errors[0].notes[0].columns, (ColumnRange{0, 3}));
  }
}

// A first program's mistakes: each error with the note that says what is wrong and what to
// write instead, in both languages, at its place.
struct MistakeCase {
  const char* name;
  std::string source;
  std::uint64_t line;      // of the error
  std::uint64_t noteLine;  // of the note
  ColumnRange columns;     // of the note
  // Both texts are compared in full, with the values from the source already filled in, so a
  // changed wording has to be changed here in both languages.
  std::string english;
  std::string russian;
};

void PrintTo(const MistakeCase& c, std::ostream* out) {
  *out << c.name;
}

class MistakesTest : public ::testing::TestWithParam<MistakeCase> {};

// Assembles the source once for each language and expects the same error line, note line and
// columns both times; just the text may differ. The error is found by its line and the note by its
// whole message, so other errors in the source, or further notes under the same error, do not fail
// a row.
TEST_P(MistakesTest, NoteInBothLanguages) {
  const MistakeCase& c = GetParam();
  for (const Language language : {Language::english, Language::russian}) {
    const std::string& expected = language == Language::english ? c.english : c.russian;
    const auto errors = errorsIn(c.source, language);
    const auto error = std::find_if(errors.begin(), errors.end(),
                                    [&](const SourceDiagnostic& e) { return e.line == c.line; });
    // Both searches give the end iterator when they find nothing, and the results are dereferenced
    // afterwards, so these checks have to be fatal.
    ASSERT_NE(error, errors.end());
    const auto note = std::find_if(error->notes.begin(), error->notes.end(),
                                   [&](const RelatedNote& n) { return n.message == expected; });
    // When the wanted text is missing, the error's first note is printed to show what was said in
    // its place. The empty list is asked about first, because notes[0] does not exist then.
    ASSERT_NE(note, error->notes.end())
        << (error->notes.empty() ? "no note" : error->notes[0].message);
    EXPECT_EQ(note->line, c.noteLine);
    EXPECT_EQ(note->columns, c.columns);
  }
}

// In text_before_stackseg the size is read from index 10 on, 'ckseg 100h'; the h makes it
// hexadecimal and just the leading c is a digit, hence 12 bytes. A range is as wide as the
// character's bytes: a no-break space takes two in UTF-8, columns 3 to 5, but one in code page
// 866, columns 3 to 4. The literals are split behind such bytes because a hexadecimal escape runs
// on as long as hexadecimal digits follow: the a of 'ax' would otherwise become part of it.
INSTANTIATE_TEST_SUITE_P(
    FirstPrograms, MistakesTest,
    ::testing::Values(
        MistakeCase{
            "stackseg_in_the_code", "!codeseg\n!stackseg 100h\n", 2, 2, ColumnRange{0, 14},
            "'!stackseg' is a directive only before the first section; inside a section it is "
            "read as one of the section's lines: move this line above the first '!dataseg' or "
            "'!codeseg'",
            "«!stackseg» действует как директива только до первой секции, а внутри секции "
            "такая строка читается как обычная строка секции: перенесите её выше первой "
            "директивы «!dataseg» или «!codeseg»"},
        MistakeCase{
            "stackseg_in_the_data", "!dataseg\n!stackseg 12x\n", 2, 2, ColumnRange{0, 13},
            "'!stackseg' is a directive only before the first section; inside a section it is "
            "read as one of the section's lines: move this line above the first '!dataseg' or "
            "'!codeseg'",
            "«!stackseg» действует как директива только до первой секции, а внутри секции "
            "такая строка читается как обычная строка секции: перенесите её выше первой "
            "директивы «!dataseg» или «!codeseg»"},
        MistakeCase{"codeseg_in_the_code", "!codeseg\nnop\n  !codeseg\n", 3, 3, ColumnRange{2, 10},
                    "this section is open already, so '!codeseg' here opens nothing and is "
                    "read as one of its lines: delete this line",
                    "эта секция уже открыта, поэтому «!codeseg» здесь ничего не открывает и "
                    "читается как её обычная строка: удалите эту строку"},
        MistakeCase{"dataseg_in_the_data", "!dataseg\nx 1\n!dataseg\n", 3, 3, ColumnRange{0, 8},
                    "this section is open already, so '!dataseg' here opens nothing and is "
                    "read as one of its lines: delete this line",
                    "эта секция уже открыта, поэтому «!dataseg» здесь ничего не открывает и "
                    "читается как её обычная строка: удалите эту строку"},
        MistakeCase{"endseg_with_text_in_the_code", "!codeseg\n!endseg ret\n", 2, 2,
                    ColumnRange{8, 11},
                    "'!endseg' must stand alone on its line: with text after it the line is no "
                    "directive; move the text to a line of its own or delete it",
                    "директива «!endseg» должна стоять в строке одна: с текстом после неё "
                    "строка уже не директива; перенесите этот текст на отдельную строку или "
                    "удалите его"},
        MistakeCase{"endseg_with_text_in_the_data", "!dataseg\n!endseg x\n", 2, 2,
                    ColumnRange{8, 9},
                    "'!endseg' must stand alone on its line: with text after it the line is no "
                    "directive; move the text to a line of its own or delete it",
                    "директива «!endseg» должна стоять в строке одна: с текстом после неё "
                    "строка уже не директива; перенесите этот текст на отдельную строку или "
                    "удалите его"},
        MistakeCase{"dataseg_with_text_at_the_top", "!dataseg  x\n", 1, 1, ColumnRange{10, 11},
                    "'!dataseg' must stand alone on its line: with text after it the line is no "
                    "directive; move the text to a line of its own or delete it",
                    "директива «!dataseg» должна стоять в строке одна: с текстом после неё "
                    "строка уже не директива; перенесите этот текст на отдельную строку или "
                    "удалите его"},
        MistakeCase{"the_lines_after_it", "!codeseg x\nnop\n", 2, 1, ColumnRange{0, 8},
                    "the '!codeseg' of line 1 opens no section, since it does not stand alone "
                    "on its line: this line lies outside the sections",
                    "директива «!codeseg» в строке 1 не открывает секцию: она стоит в строке "
                    "не одна, и эта строка оказалась вне секций"},
        MistakeCase{"after_a_byte_order_mark", "\xEF\xBB\xBF!codeseg\nstart: nop\n", 2, 1,
                    ColumnRange{3, 11},
                    "the '!codeseg' of line 1 opens no section, for the byte-order mark before "
                    "it: this line lies outside the sections; save the file without the mark",
                    "директива «!codeseg» в строке 1 не открывает секцию из-за метки порядка "
                    "байтов перед ней, поэтому эта строка оказалась вне секций: сохраните файл "
                    "без метки"},
        MistakeCase{"number_as_operand", "!codeseg\nmov al,5\n", 2, 2, ColumnRange{7, 8},
                    "'5' cannot be an operand: the processor has no immediate operands, and the "
                    "statements of the table name registers only. Numbers are written in a "
                    "data section; a value is read from memory with 'mov ax,[bx]', "
                    "'mov bx,[ax]', 'mov fx,[ax]' or 'mov fx,[bx]', or copied from another "
                    "register, as 'mov ax,ia' does",
                    "«5» не может быть операндом: у процессора нет непосредственных операндов, "
                    "и команды таблицы называют только регистры. Числа записываются в секции "
                    "данных; значение читается из памяти командами «mov ax,[bx]», "
                    "«mov bx,[ax]», «mov fx,[ax]» или «mov fx,[bx]» либо копируется из другого "
                    "регистра, как в «mov ax,ia»"},
        MistakeCase{"data_label_as_operand", "!dataseg\nfive 5\n!codeseg\nmov five,ax\n", 4, 4,
                    ColumnRange{4, 8},
                    "'five' cannot be an operand: the processor has no immediate operands, and "
                    "the statements of the table name registers only. Numbers are written in a "
                    "data section; a value is read from memory with 'mov ax,[bx]', "
                    "'mov bx,[ax]', 'mov fx,[ax]' or 'mov fx,[bx]', or copied from another "
                    "register, as 'mov ax,ia' does",
                    "«five» не может быть операндом: у процессора нет непосредственных "
                    "операндов, и команды таблицы называют только регистры. Числа записываются "
                    "в секции данных; значение читается из памяти командами «mov ax,[bx]», "
                    "«mov bx,[ax]», «mov fx,[ax]» или «mov fx,[bx]» либо копируется из другого "
                    "регистра, как в «mov ax,ia»"},
        MistakeCase{"call_of_a_label", "!codeseg\nstart: nop\ncall start\n", 3, 3,
                    ColumnRange{5, 10},
                    "the table's only call is 'call ia', which names no label: 'call start' is "
                    "no statement; a label is reached with a jump, as 'jmp start'",
                    "единственный вызов в таблице — «call ia», и метки он не называет: "
                    "«call start» — не команда; к метке ведёт переход, например «jmp start»"},
        MistakeCase{"binary_with_b", "!dataseg\nx 1 101b\n", 2, 2, ColumnRange{4, 8},
                    "a binary number is written with the letter n behind it: 101n",
                    "двоичное число пишется с буквой n в конце: 101n"},
        MistakeCase{"binary_with_0b", "!dataseg\nx ?0b101\n", 2, 2, ColumnRange{2, 8},
                    "a binary number is written with the letter n behind it: 101n",
                    "двоичное число пишется с буквой n в конце: 101n"},
        MistakeCase{"binary_stack_size", "!stackseg -0b11\n", 1, 1, ColumnRange{10, 15},
                    "a binary number is written with the letter n behind it: -11n",
                    "двоичное число пишется с буквой n в конце: -11n"},
        MistakeCase{"text_before_stackseg", "stack !stackseg 100h\n", 1, 1, ColumnRange{0, 6},
                    "'!stackseg' must begin its line: the size is read from the 11th character "
                    "of the line on, here 'ckseg 100h', so the stack is 12 bytes; delete the "
                    "text before '!stackseg'",
                    "директива «!stackseg» должна стоять в начале строки: размер читается с "
                    "11-го символа строки, здесь это «ckseg 100h», и стек будет 12 байт; "
                    "удалите текст перед «!stackseg»"},
        MistakeCase{"text_before_stackseg_one_byte", "123456789 1!stackseg\n", 1, 1,
                    ColumnRange{0, 11},
                    "'!stackseg' must begin its line: the size is read from the 11th character "
                    "of the line on, here '1!stackseg', so the stack is 1 byte; delete the text "
                    "before '!stackseg'",
                    "директива «!stackseg» должна стоять в начале строки: размер читается с "
                    "11-го символа строки, здесь это «1!stackseg», и стек будет 1 байт; "
                    "удалите текст перед «!stackseg»"},
        MistakeCase{"no_break_space",
                    "!codeseg\nmov\xC2\xA0"
                    "ax,bx\n",
                    2, 2, ColumnRange{3, 5},
                    "this character is U+00A0 NO-BREAK SPACE, which looks like a blank but is "
                    "none: type an ordinary blank in its place",
                    "здесь стоит символ U+00A0 NO-BREAK SPACE: он похож на пробел, но пробелом "
                    "не является; наберите на его месте обычный пробел"},
        MistakeCase{"no_break_space_of_code_page_866",
                    "!codeseg\nmov\xFF"
                    "ax,bx\n",
                    2, 2, ColumnRange{3, 4},
                    "this character is U+00A0 NO-BREAK SPACE, which looks like a blank but is "
                    "none: type an ordinary blank in its place",
                    "здесь стоит символ U+00A0 NO-BREAK SPACE: он похож на пробел, но пробелом "
                    "не является; наберите на его месте обычный пробел"},
        MistakeCase{"thin_space_in_data",
                    "!dataseg\nx 1\xE2\x80\x89"
                    "2\n",
                    2, 2, ColumnRange{3, 6},
                    "this character is U+2009 THIN SPACE, which looks like a blank but is "
                    "none: type an ordinary blank in its place",
                    "здесь стоит символ U+2009 THIN SPACE: он похож на пробел, но пробелом не "
                    "является; наберите на его месте обычный пробел"},
        MistakeCase{"name_alone_in_the_data", "!dataseg\nbuffer \n", 2, 2, ColumnRange{0, 6},
                    "'buffer' alone defines nothing: a data line gives a name and at least one "
                    "item after it, such as 'buffer 0' (one byte) or 'buffer ?10' (ten bytes "
                    "reserved)",
                    "одно имя «buffer» ничего не определяет: в строке данных за именем должен "
                    "идти хотя бы один элемент, например «buffer 0» (один байт) или "
                    "«buffer ?10» (резерв из десяти байтов)"},
        MistakeCase{"statement_outside_the_code", "nop\n!codeseg\n", 1, 1, ColumnRange{0, 3},
                    "statements belong in a code section: is '!codeseg' missing before this "
                    "line?",
                    "команды пишутся в секции кода: не пропущена ли перед этой строкой "
                    "директива «!codeseg»?"}),
    [](const ::testing::TestParamInfo<MistakeCase>& info) { return info.param.name; });

TEST(HintsTest, ALookalikeInACommentIsNoFault) {
  // 'frob' is the fault, and the no-break space stands behind the semicolon on the same line,
  // where it harms nothing. Other notes are allowed, but none may blame that character. The
  // literal is split because the b would otherwise continue the escape before it.
  const auto errors = errorsIn(
      "!codeseg\nfrob ; a\xC2\xA0"
      "b\n");
  ASSERT_EQ(errors.size(), 1u);
  for (const RelatedNote& note : errors[0].notes) {
    EXPECT_EQ(note.message.find("NO-BREAK"), std::string::npos);
  }
}

TEST(HintsTest, TheLatestDirectiveThatOpenedNoSectionIsNamed) {
  const auto errors = errorsIn("!codeseg x\n!dataseg y\nnop\n");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[2].line, 3u);
  ASSERT_EQ(errors[2].notes.size(), 1u);
  EXPECT_EQ(errors[2].notes[0].line, 2u);
  // Just the directive and its line number are searched for, as the full wording is already
  // compared in the table above.
  EXPECT_NE(errors[2].notes[0].message.find("'!dataseg' of line 2"), std::string::npos);
  // Behind a section that opened, the lines of the top level are the directives themselves.
  for (const SourceDiagnostic& error : errorsIn("!codeseg x\n!codeseg\nnop\n!endseg\n")) {
    EXPECT_EQ(error.line, 1u);
  }
}

TEST(HintsTest, ErrorsCarryMessageMeaningAndColumns) {
  // The columns must pick out the faulty part of a line and not the whole of it. In 'x:  frob' the
  // label and two blanks are skipped, which gives 4 to 8; in 'jmp  nowhere' the jump itself is
  // fine, so the range covers the target alone, 5 to 12.
  const auto errors = errorsIn("!codeseg\nx:  frob\njmp  nowhere\n", Language::russian);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message, "Неверная команда");
  EXPECT_EQ(errors[0].meaning, "такой команды нет в таблице");
  EXPECT_EQ(errors[0].columns, (ColumnRange{4, 8}));
  EXPECT_EQ(errors[1].message, "Метка отсутсвует");
  EXPECT_EQ(errors[1].columns, (ColumnRange{5, 12}));
}

TEST(HintsTest, ColumnsOfABadNumber) {
  // Two places where numbers are read, the stack size and the data items. The range 10 to 13 is
  // '12x' behind the directive and its blank. On the data line '1' and '?2' are good, and 'zz'
  // begins at 8 because of the double blank before it; the good 4 behind it adds no error.
  const auto errors = errorsIn("!stackseg 12x\n!dataseg\nx 1 ?2  zz 4\n");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].columns, (ColumnRange{10, 13}));
  EXPECT_EQ(errors[1].columns, (ColumnRange{8, 10}));
}

// The third argument is a limit. A distance up to the limit is given exactly; one beyond it comes
// back as the limit plus one, which means no more than that the texts are too far apart.
TEST(HintsTest, EditDistance) {
  EXPECT_EQ(editDistance("start", "start", 2), 0u);
  EXPECT_EQ(editDistance("strat", "start", 2), 1u);  // neighbours swapped
  EXPECT_EQ(editDistance("star", "start", 2), 1u);
  // The letters a and f change places but are not neighbours, so this counts as two replacements
  // and not as one swap.
  EXPECT_EQ(editDistance("ax,fx", "fx,ax", 3), 2u);
  EXPECT_EQ(editDistance("abc", "xyz", 3), 3u);
  EXPECT_EQ(editDistance("abc", "xyz", 1), 2u);  // past the limit
  // Four insertions would be needed, but with a limit of 2 the answer stops at 3. An empty text is
  // valid input.
  EXPECT_EQ(editDistance("", "abcd", 2), 3u);
}

}  // namespace
}  // namespace kelm
