/*
 * Assembles sources written to a temporary directory and checks the exit status, the console text
 * and the files left behind. Most tests go through runOn(), which writes prog.asm, runs on it and
 * collects the console text in console_; they then read prog.bin, prog.err and prog.lst back from
 * directory_. One test calls runCommandLine() instead, to see the outcome and the errors as data.
 * Two parameterised suites cover the console text of each kind of ending, without a run, and
 * outputs that are links to each other.
 */
#include "run/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/cp866_text.h"
#include "core/fill_in.h"
#include "core/texts.h"
#include "run/command_line.h"
#include "support/outputs.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;
using test::linesOf;

// Whole runs in a directory of their own, with the clock pinned.
class RunTest : public ::testing::Test {
 protected:
  // The first argument is a bare file name and becomes a path in the test's directory, so
  // `arguments` must not be empty. The source is written in binary to keep its line ends as given
  // on every platform. The views point into `arguments`, which lives until run() has returned.
  // Console text adds up over several calls in one test.
  int runOn(const std::string& source, std::vector<std::string> arguments) {
    std::ofstream(directory_ / "prog.asm", std::ios::binary) << source;
    arguments.front() = (directory_ / arguments.front()).string();
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return run(views, console_, [] { return test::kListingDate; });
  }

  test::TempDirectory temp_;
  // Bound to temp_, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  const fs::path& directory_ = temp_.path();
  std::ostringstream console_;
};

// 65536 is the first count that 16 bits cannot hold: cut to them it would be 0. Errors alone do
// not make the run fail, so the status is still 0.
TEST_F(RunTest, ErrorCountIsPrintedWhole) {
  std::string source;
  for (int line = 0; line < 65536; ++line) {
    source += "frob\n";
  }
  EXPECT_EQ(runOn(source, {"prog.asm"}), 0);
  constexpr Cp866Text expected{
      u8"Ошибки : 65536\n - Все ошибки пропущенны\n\nТрансляция завершена успешно.\n"};
  EXPECT_EQ(console_.str(), expected.view());
  const std::string report = contentsOf(directory_ / "prog.err");
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 65536);
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

// Inputs too large for fixture files: whole runs, with what they must give reasoned out
// by size, count and the first and last lines.
TEST_F(RunTest, TwoHundredThousandErrorLinesAreReportedAndListed) {
  EXPECT_EQ(runOn(repeated("frob\n", 200000), {"prog.asm", "/l"}), 0);
  constexpr Cp866Text console{
      u8"Ошибки : 200000\n - Все ошибки пропущенны\n\nТрансляция завершена успешно.\n"};
  EXPECT_EQ(console_.str(), console.view());

  constexpr Cp866Text lastError{u8"Строка 200000 Ошибка : Непонятное определение\t\t"};
  constexpr Cp866Text firstError{u8"Строка 1 Ошибка : Непонятное определение\t\t"};
  const std::vector<std::string> report = linesOf(contentsOf(directory_ / "prog.err"));
  ASSERT_EQ(report.size(), 200000u);
  EXPECT_EQ(report.front(), lastError.view());
  EXPECT_EQ(report.back(), firstError.view());

  // The header, a row for each of the 200,000 lines and the empty one after them, the trailer.
  constexpr Cp866Text firstRow{u8"   1 Ошибка : Непонятное определение\t\tfrob"};
  constexpr Cp866Text lastRow{u8"200000 Ошибка : Непонятное определение\t\tfrob"};
  const std::vector<std::string> listing = linesOf(contentsOf(directory_ / "prog.lst"));
  ASSERT_EQ(listing.size(), 6u + 200001u + 4u);
  // Six header lines come first, so the row of source line n is at index 6 + n - 1 as long as each
  // line takes one row.
  EXPECT_EQ(listing[6], firstRow.view());
  EXPECT_EQ(listing[6 + 199999], lastRow.view());
  EXPECT_EQ(listing[6 + 200000], "200001\t\t\t\t\t\t");

  // The length is given because the text holds NUL bytes, at the first of which a plain literal
  // would end. With no section opened, both counts, behind "d" and behind "c", are zero.
  EXPECT_EQ(contentsOf(directory_ / "prog.bin"), std::string("s\x80\0d\0\0c\0\0", 9));
}

