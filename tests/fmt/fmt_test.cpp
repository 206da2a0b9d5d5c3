/*
 * Drives kelm-fmt through formatFiles() inside the test process: a command line goes in, and the
 * FmtOutcome that comes back is compared by status, output text and error text. Tests that need
 * sources write them into a temporary directory of their own and read them back afterwards, which
 * shows whether a mode touched the file. The cases cover wrong command lines, help and version,
 * layout to the output, --check and -i, each with its failures. A last test checks the table of
 * the program's texts.
 */
#include "fmt/fmt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fmt/fmt_texts.h"
#include "support/temp_directory.h"
#include "support/text_forms.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

// The two belong together: the directive becomes small, and the statement moves from column 2 to
// column 9, behind eight blanks. A change to one needs the matching change to the other.
constexpr std::string_view kMessy = "!CODESEG\n NOP\n";
constexpr std::string_view kLaidOut = "!codeseg\n        nop\n";

// Binary mode keeps line ends as they are on disk, so a comparison is byte for byte. A file that
// cannot be opened gives an empty string, not an error.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before formatFiles() reads it. An existing file is emptied first.
void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The views point into the strings of `arguments`, which is taken by value and so lives until
// formatFiles() has returned.
FmtOutcome run(std::vector<std::string> arguments) {
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return formatFiles(views);
}

// `name` becomes part of the test's name, so it may hold only letters, digits and underscores and
// must differ from row to row. `firstLine` carries its own line end, since the usage text is
// appended directly to it.
struct WrongCommandLine {
  const char* name;
  std::vector<std::string> arguments;
  std::string firstLine;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of
// WrongCommandLine.
void PrintTo(const WrongCommandLine& row, std::ostream* out) {
  *out << row.name;
}

class FmtWrongCommandLine : public testing::TestWithParam<WrongCommandLine> {};

// A command line kelm-fmt cannot run: what is wrong, the usage text, status 2, nothing done.
TEST_P(FmtWrongCommandLine, SaysWhyWithTheUsageAndStatus2) {
  const FmtOutcome outcome = run(GetParam().arguments);
  EXPECT_EQ(outcome.status, kFmtWrongCommandLine);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.errors, GetParam().firstLine +
                                "Usage: kelm-fmt [-i | --check] NAME.asm...\n"
                                "Try 'kelm-fmt --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FmtWrongCommandLine,
    testing::Values(WrongCommandLine{"no_file", {}, "kelm-fmt: no source file given\n"},
                    WrongCommandLine{"options_only", {"-i"}, "kelm-fmt: no source file given\n"},
                    WrongCommandLine{
                        "unknown_option", {"-x", "a.asm"}, "kelm-fmt: unknown option '-x'\n"},
                    WrongCommandLine{"in_place_and_check",
                                     {"-i", "--check", "a.asm"},
                                     "kelm-fmt: '-i' and '--check' exclude each other\n"}),
    [](const testing::TestParamInfo<WrongCommandLine>& info) { return info.param.name; });

TEST(Fmt, HelpAndVersionGoToTheOutputAsText) {
  // x.asm is never made: --help still ends with kFmtDone.
  const FmtOutcome help = run({"--help", "x.asm"});
  EXPECT_EQ(help.status, kFmtDone);
  EXPECT_TRUE(help.outputIsText);
  EXPECT_TRUE(help.output.starts_with("Usage: kelm-fmt [-i | --check] NAME.asm...\n"));
  EXPECT_EQ(run({"--version"}).output, "kelm-fmt (kelm) 2.0\n");
}

TEST(Fmt, WritesEachLayoutToTheOutputInTurn) {
  const test::TempDirectory directory;
  write(directory.path() / "a.asm", kMessy);
  write(directory.path() / "b.asm", "!dataseg\nX 1\n");
  const FmtOutcome outcome =
      run({(directory.path() / "a.asm").string(), (directory.path() / "b.asm").string()});
  EXPECT_EQ(outcome.status, kFmtDone);
  EXPECT_FALSE(outcome.outputIsText);
  // The name x is padded with seven blanks, so that its value starts in column 9.
  EXPECT_EQ(outcome.output, std::string(kLaidOut) + "!dataseg\nx       1\n");
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(contentsOf(directory.path() / "a.asm"), kMessy);
}

TEST(Fmt, AFileThatCannotBeReadIsNamedAndTheOthersDone) {
  const test::TempDirectory directory;
  write(directory.path() / "a.asm", kMessy);
  const std::string missing = (directory.path() / "missing.asm").string();
  // The missing file comes first, so the layout of a.asm in the output proves that the run went on
  // after the failure.
  const FmtOutcome outcome = run({missing, (directory.path() / "a.asm").string()});
  EXPECT_EQ(outcome.status, kFmtFailed);
  EXPECT_EQ(outcome.output, kLaidOut);
  EXPECT_EQ(outcome.errors, "kelm-fmt: " + missing + ": cannot be read\n");
}

TEST(Fmt, CheckNamesEachSourceNotLaidOutAndChangesNothing) {
  const test::TempDirectory directory;
  write(directory.path() / "messy.asm", kMessy);
  write(directory.path() / "tidy.asm", kLaidOut);
  const std::string messy = (directory.path() / "messy.asm").string();
  const std::string tidy = (directory.path() / "tidy.asm").string();
  const FmtOutcome outcome = run({"--check", tidy, messy});
  EXPECT_EQ(outcome.status, kFmtFailed);
  EXPECT_TRUE(outcome.outputIsText);
  EXPECT_EQ(outcome.output, messy + ": not laid out\n");
  EXPECT_EQ(contentsOf(messy), kMessy);
  EXPECT_EQ(run({"--check", tidy}).status, kFmtDone);
}

TEST(Fmt, InPlaceReplacesTheSourceKeepingItsPermissions) {
  const test::TempDirectory directory;
  const fs::path source = directory.path() / "prog.asm";
  write(source, kMessy);
  // These bits are 0640, unlike the usual 0644 of a new file, so a replacement that did not copy
  // them would normally show.
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const FmtOutcome outcome = run({"-i", source.string()});
  EXPECT_EQ(outcome.status, kFmtDone);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(contentsOf(source), kLaidOut);
#ifndef _WIN32
  // Windows keeps no such bits.
  EXPECT_EQ(fs::status(source).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  // Nothing else is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory.path()), fs::directory_iterator()), 1);
}

TEST(Fmt, InPlaceThatCannotReplaceLeavesTheSource) {
  const test::TempDirectory directory;
  const fs::path source = directory.path() / "prog.asm";
  write(source, kMessy);
  // A directory that no file can be made in and a source that may not be written.
  fs::permissions(source, fs::perms::owner_read);
  fs::permissions(directory.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const FmtOutcome outcome = run({"-i", source.string()});
  // Restored before any check or skip can leave the test, because the temporary directory's
  // contents cannot be removed while it is not writable.
  fs::permissions(directory.path(), fs::perms::owner_all);
  if (outcome.status == kFmtDone) {
    GTEST_SKIP() << "skipped: the superuser writes where the permissions say no";
  }
  EXPECT_EQ(outcome.status, kFmtFailed);
  EXPECT_EQ(outcome.errors,
            "kelm-fmt: " + source.string() + ": cannot be replaced, it stays as it was\n");
  EXPECT_EQ(contentsOf(source), kMessy);
}

TEST(FmtTextsTest, EveryTextHasBothForms) {
  test::expectEveryTextInBothForms(fmt_texts::table, {fmt_texts::Text::version});
}

}  // namespace
}  // namespace kelm
