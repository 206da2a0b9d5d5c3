#include "assembly/source_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "source/source_reader.h"

namespace kelm {
namespace {

using namespace std::string_literals;

// The text of every line is the one kelm's reader and normaliseLine() give.
void expectReadAsKelmReadsIt(const std::string& source) {
  const SourceLines lines = sourceLinesOf(source);
  AsmSourceReader reader(source);
  std::string buffer;
  for (const SourceLine& line : lines.lines) {
    reader.readNormalised(buffer);
    EXPECT_EQ(line.text, buffer) << "line " << line.number;
    EXPECT_EQ(line.text.size(), line.columns.size());
  }
  EXPECT_TRUE(reader.atEnd());
}

TEST(SourceLinesTest, TextsAsKelmReadsThem) {
  for (const std::string& source : {
           std::string("; demo\r\n!STACKSEG\t200h\r\n!dataseg\n  vals  1 2 0ffh\n"),
           std::string("!codeseg\nStart :\tMOV AX , IA ; set\nA : B : C\nmov a , b , c\nret "),
           std::string("\t\t\n;only\n\xFF\xFFx\xFF\nlast\xFF"),
           "a\0b c\nd\x1A\ne"s,
           "!codeseg\nret \0x"s,
           "x;a\0b\nret ;\0"s,
           std::string(""),
       }) {
    SCOPED_TRACE(source);
    expectReadAsKelmReadsIt(source);
  }
}

TEST(SourceLinesTest, ColumnsOfTheNormalisedText) {
  const SourceLines lines = sourceLinesOf("!codeseg\n\tStart :  MOV AX , IA\r\n");
  const SourceLine& line = lines.lines[1];
  ASSERT_EQ(line.text, "start:mov ax,ia");
  EXPECT_EQ(line.rangeOf(0, 5), (ColumnRange{1, 6}));      // Start
  EXPECT_EQ(line.rangeOf(6, 9), (ColumnRange{10, 13}));    // MOV
  EXPECT_EQ(line.rangeOf(13, 15), (ColumnRange{19, 21}));  // IA
}

// Every range a diagnostic takes from a line holds a character of it, worked out by hand.
struct RangeCase {
  const char* name;
  std::string line;  // the line's bytes, without its line feed
  std::size_t begin;
  std::size_t end;  // of the line's text
  std::optional<ColumnRange> columns;
};

void PrintTo(const RangeCase& row, std::ostream* out) {
  *out << row.name;
}

class SourceLineRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SourceLineRangeTest, HoldsACharacterOfTheLine) {
  const std::string source = GetParam().line + "\n";  // the lines view its bytes
  const SourceLines lines = sourceLinesOf(source);
  EXPECT_EQ(lines.lines.front().rangeOf(GetParam().begin, GetParam().end), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SourceLineRangeTest,
    ::testing::Values(
        RangeCase{"Word", " x  mov ;c", 2, 5, ColumnRange{4, 7}},
        // "x ", its 0xFF taken for the end-of-file mark: what stands behind the blank is the
        // 0xFF.
        RangeCase{"EmptyBehindTheText", "x \xFF", 2, 2, ColumnRange{2, 3}},
        RangeCase{"EmptyBehindTheTextBeforeAComment", "x ;c", 1, 1, ColumnRange{1, 2}},
        RangeCase{"EmptyAtTheLineEndIsItsLastCharacter", "ab", 2, 2, ColumnRange{1, 2}},
        RangeCase{"CarriageReturnIsNoCharacter", "ab\r", 2, 2, ColumnRange{1, 2}},
        RangeCase{"EmptyTextIsTheWholeLine", "  ; c\r", 0, 0, ColumnRange{0, 5}},
        RangeCase{"EmptyLineHasNone", "", 0, 0, std::nullopt},
        RangeCase{"CarriageReturnAloneHasNone", "\r", 0, 0, std::nullopt}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// Well-formed UTF-8 at the ends of each length, and the forms that are not: overlong forms,
// surrogates, codes past U+10FFFF, cut and lone bytes. Each byte of a form that is not is
// replaced alone.
struct Utf8Case {
  const char* name;
  std::string bytes;
  bool wellFormed;
};

void PrintTo(const Utf8Case& row, std::ostream* out) {
  *out << row.name;
}

class Utf8FormTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8FormTest, WellFormedOrEachByteReplaced) {
  const Utf8Case& row = GetParam();
  const std::string text = "a" + row.bytes + "z";
  EXPECT_EQ(isUtf8(text), row.wellFormed);
  std::string replaced = "a";
  for (std::size_t i = 0; i < row.bytes.size(); ++i) {
    replaced += "\xEF\xBF\xBD";
  }
  EXPECT_EQ(withReplacedBytes(text), row.wellFormed ? text : replaced + "z");
  EXPECT_EQ(isUtf8(row.bytes), row.wellFormed);  // at the very end of the text too
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Utf8FormTest,
    ::testing::Values(Utf8Case{"LastOfOneByte", "\x7F", true},
                      Utf8Case{"FirstOfTwoBytes", "\xC2\x80", true},
                      Utf8Case{"LastOfTwoBytes", "\xDF\xBF", true},
                      Utf8Case{"OverlongTwoBytesC0", "\xC0\x80", false},
                      Utf8Case{"OverlongTwoBytesC1", "\xC1\xBF", false},
                      Utf8Case{"FirstOfThreeBytes", "\xE0\xA0\x80", true},
                      Utf8Case{"OverlongThreeBytes", "\xE0\x9F\xBF", false},
                      Utf8Case{"LastBeforeTheSurrogates", "\xED\x9F\xBF", true},
                      Utf8Case{"FirstSurrogate", "\xED\xA0\x80", false},
                      Utf8Case{"LastSurrogate", "\xED\xBF\xBF", false},
                      Utf8Case{"FirstAfterTheSurrogates", "\xEE\x80\x80", true},
                      Utf8Case{"LastOfThreeBytes", "\xEF\xBF\xBF", true},
                      Utf8Case{"FirstOfFourBytes", "\xF0\x90\x80\x80", true},
                      Utf8Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false},
                      Utf8Case{"LastCode", "\xF4\x8F\xBF\xBF", true},
                      Utf8Case{"PastTheLastCode", "\xF4\x90\x80\x80", false},
                      Utf8Case{"LeadByteF5", "\xF5\x80\x80\x80", false},
                      Utf8Case{"LoneContinuation", "\x80", false},
                      Utf8Case{"ByteFF", "\xFF", false}, Utf8Case{"CutTwoBytes", "\xD0", false},
                      Utf8Case{"CutThreeBytes", "\xE2\x82", false},
                      Utf8Case{"CutFourBytes", "\xF0\x9F\x98", false}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

TEST(SourceLinesTest, PartsAsThePassesWalkThem) {
  using Part = SourceLine::Part;
  const SourceLines lines =
      sourceLinesOf("!stackseg 10\n!dataseg\nx 1\n!codeseg\nnop\n!dataseg\n!endseg\nfrob\n");
  std::vector<Part> parts;
  for (const SourceLine& line : lines.lines) {
    parts.push_back(line.part);
  }
  EXPECT_EQ(parts, (std::vector<Part>{Part::topLevel, Part::topLevel, Part::data, Part::topLevel,
                                      Part::code, Part::topLevel, Part::topLevel, Part::unread,
                                      Part::unread}));
  // The last line without a line end ends a section and is read at the top level.
  const SourceLines open = sourceLinesOf("!codeseg\nnop\nret");
  EXPECT_EQ(open.lines[2].part, Part::topLevel);
}

}  // namespace
}  // namespace kelm