TEST_F(RunTest, DataLineOfAHundredThousandCharactersKeepsItsLastValues) {
  // 49,996 zeros and then 1, 2 and 3: 49,999 values on one line of 100,000 characters.
  const std::string line = "vv" + repeated(" 0", 49996) + " 1 2 3";
  ASSERT_EQ(line.size(), 100000u);
  EXPECT_EQ(runOn("!dataseg\n" + line + "\n", {"prog.asm", "/l"}), 0);

  const std::string image = contentsOf(directory_ / "prog.bin");
  ASSERT_EQ(image.size(), 9u + 49999u);
  EXPECT_EQ(image.substr(3, 3), "d\x4f\xc3");  // 49,999 is 0xc34f
  // The data starts at offset 6, so this begins at value 49,992: four zeros, then 1, 2 and 3, then
  // the empty code part. The literal is split because "\x03c" would be read as the single byte
  // 0x3c.
  EXPECT_EQ(image.substr(6 + 49992, 10), std::string("\0\0\0\0\x01\x02\x03"
                                                     "c\0\0",
                                                     10));

  // Eight values to a row: a first row with the text, then 6,249 rows of values only, the
  // last one holding the last seven.
  const std::vector<std::string> listing = linesOf(contentsOf(directory_ / "prog.lst"));
  ASSERT_EQ(listing.size(), 6u + 1u + 6250u + 1u + 4u);
  EXPECT_EQ(listing[7], "   2    0\t" + repeated(" 0 ", 8) + "\t" + line);
  EXPECT_EQ(listing[8], "\t\t" + repeated(" 0 ", 8));
  EXPECT_EQ(listing[7 + 6249], "\t\t" + repeated(" 0 ", 4) + " 1  2  3 ");
  EXPECT_EQ(listing[7 + 6250], "   3\t\t\t\t\t\t");
}

// Both lines are 100,000 characters long and differ from each other only around the name, so a
// name cut short or compared in part would show in the listing or in the jump.
TEST_F(RunTest, LabelOfAHundredThousandCharactersIsFoundByItsJump) {
  const std::string name(99996, 'n');
  const std::string label = name + ":ret";
  const std::string jump = "jmp " + name;
  ASSERT_EQ(label.size(), 100000u);
  ASSERT_EQ(jump.size(), 100000u);
  EXPECT_EQ(runOn("!codeseg\n" + label + "\n" + jump + "\n", {"prog.asm", "/l"}), 0);
  EXPECT_EQ(console_.str(), texts::success.view());

  // ret at 0, then the jump at 1 back to 0: 0 - 1 - 2 is 0xfffd.
  EXPECT_EQ(contentsOf(directory_ / "prog.bin"),
            std::string("s\x80\0d\0\0c\x03\0\xd9\xc0\xfd", 12));
  const std::vector<std::string> listing = linesOf(contentsOf(directory_ / "prog.lst"));
  // The four rows between header and trailer are !codeseg, the label's line, the jump and the
  // empty line after the last line feed.
  ASSERT_EQ(listing.size(), 6u + 4u + 4u);
  EXPECT_EQ(listing[7], "   2    0\td9\t\t\t\t" + label);
  EXPECT_EQ(listing[8], "   3    1\tc0 fd\t\t\t\t" + jump);
}

TEST_F(RunTest, ListingOfAMillionEmptyLinesNumbersEveryOne) {
  EXPECT_EQ(runOn(std::string(1000000, '\n') + "!codeseg\nnop\nfrob\n", {"prog.asm", "/l"}), 0);
  // Inside the code section frob is a bad command; before any section, as in the tests above, the
  // same word gets another message.
  constexpr Cp866Text errorRow{u8"1000003 Ошибка : Неверная команда\t\t\tfrob"};
  const std::vector<std::string> listing = linesOf(contentsOf(directory_ / "prog.lst"));
  ASSERT_EQ(listing.size(), 6u + 1000004u + 4u);
  EXPECT_EQ(listing[6], "   1\t\t\t\t\t\t");
  EXPECT_EQ(listing[6 + 999999], "1000000\t\t\t\t\t\t");
  EXPECT_EQ(listing[6 + 1000000], "1000001\t\t\t\t\t\t!codeseg");
  EXPECT_EQ(listing[6 + 1000001], "1000002    0\t 0\t\t\t\tnop");
  EXPECT_EQ(listing[6 + 1000002], errorRow.view());
  EXPECT_EQ(listing[6 + 1000003], "1000004\t\t\t\t\t\t");
}

TEST_F(RunTest, ListingCarriesTheDateItIsGiven) {
  EXPECT_EQ(runOn("", {"prog.asm", "/l"}), 0);
  const std::string listing = contentsOf(directory_ / "prog.lst");
  // Day, month, hour and minute are written without leading zeros.
  EXPECT_NE(listing.find("\t\t7.3.1994 9:5:41\r\n"), std::string::npos);
}

// The console text and the status of each way a run ends.
struct OutcomeCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  RunOutcome outcome;
  std::string console;
  // 1 for every ending but success; errors in the source leave it at 0.
  int status;
};

