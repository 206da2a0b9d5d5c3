/*
 * Assembles short programs held as string literals and compares the results with values worked out
 * by hand. In most tests requestFor wraps the source in a request, assemble() runs it, and the
 * image, listing, report, sizes, errors and details of the returned Assembly are checked. One test
 * instead raises errors directly in an assembler state, to check their sorting apart from any
 * source. The PrintTo functions make failed comparisons readable. The tests share only the
 * constant kProgram, so they can run in any order.
 */
#include "assembly/assembly.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/cp866_text.h"
#include "support/assembly.h"
#include "support/outputs.h"

namespace kelm {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stand in kelm beside
// the types they print; inside the unnamed namespace below they would not be found.
void PrintTo(const LineDetail& line, std::ostream* out) {
  *out << "line " << line.line << (line.kind == LineDetail::Kind::code ? " code @" : " data @")
       << line.address << " bytes " << ::testing::PrintToString(line.bytes) << " values "
       << ::testing::PrintToString(line.values);
}

// The winning number is an index into the definitions, not an address or a line, and is printed as
// "none" when the label has no definition.
void PrintTo(const LabelDetail& label, std::ostream* out) {
  *out << label.name << " defined at";
  for (const LabelDefinition& definition : label.definitions) {
    *out << ' ' << definition.line << (definition.isData ? "d@" : "c@") << definition.address;
  }
  *out << " winning " << (label.winning ? std::to_string(*label.winning) : "none") << " used at "
       << ::testing::PrintToString(label.uses);
}

// A missing label still prints an address, since an unresolved jump also carries the target its
// displacement was computed from.
void PrintTo(const JumpDetail& jump, std::ostream* out) {
  *out << "line " << jump.line << " @" << jump.address << " to " << jump.target
       << (jump.resolved ? " resolved @" : " missing @") << jump.targetAddress << " displacement "
       << jump.displacement;
}

void PrintTo(const AssemblyError& error, std::ostream* out) {
  *out << "line " << error.line << " code " << static_cast<int>(error.code);
  // The columns are half-open: [4, 5) marks a single character. An error raised without a place in
  // its line has none.
  if (error.columns) {
    *out << " at [" << error.columns->begin << ", " << error.columns->end << ")";
  }
}

namespace {

using test::bytes;
using test::linesOf;

// Leaves the listing flag alone, so a test that wants a listing sets it, and a date, itself.
AssemblyRequest requestFor(std::string source, bool details = true) {
  AssemblyRequest request;
  request.listingName = "prog.lst";
  request.source = std::move(source);
  request.details = details;
  return request;
}

// Data, labels of both sections, an instruction with an operand and a jump back.
constexpr std::string_view kProgram =
    "!dataseg\n"
    "v 5 -1\n"
    "!codeseg\n"
    "start: nop\n"
    "mov ax,ia\n"
    "jmp start\n"
    "!endseg\n";

TEST(AssemblyTest, OutputsOfAProgramWithoutErrors) {
  // Each section of the expected image is a letter and a 16-bit number, low byte first. 's'
  // carries the stack size 0x0080; 'd' and 'c' carry the sizes 2 and 5, each followed by that many
  // bytes.
  const Assembly assembly = assemble(requestFor(std::string(kProgram)));
  // The jump at 3 goes back to 0: 0 - 3 - 2 is fffb, of which the image holds fb.
  EXPECT_EQ(assembly.outputs.image, bytes({'s', 0x80, 0x00, 'd', 0x02, 0x00, 0x05, 0xFF, 'c', 0x05,
                                           0x00, 0x00, 0x45, 0x03, 0xC0, 0xFB}));
  EXPECT_FALSE(assembly.outputs.listing);
  EXPECT_FALSE(assembly.outputs.report);
  EXPECT_TRUE(assembly.errors.empty());
  // The program sets no stack size, so 128 is the value used by default.
  EXPECT_EQ(assembly.stackSize, 128);
  EXPECT_EQ(assembly.dataSize, 2);
  EXPECT_EQ(assembly.codeSize, 5);
}

TEST(AssemblyTest, DetailsOfEachLineLabelAndJump) {
  const Assembly assembly = assemble(requestFor(std::string(kProgram)));
  const std::vector<LineDetail> lines{
      {2, LineDetail::Kind::data, 0, "", {5, -1}},
      {4, LineDetail::Kind::code, 0, bytes({0x00}), {}},
      {5, LineDetail::Kind::code, 1, bytes({0x45, 0x03}), {}},
      {6, LineDetail::Kind::code, 3, bytes({0xC0, 0xFB}), {}},
  };
  EXPECT_EQ(assembly.lines, lines);
  const std::vector<LabelDetail> labels{
      {"v", {{2, true, 0}}, 0, {}},
      {"start", {{4, false, 0}}, 0, {6}},
  };
  EXPECT_EQ(assembly.labels, labels);
  // The detail keeps the full 16-bit displacement 0xFFFB, while the line's bytes above hold only
  // its low byte 0xFB.
  const std::vector<JumpDetail> jumps{{6, 3, "start", true, 0, 0xFFFB}};
  EXPECT_EQ(assembly.jumps, jumps);
}

TEST(AssemblyTest, NoDetailsUnlessAsked) {
  const Assembly assembly = assemble(requestFor(std::string(kProgram), false));
  EXPECT_TRUE(assembly.lines.empty());
  EXPECT_TRUE(assembly.labels.empty());
  EXPECT_TRUE(assembly.jumps.empty());
  // Three bytes for the stack, 3 + 2 for the data and 3 + 5 for the code make 16.
  EXPECT_EQ(assembly.outputs.image.size(), 16u);
  // The sections' sizes are told all the same.
  EXPECT_EQ(assembly.dataSize, 2);
  EXPECT_EQ(assembly.codeSize, 5);
}

TEST(AssemblyTest, RedefinedAndMissingLabels) {
  // The addresses are 0 for the first nop, 1 for the first jump, 3 for the second nop, then 4 and
  // 6 for the other jumps.
  const Assembly assembly =
      assemble(requestFor("!codeseg\n"
                          "a: nop\n"
                          "jmp a\n"
                          "a: nop\n"
                          "jmp b\n"
                          "jmp a\n"));
  // Both jumps to a go to its newest definition, at 3. The jump to the missing b takes the
  // target of the jump resolved before it.
  const std::vector<LabelDetail> labels{
      {"a", {{2, false, 0}, {4, false, 3}}, 1, {3, 6}},
      {"b", {}, std::nullopt, {5}},
  };
  EXPECT_EQ(assembly.labels, labels);
  // Each displacement is target - address - 2: 3 - 1 - 2 = 0, 3 - 4 - 2 = -3 (0xFFFD) and 3 - 6 -
  // 2 = -5 (0xFFFB).
  const std::vector<JumpDetail> jumps{
      {3, 1, "a", true, 3, 0x0000},
      {5, 4, "b", false, 3, 0xFFFD},
      {6, 6, "a", true, 3, 0xFFFB},
  };
  EXPECT_EQ(assembly.jumps, jumps);
  // Defining a twice is no error; only the missing b is reported, at its name in column 4.
  const std::vector<AssemblyError> errors{{5, ErrorCode::missingLabel, ColumnRange{4, 5}}};
  EXPECT_EQ(assembly.errors, errors);
}

TEST(AssemblyTest, DataLinesKeepTheBytesStoredBeforeAnError) {
  const Assembly assembly =
      assemble(requestFor("!dataseg\n"
                          "v 1 2 zz 3\n"
                          "w ?3\n"));
  // The bad number zz ends its line, so the 3 behind it is not stored. The two bytes before it
  // still count, which puts w at address 2, where ?3 stores three zeros.
  const std::vector<LineDetail> lines{
      {2, LineDetail::Kind::data, 0, "", {1, 2}},
      {3, LineDetail::Kind::data, 2, "", {0, 0, 0}},
  };
  EXPECT_EQ(assembly.lines, lines);
  const std::vector<LabelDetail> labels{
      {"v", {{2, true, 0}}, 0, {}},
      {"w", {{3, true, 2}}, 0, {}},
  };
  EXPECT_EQ(assembly.labels, labels);
  const std::vector<AssemblyError> errors{{2, ErrorCode::badNumber, ColumnRange{6, 8}}};
  EXPECT_EQ(assembly.errors, errors);
}

TEST(AssemblyTest, ErrorsInLineOrderAndTheReportNewestFirst) {
  const Assembly assembly =
      assemble(requestFor("frob\n"
                          "!codeseg\n"
                          "jmp nowhere\n"
                          "blah\n"
                          "blah\n"));
  const std::vector<AssemblyError> errors{
      {1, ErrorCode::unknownDefinition, ColumnRange{0, 4}},
      {3, ErrorCode::missingLabel, ColumnRange{4, 11}},
      {4, ErrorCode::badCommand, ColumnRange{0, 4}},
      {5, ErrorCode::badCommand, ColumnRange{0, 4}},
  };
  EXPECT_EQ(assembly.errors, errors);
  // The second pass's error was raised last.
  constexpr Cp866Text report{
      u8"Строка 3 Ошибка : Метка отсутсвует\t\t\t\r\n"
      u8"Строка 5 Ошибка : Неверная команда\t\t\t\r\n"
      u8"Строка 4 Ошибка : Неверная команда\t\t\t\r\n"
      u8"Строка 1 Ошибка : Непонятное определение\t\t\r\n"};
  // An assertion rather than an expectation, because the next line dereferences the optional.
  ASSERT_TRUE(assembly.outputs.report);
  EXPECT_EQ(*assembly.outputs.report, report.view());
}

TEST(AssemblyTest, ErrorsOfOneLineInTheOrderRaised) {
  // This is the helper from the test support, not kelm::Assembly; its state takes errors in any
  // order without a source that causes them.
  test::Assembly assembly("");
  assembly.state.raiseError(ErrorCode::unknownDefinition, 5);
  assembly.state.raiseError(ErrorCode::badNumber, 7);
  assembly.state.raiseError(ErrorCode::badCommand, 5);
  assembly.state.raiseError(ErrorCode::missingLabel, 2);
  const std::vector<AssemblyError> expected{{2, ErrorCode::missingLabel, std::nullopt},
                                            {5, ErrorCode::unknownDefinition, std::nullopt},
                                            {5, ErrorCode::badCommand, std::nullopt},
                                            {7, ErrorCode::badNumber, std::nullopt}};
  EXPECT_EQ(errorsInLineOrder(assembly.state), expected);
}

// The name is the run's to form from the source's (run/command_line.h): the title shows it as
// given.
TEST(AssemblyTest, ListingTitleNamesTheListingAsked) {
  AssemblyRequest request = requestFor("!codeseg\nnop\n", false);
  request.listingName = "lab.1/prog.lst";
  request.listing = true;
  // A fixed date makes the title comparable; its parts are printed without leading zeros, as in
  // 9:5:41.
  request.date = test::kListingDate;
  const Assembly assembly = assemble(request);
  ASSERT_TRUE(assembly.outputs.listing);
  const std::vector<std::string> lines = linesOf(*assembly.outputs.listing);
  // Stops the test before lines[7] could be read past the end.
  ASSERT_GE(lines.size(), 8u);
  constexpr Cp866Text title{u8"Кросс-ассемблер версия 2.0\t\t7.3.1994 9:5:41"};
  constexpr Cp866Text file{u8"Файл:lab.1/prog.lst"};
  EXPECT_EQ(lines[0], title.view());
  EXPECT_EQ(lines[2], file.view());
  EXPECT_EQ(lines[7], "   2    0\t 0\t\t\t\tnop");
}

TEST(AssemblyTest, TakingOverTheSourceGivesTheSame) {
  const AssemblyRequest request = requestFor(std::string(kProgram));
  // The copy is made before either run, since a moved-from request no longer has a known source to
  // compare with.
  AssemblyRequest movable = request;
  const Assembly copied = assemble(request);
  const Assembly moved = assemble(std::move(movable));
  EXPECT_EQ(moved.outputs.image, copied.outputs.image);
  EXPECT_EQ(moved.lines, copied.lines);
  EXPECT_EQ(moved.labels, copied.labels);
  EXPECT_EQ(moved.jumps, copied.jumps);
}

}  // namespace
}  // namespace kelm
