/*
 * Checks the text of an assembler listing byte for byte, from whole listings down to single rows.
 * A source string becomes an Assembly, its passes fill the state, and writeListing joins that
 * state with the source text from the reader. Most checks look only at the rows between header and
 * trailer, which bodyOf cuts out; the parameterized suites feed it small sources through
 * bodyOfSource. One test skips the passes and fills the state by hand, to reach addresses and
 * displacements that a short source would not give.
 */
#include "output/listing_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp866_text.h"
#include "output/output_buffer.h"
#include "support/assembly.h"
#include "support/outputs.h"

namespace kelm {
namespace {

using test::Assembly;

// Works on the assembly as it stands and does not run the passes: the caller does that first, or
// fills the state itself. The fixed default date keeps the header the same from run to run.
std::string listingOf(Assembly& assembly, const ListingDate& date = test::kListingDate) {
  return renderToString(OutputBuffer::Form::text, [&](OutputBuffer& out) {
    writeListing(assembly.state, assembly.reader, "prog.lst", date, out);
  });
}

// The lines of the listing between its six header lines and its four trailer lines.
std::vector<std::string> bodyOf(Assembly& assembly) {
  const std::vector<std::string> lines = test::linesOf(listingOf(assembly));
  EXPECT_GE(lines.size(), 10u);
  // The header is the title, the file name and the column heads, each followed by an empty line;
  // the trailer is the three segment sizes and an empty line. A change to either in the writer has
  // to change these counts too. An empty source still leaves one row between them.
  return {lines.begin() + 6, lines.end() - 4};
}

std::vector<std::string> bodyOfSource(const std::string& source) {
  Assembly assembly(source);
  return bodyOf(assembly.passes());
}

TEST(ListingWriterTest, WholeListing) {
  // The ten values of tab need a second row and put cnt at address a. The jumps go both ways, and
  // their displacements count from the end of the two-byte jump: je at 3 ends at 5 and reaches
  // done at 7 with 2, while jmp at 5 ends at 7 and reaches start with -7, shown as f9. The faulty
  // ld cx adds no code, so the code size stays 8.
  Assembly assembly(
      "!stackseg 80h\n"
      "!dataseg\n"
      "tab 1 2 3 4 5 6 7 8 9 0ah\n"
      "cnt 7\n"
      "!codeseg\n"
      "start: mov ax,ia\n"
      "nop\n"
      "je done\n"
      "jmp start\n"
      "done: ret\n"
      "ld cx\n"
      "!endseg\n");
  // Labels are listed without the blank that follows their colon in the source. Row 13 is the
  // empty line after the final line feed.
  constexpr Cp866Text expected{
      u8"Кросс-ассемблер версия 2.0\t\t7.3.1994 9:5:41\r\n"
      u8"\r\n"
      u8"Файл:prog.lst\r\n"
      u8"\r\n"
      u8"NСтр Адрес\tКод\t\t\t\tИсходный текст\r\n"
      u8"\r\n"
      u8"   1\t\t\t\t\t\t!stackseg 80h\r\n"
      u8"   2\t\t\t\t\t\t!dataseg\r\n"
      u8"   3    0\t 1  2  3  4  5  6  7  8 \ttab 1 2 3 4 5 6 7 8 9 0ah\r\n"
      u8"\t\t 9  a \r\n"
      u8"   4    a\t 7 \t\t\t\tcnt 7\r\n"
      u8"   5\t\t\t\t\t\t!codeseg\r\n"
      u8"   6    0\t45  3\t\t\t\tstart:mov ax,ia\r\n"
      u8"   7    2\t 0\t\t\t\tnop\r\n"
      u8"   8    3\tc1  2\t\t\t\tje done\r\n"
      u8"   9    5\tc0 f9\t\t\t\tjmp start\r\n"
      u8"  10    7\td9\t\t\t\tdone:ret\r\n"
      u8"  11 Ошибка : Неверная команда\t\t\tld cx\r\n"
      u8"  12\t\t\t\t\t\t!endseg\r\n"
      u8"  13\t\t\t\t\t\t\r\n"
      u8"Размер сегмента стека  : 128 байт\r\n"
      u8"Размер сегмента данных : 11 байт\r\n"
      u8"Размер сегмента кода   : 8 байт\r\n"
      u8"\r\n"};
  EXPECT_EQ(listingOf(assembly.passes()), expected.view());
}

// With no text at all there is still a row 1, and the stack size is 128 although no !stackseg set
// it.
TEST(ListingWriterTest, EmptySource) {
  Assembly assembly("");
  const std::string listing = listingOf(assembly.passes());
  constexpr Cp866Text trailer{
      u8"   1\t\t\t\t\t\t\r\n"
      u8"Размер сегмента стека  : 128 байт\r\n"
      u8"Размер сегмента данных : 0 байт\r\n"
      u8"Размер сегмента кода   : 0 байт\r\n"
      u8"\r\n"};
  EXPECT_TRUE(listing.ends_with(trailer.view()));
}

TEST(ListingWriterTest, DateAndTimeWithoutLeadingZeros) {
  Assembly assembly("");
  const std::string listing = listingOf(assembly.passes(), {5, 1, 2027, 8, 4, 9});
  // The title and its two tabs take 28 bytes, one for each Cyrillic letter, so the date starts at
  // offset 28. The 17 bytes taken are the 14 of date and time, the line end, and the first byte of
  // the empty line's end, which shows that nothing follows the seconds.
  EXPECT_EQ(listing.substr(28, 17), "5.1.2027 8:4:9\r\n\r");
}

// A source and the body of its listing, row by row.
struct BodyCase {
  // Becomes part of the GoogleTest test name, so it must be unique in its suite and hold only
  // letters and digits.
  const char* name;
  std::string source;
  std::vector<std::string> rows;
};

// GoogleTest finds this overload by the argument's namespace, so it has to stay in the same one as
// BodyCase.
void PrintTo(const BodyCase& testCase, std::ostream* out) {
  if (testCase.source.size() > 200) {
    *out << testCase.name;  // a long source would hide the difference
    return;
  }
  *out << ::testing::PrintToString(testCase.source);
}

class ListingBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(ListingBodyTest, ListsEveryLine) {
  EXPECT_EQ(bodyOfSource(GetParam().source), GetParam().rows);
}

// In an error row the message stands in place of address and code. Rows are compared byte for
// byte, so these texts must match the writer's exactly, tabs included.
constexpr Cp866Text kBadNumberRow{u8"   2 Ошибка : Число задано неверно\t\tx 1 2 zz"};
constexpr Cp866Text kMissingLabelRow{u8"   2 Ошибка : Метка отсутсвует\t\t\tjmp nowhere"};
// Stops before the source text, so that a case can append its own.
constexpr Cp866Text kBadCommandRow{u8"   4 Ошибка : Неверная команда\t\t\t"};
// Longer than the room a row of the listing is formatted in.
const std::string kLongName(5000, 'q');

// Sources ending in a line feed get one more, empty, numbered row; the first case has none. The
// value -1 is listed as ffffffff, and 12ch keeps its three digits. After the faulty x line, y is
// still at address 0, and in the long-text case the last nop is at 1, since the ld line between
// takes no address. The unknown word frob is no error once !endseg has passed.
INSTANTIATE_TEST_SUITE_P(
    Sources, ListingBodyTest,
    ::testing::Values(
        BodyCase{
            "LastLineWithoutLineEndIsTheLastListed",
            "!codeseg\nnop\n!endseg",
            {"   1\t\t\t\t\t\t!codeseg", "   2    0\t 0\t\t\t\tnop", "   3\t\t\t\t\t\t!endseg"}},
        BodyCase{"ByteFieldsAreSigned16BitWidened",
                 "!dataseg\nx 0 7fh 12ch -1\n",
                 {"   1\t\t\t\t\t\t!dataseg", "   2    0\t 0 7f 12c ffffffff \t\t\tx 0 7fh 12ch -1",
                  "   3\t\t\t\t\t\t"}},
        BodyCase{"ErrorLineHidesItsValuesFromTheDataAddresses",
                 "!dataseg\nx 1 2 zz\ny 3\n",
                 {"   1\t\t\t\t\t\t!dataseg", std::string(kBadNumberRow.view()),
                  "   3    0\t 3 \t\t\t\ty 3", "   4\t\t\t\t\t\t"}},
        BodyCase{"LabelAloneAndLinesAfterEndsegArePlain",
                 "!codeseg\nl:\n!endseg\nfrob\n",
                 {"   1\t\t\t\t\t\t!codeseg", "   2\t\t\t\t\t\tl:", "   3\t\t\t\t\t\t!endseg",
                  "   4\t\t\t\t\t\tfrob", "   5\t\t\t\t\t\t"}},
        BodyCase{
            "TextsLongerThanTheirRowsRoomAreWrittenWhole",
            "!codeseg\n" + kLongName + ": nop\n" + kLongName + ":\nld " + kLongName + "\nnop\n",
            {"   1\t\t\t\t\t\t!codeseg", "   2    0\t 0\t\t\t\t" + kLongName + ":nop",
             "   3\t\t\t\t\t\t" + kLongName + ":",
             std::string(kBadCommandRow.view()) + "ld " + kLongName, "   5    1\t 0\t\t\t\tnop",
             "   6\t\t\t\t\t\t"}},
        BodyCase{"UnresolvedJumpShowsItsError",
                 "!codeseg\njmp nowhere\n",
                 {"   1\t\t\t\t\t\t!codeseg", std::string(kMissingLabelRow.view()),
                  "   3\t\t\t\t\t\t"}}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

struct RowsCase {
  const char* name;
  // How many values the data line gets: the numbers 1 up to this one.
  int values;
  // TEXT stands for the source line, which the test builds and puts in. Only the first row carries
  // it; continuation rows hold values alone.
  std::vector<std::string> rows;
};

void PrintTo(const RowsCase& testCase, std::ostream* out) {
  *out << testCase.values << " values";
}

class DataRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(DataRowsTest, EightValuesARow) {
  std::string line = "x";
  for (int value = 1; value <= GetParam().values; ++value) {
    // Written in decimal but listed in hexadecimal, so the sixteenth value appears as 10.
    line += " " + std::to_string(value);
  }
  std::vector<std::string> body = bodyOfSource("!dataseg\n" + line + "\n");
  std::vector<std::string> expected = GetParam().rows;
  for (std::string& row : expected) {
    if (const auto at = row.find("TEXT"); at != std::string::npos) {
      row.replace(at, 4, line);
    }
  }
  // Leaves out the !dataseg row and the empty row after the last line feed.
  EXPECT_EQ(std::vector<std::string>(body.begin() + 1, body.end() - 1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, DataRowsTest,
    ::testing::Values(RowsCase{"One", 1, {"   2    0\t 1 \t\t\t\tTEXT"}},
                      RowsCase{"Two", 2, {"   2    0\t 1  2 \t\t\tTEXT"}},
                      RowsCase{"Eight", 8, {"   2    0\t 1  2  3  4  5  6  7  8 \tTEXT"}},
                      RowsCase{"Nine", 9, {"   2    0\t 1  2  3  4  5  6  7  8 \tTEXT", "\t\t 9 "}},
                      RowsCase{"Sixteen",
                               16,
                               {"   2    0\t 1  2  3  4  5  6  7  8 \tTEXT",
                                "\t\t 9  a  b  c  d  e  f 10 "}}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return info.param.name; });

// Line numbers past 2^32 are written whole, in every kind of line: the reader counts on
// from 2^32 + 2, so no source of four thousand million lines is needed.
TEST(ListingWriterTest, LineNumbersPastThirtyTwoBitsAreWrittenWhole) {
  Assembly assembly("!dataseg\nv 5\n!codeseg\nnop\nld cx\n", 4294967298u);
  constexpr Cp866Text error{u8"4294967303 Ошибка : Неверная команда\t\t\tld cx"};
  EXPECT_EQ(bodyOf(assembly.passes()), (std::vector<std::string>{
                                           "4294967299\t\t\t\t\t\t!dataseg",
                                           "4294967300    0\t 5 \t\t\t\tv 5",
                                           "4294967301\t\t\t\t\t\t!codeseg",
                                           "4294967302    0\t 0\t\t\t\tnop",
                                           std::string(error.view()),
                                           "4294967304\t\t\t\t\t\t",
                                       }));
}

// A source whose lines run across 2^32: each record is found on its own line, on either
// side, also the error of the second pass, raised below 2^32 after one above it.
TEST(ListingWriterTest, LinesAcrossThirtyTwoBitsKeepTheirRecords) {
  Assembly assembly("!dataseg\nv 5 6\n!codeseg\njmp nowhere\nnop\nld cx\njmp v\n", 4294967291u);
  constexpr Cp866Text missing{u8"4294967295 Ошибка : Метка отсутсвует\t\t\tjmp nowhere"};
  constexpr Cp866Text bad{u8"4294967297 Ошибка : Неверная команда\t\t\tld cx"};
  EXPECT_EQ(bodyOf(assembly.passes()), (std::vector<std::string>{
                                           "4294967292\t\t\t\t\t\t!dataseg",
                                           "4294967293    0\t 5  6 \t\t\tv 5 6",
                                           "4294967294\t\t\t\t\t\t!codeseg",
                                           std::string(missing.view()),
                                           "4294967296    2\t 0\t\t\t\tnop",
                                           std::string(bad.view()),
                                           "4294967298    3\tc0 fb\t\t\t\tjmp v",
                                           "4294967299\t\t\t\t\t\t",
                                       }));
}

// Line after line the number gains a digit at each power of ten.
TEST(ListingWriterTest, LineNumbersCountThroughEveryPowerOfTen) {
  Assembly assembly(std::string(100000, '\n'));
  const std::vector<std::string> body = bodyOf(assembly.passes());
  // 100000 line feeds end as many lines, and the empty one after them is listed too.
  ASSERT_EQ(body.size(), 100001u);
  for (std::size_t line = 1; line <= body.size(); ++line) {
    std::string number = std::to_string(line);
    // Numbers are padded to four places. The size is unsigned, so the test for fewer than four
    // digits keeps the subtraction from wrapping at 10000 and above.
    number.insert(0, number.size() < 4 ? 4 - number.size() : 0, ' ');
    // Stops at the first wrong row instead of reporting up to 100001 of them.
    ASSERT_EQ(body[line - 1], number + "\t\t\t\t\t\t") << line;
  }
}

TEST(ListingWriterTest, DisplacementShowsAtMostTwoOfFourDigits) {
  // The letters only give each row a source text. The passes are not run; the code items are
  // appended below under the line numbers they should appear on.
  Assembly assembly("a\nb\nc\nd\ne\nf\ng\nh\ni\n");
  AsmState& state = assembly.state;
  // The last of three digits and the first of four.
  const std::uint16_t displacements[] = {0, 0x7f, 0x123, 0xfff9, 0x1234, 0xf005, 0xfff, 0x1000};
  std::uint32_t line = 1;
  for (const std::uint16_t displacement : displacements) {
    // Up to three digits are shown whole, as 123 and fff; of four only the low two remain, with
    // their leading zero, so f005 gives 05 and 1000 gives 00.
    state.codeItems.append(
        {{}, 0x1f, displacement, state.addJumpTarget("t"), CodeForm::jump, 0xC0, 0}, line++);
  }
  // After the loop, line is 9, the row of the source text i. This item has no jump target, so its
  // second byte is the operand 1 and not a displacement, and its four-digit address fills the
  // field.
  state.codeItems.append({{}, 0xbeef, 0, kNoTarget, CodeForm::withOperand, 0xA2, 0x01}, line);
  EXPECT_EQ(bodyOf(assembly), (std::vector<std::string>{
                                  "   1   1f\tc0  0\t\t\t\ta",
                                  "   2   1f\tc0 7f\t\t\t\tb",
                                  "   3   1f\tc0 123\t\t\t\tc",
                                  "   4   1f\tc0 f9\t\t\t\td",
                                  "   5   1f\tc0 34\t\t\t\te",
                                  "   6   1f\tc0 05\t\t\t\tf",
                                  "   7   1f\tc0 fff\t\t\t\tg",
                                  "   8   1f\tc0 00\t\t\t\th",
                                  "   9 beef\ta2  1\t\t\t\ti",
                                  "  10\t\t\t\t\t\t",
                              }));
}

TEST(ListingWriterTest, LineNumbersOutgrowTheirField) {
  // The fifth digit widens the row; the tabs after it stay the same.
  const auto body = bodyOfSource(std::string(12344, '\n'));
  EXPECT_EQ(body.back(), "12345\t\t\t\t\t\t");
}

}  // namespace
}  // namespace kelm