// GoogleTest finds this by its name and prints the case's name in place of the raw bytes of the
// struct.
void PrintTo(const OutcomeCase& row, std::ostream* out) {
  *out << row.name;
}

class ConsoleTextTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(ConsoleTextTest, RenderedFromTheOutcome) {
  EXPECT_EQ(consoleText(GetParam().outcome), GetParam().console);
  EXPECT_EQ(exitStatus(GetParam().outcome), GetParam().status);
}

constexpr Cp866Text kSuccess{u8"Трансляция завершена успешно.\n"};
constexpr Cp866Text kThreeErrors{u8"Ошибки : 3\n - Все ошибки пропущенны\n\n"};
constexpr Cp866Text kCannotOpenReport{u8"Невозмлжно открыть файл : lab/prog.err\n"};
constexpr Cp866Text kOutOfMemory{u8"Недостаточно памяти для трансляции.\n"};
constexpr Cp866Text kUsage{u8"Кросс-асcемблер версии 2.0.\n Формат : kelm.com <name>.<asm> [/l]\n"};

// A count of 3 puts the error lines before the closing message whichever way the run ends; a count
// of 0 leaves them out.
INSTANTIATE_TEST_SUITE_P(
    EveryOutcome, ConsoleTextTest,
    ::testing::Values(
        OutcomeCase{"success", {RunOutcome::Kind::success, "", 0}, std::string(kSuccess.view()), 0},
        OutcomeCase{"successWithErrors",
                    {RunOutcome::Kind::success, "", 3},
                    std::string(kThreeErrors.view()) + std::string(kSuccess.view()),
                    0},
        OutcomeCase{"usage", {RunOutcome::Kind::usage, "", 0}, std::string(kUsage.view()), 1},
        OutcomeCase{"reportCannotBeOpened",
                    {RunOutcome::Kind::cannotOpen, "lab/prog.err", 3},
                    std::string(kThreeErrors.view()) + std::string(kCannotOpenReport.view()),
                    1},
        OutcomeCase{"outOfMemoryBeforeTheImage",
                    {RunOutcome::Kind::outOfMemory, "", 0},
                    std::string(kOutOfMemory.view()),
                    1},
        OutcomeCase{"outOfMemoryInTheReport",
                    {RunOutcome::Kind::outOfMemory, "", 3},
                    std::string(kThreeErrors.view()) + std::string(kOutOfMemory.view()),
                    1}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(RunTest, OutcomeAndErrorsAsData) {
  std::ofstream(directory_ / "prog.asm", std::ios::binary) << "!codeseg\nfrob\njmp x\n";
  const std::vector<std::string> names{(directory_ / "prog.asm").string()};
  const std::vector<std::string_view> arguments(names.begin(), names.end());
  const std::optional<CommandLine> commandLine = parseCommandLine(arguments);
  ASSERT_TRUE(commandLine);
  const auto now = [] { return test::kListingDate; };

  const RunResult quiet = runCommandLine(*commandLine, now);
  EXPECT_EQ(quiet.outcome, (RunOutcome{RunOutcome::Kind::success, "", 2}));
  EXPECT_FALSE(quiet.assembled) << "assembly kept unasked";
  EXPECT_EQ(quiet.source, "");

  const RunResult told = runCommandLine(*commandLine, now, true);
  ASSERT_TRUE(told.assembled);
  EXPECT_EQ(told.source, "!codeseg\nfrob\njmp x\n") << "the bytes as read, not the reader's text";
  // Here the errors stand in source order, whereas the report file has the newest first.
  const std::vector<AssemblyError> errors{{2, ErrorCode::badCommand, std::nullopt},
                                          {3, ErrorCode::missingLabel, std::nullopt}};
  EXPECT_EQ(told.assembled->errors(), errors);

  // An image that cannot be written: the errors are not told, yet they were found.
  fs::remove(directory_ / "prog.bin");
  fs::remove(directory_ / "prog.err");
  // A directory under the image's name makes opening it for writing fail. Both old outputs had to
  // go first: prog.bin to free the name, prog.err so that its absence below shows that this run
  // wrote none.
  fs::create_directory(directory_ / "prog.bin");
  const RunResult refused = runCommandLine(*commandLine, now, true);
  EXPECT_EQ(refused.outcome, (RunOutcome{RunOutcome::Kind::cannotOpen, commandLine->imageName, 0}));
  ASSERT_TRUE(refused.assembled);
  EXPECT_EQ(refused.assembled->errors(), errors);
  EXPECT_FALSE(fs::exists(directory_ / "prog.err"));
}

// Two outputs whose names are links to each other, by a symbolic link in either direction
// or a hard link: the later one is refused like the source, and the earlier one is whole.
struct LinkBetweenOutputs {
  // False for a hard link, where both names stand for the same file and neither leads to the
  // other.
  bool symbolic;
  const char* link;    // the name made the link
  const char* target;  // the name it leads to
};

void PrintTo(const LinkBetweenOutputs& link, std::ostream* out) {
  *out << link.link << (link.symbolic ? " -> " : " = ") << link.target;
}

// Takes WithParamInterface and not TestWithParam, since RunTest already brings in ::testing::Test
// and a second copy of that base would be ambiguous.
class LinkBetweenOutputsTest : public RunTest,
                               public ::testing::WithParamInterface<LinkBetweenOutputs> {};

// A first run with separate files gives the contents to expect. The outputs are then removed, two
// of their names are linked, and the same source is run again.
TEST_P(LinkBetweenOutputsTest, LaterOutputIsRefused) {
  const std::string source = "!codeseg\nstart: nop\njmp start\nfrob\n!endseg\n";
  // The order decides which name of a pair counts as the earlier one below, so it must stay the
  // order in which a run writes its outputs.
  const std::vector<std::string> outputs{"prog.lst", "prog.bin", "prog.err"};  // as written
  ASSERT_EQ(runOn(source, {"prog.asm", "/l"}), 0);
  std::map<std::string, std::string> whole;
  for (const std::string& name : outputs) {
    whole[name] = contentsOf(directory_ / name);
    // No link can be made under a name that is still taken.
    fs::remove(directory_ / name);
  }

  const auto [symbolic, link, target] = GetParam();
  // Has to come before the link: a hard link needs an existing file to lead to.
  std::ofstream(directory_ / target) << "previous";
  if (symbolic) {
    std::error_code error;
    // The bare target name is resolved from the directory of the link, not from the working
    // directory, so it leads to the file beside it.
    fs::create_symlink(target, directory_ / link, error);
    // MinGW's standard library makes none, and Windows only with a privilege.
    if (error == std::errc::function_not_supported || error == std::errc::operation_not_permitted) {
      GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    }
    ASSERT_FALSE(error) << error.message();
  } else {
    fs::create_hard_link(directory_ / target, directory_ / link);
  }
  const auto orderOf = [&](const std::string& name) {
    return std::find(outputs.begin(), outputs.end(), name) - outputs.begin();
  };
  // For the link prog.bin to prog.lst the positions are 1 and 0: prog.lst is the earlier one and
  // prog.bin the one to be refused.
  const std::string earlier = orderOf(link) < orderOf(target) ? link : target;
  const std::string later = earlier == link ? target : link;

  // Drops the first run's text, so that only the second run is looked at.
  console_.str("");
  EXPECT_EQ(runOn(source, {"prog.asm", "/l"}), 1);
  const std::string refused = fillIn(texts::cannotOpenFile, {(directory_ / later).string()});
  // Only the end is compared, because the error count comes before the message when the refused
  // output is the report.
  EXPECT_TRUE(console_.str().ends_with(refused)) << console_.str();
  // Reads through the link if the earlier name is the link. Equal contents show that the refused
  // output neither emptied nor overwrote the file.
  EXPECT_EQ(contentsOf(directory_ / earlier), whole[earlier]);
}

// Each of the three pairs appears in both directions as a symbolic link, but once as a hard link,
// which has no direction.
INSTANTIATE_TEST_SUITE_P(EveryPairing, LinkBetweenOutputsTest,
                         ::testing::Values(LinkBetweenOutputs{true, "prog.bin", "prog.lst"},
                                           LinkBetweenOutputs{true, "prog.lst", "prog.bin"},
                                           LinkBetweenOutputs{true, "prog.err", "prog.lst"},
                                           LinkBetweenOutputs{true, "prog.lst", "prog.err"},
                                           LinkBetweenOutputs{true, "prog.err", "prog.bin"},
                                           LinkBetweenOutputs{true, "prog.bin", "prog.err"},
                                           LinkBetweenOutputs{false, "prog.bin", "prog.lst"},
                                           LinkBetweenOutputs{false, "prog.err", "prog.lst"},
                                           LinkBetweenOutputs{false, "prog.err", "prog.bin"}),
                         [](const ::testing::TestParamInfo<LinkBetweenOutputs>& info) {
                           std::string name =
                               std::string(info.param.symbolic ? "symbolic_" : "hard_") +
                               info.param.link + "_to_" + info.param.target;
                           // Test names may not hold dots: the first case becomes
                           // symbolic_prog_bin_to_prog_lst.
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace kelm
