// Runs the real kelm-check on the bundled examples: it must leave kelm's own outputs, tell
// of the errors in the form the manual gives, and its lines must be read by the manual's
// problem-matcher expression.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kelm_process.h"
#include "support/temp_directory.h"

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;

// The programs and files under test are given by the build as macros, so the tests do not depend
// on the directory they are started in.
const fs::path kCheck = KELM_CHECK_EXECUTABLE;
const fs::path kExamples = KELM_EXAMPLES;
const fs::path kCases = KELM_E2E_CASES;
const fs::path kManual = KELM_MANUAL;
const fs::path kExtension = KELM_VSCODE_EXTENSION;

// In C++20 a u8 literal consists of char8_t, which std::string does not take. The bytes are passed
// on unchanged, so expected texts are compared as UTF-8 with what the programs print.
std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

// kelm-check speaks the user's language; the runs here are in English unless a test says
// otherwise.
const bool kEnglishLocale = ::setenv("LC_ALL", "C.UTF-8", 1) == 0;

// The manual's problem-matcher expression: its one indented line that begins with "^".
std::string manualProblemMatcher() {
  const std::string manualText = contentsOf(kManual);
  const std::size_t at = manualText.find("\n    ^");
  // An empty result stands for a manual without the expression; the caller turns it into a failure
  // with a message of its own.
  if (at == std::string::npos) {
    return {};
  }
  // Skips the newline and the four blanks, 5 characters, so that the text starts at "^" itself.
  const std::size_t begin = at + 5;
  return manualText.substr(begin, manualText.find('\n', begin) - begin);
}

TEST(CheckE2eTest, ErrorsOfTheExampleBesideKelmsOwnOutputs) {
  const test::TempDirectory work;
  // The example is copied because kelm-check writes its outputs beside the source, and the bundled
  // directory must stay as it is.
  fs::copy_file(kExamples / "errors.asm", work.path() / "errors.asm");
  const ProcessResult result = runProcess(kCheck, {"errors.asm"}, work.path(), {});
  ASSERT_EQ(result.failure, "");
  // Errors in the source give status 1 here, while kelm's own run ends with 0 for a source with
  // errors.
  EXPECT_EQ(result.status, 1);
  // The errors of the example's report, by line.
  EXPECT_EQ(result.stdoutBytes,
            asString(u8"errors.asm:14:1: error: Непонятное определение (unknown definition)\n"
                     u8"errors.asm:19:9: error: Число задано неверно (bad number)\n"
                     u8"errors.asm:20:1: error: Неверное описание данных (bad data "
                     u8"description)\n"
                     u8"errors.asm:20:1: note: 'buffer' alone defines nothing: a data line "
                     u8"gives a name and at least one item after it, such as 'buffer 0' (one "
                     u8"byte) or 'buffer ?10' (ten bytes reserved)\n"
                     u8"errors.asm:25:9: error: Неверная команда (bad command)\n"
                     u8"errors.asm:25:9: note: the table has: 'mov al,ah', 'mov al,fl', "
                     u8"'mov al,fh', 'mov al,bl'\n"
                     u8"errors.asm:25:16: note: '5' cannot be an operand: the processor has no "
                     u8"immediate operands, and the statements of the table name registers "
                     u8"only. Numbers are written in a data section; a value is read from memory "
                     u8"with 'mov ax,[bx]', 'mov bx,[ax]', 'mov fx,[ax]' or 'mov fx,[bx]', or "
                     u8"copied from another register, as 'mov ax,ia' does\n"
                     u8"errors.asm:26:13: error: Метка отсутсвует (missing label)\n"
                     u8"errors.asm:24:1: note: did you mean 'loop'?\n"
                     u8"errors.asm: 5 errors\n"));
  // The image is written although the source has errors, and both files must equal the stored ones
  // byte for byte.
  const fs::path expected = kCases / "example_errors" / "expected";
  EXPECT_EQ(contentsOf(work.path() / "errors.bin"), contentsOf(expected / "errors.bin"));
  EXPECT_EQ(contentsOf(work.path() / "errors.err"), contentsOf(expected / "errors.err"));
}

TEST(CheckE2eTest, ManualsProblemMatcherReadsTheErrorLines) {
  const std::string expression = manualProblemMatcher();
  ASSERT_FALSE(expression.empty()) << kManual << " gives no problem-matcher expression";
  const std::regex matcher(expression);

  const test::TempDirectory work;
  // A directory with a blank in its name, so that the expression is also tried on a path that
  // holds a blank and a slash.
  fs::create_directory(work.path() / "lab 1");
  fs::copy_file(kExamples / "errors.asm", work.path() / "lab 1" / "errors.asm");
  // The example's errors, and a warning for lines after its "!endseg".
  std::ofstream(work.path() / "lab 1" / "errors.asm", std::ios::app) << "!endseg\nmore\n";
  const ProcessResult result = runProcess(kCheck, {"lab 1/errors.asm"}, work.path(), {});
  std::istringstream lines(result.stdoutBytes);
  std::vector<std::string> places;
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    // regex_match wants the whole line, without its newline, to fit. A line that the expression
    // reads only in part counts as not read.
    if (!std::regex_match(line, match, matcher)) {
      // Notes add to the error before them, and the last line only counts; as entries in an
      // editor's problem list they would be noise. Every other line that fails to match is a
      // failure of the test.
      EXPECT_TRUE(line.find(": note: ") != std::string::npos ||
                  line == "lab 1/errors.asm: 5 errors, 1 warning")
          << "only notes and the count line are left to the matcher: " << line;
      continue;
    }
    // The whole match and five groups: file, line, column, severity and message.
    ASSERT_EQ(match.size(), 6u);
    EXPECT_EQ(match[1], "lab 1/errors.asm");
    // Gathers a place such as "14:1 error", so that one comparison at the end covers lines,
    // columns and severities together with their order.
    places.push_back(std::string(match[2]) + ":" + std::string(match[3]) + " " +
                     std::string(match[4]));
    EXPECT_FALSE(std::string(match[5]).empty());
  }
  // The five errors of the example in the order of the source, then the warning for the lines
  // added above.
  EXPECT_EQ(places, (std::vector<std::string>{"14:1 error", "19:9 error", "20:1 error",
                                              "25:9 error", "26:13 error", "29:1 warning"}));
  // A line without a column is read too.
  std::smatch match;
  // The file name holds a colon itself. The expression has to give "a:b.asm" to the file and 7 to
  // the line, and leave the column group empty.
  const std::string noColumn = "a:b.asm:7: error: x (y)";
  ASSERT_TRUE(std::regex_match(noColumn, match, matcher));
  EXPECT_EQ(match[1], "a:b.asm");
  EXPECT_EQ(match[2], "7");
  EXPECT_EQ(match[3], "");

  // The VS Code extension's problem matcher uses the same expression, written as JSON.
  std::string json;
  // A backslash is doubled inside a JSON string: "\d" in the manual stands as "\\d" in
  // package.json.
  for (const char c : expression) {
    json += c == '\\' ? "\\\\" : std::string(1, c);
  }
  const std::string extension = contentsOf(kExtension / "package.json");
  // Compares text instead of parsing the JSON, so the order of the keys and their ten blanks of
  // indentation count too: formatting package.json anew makes this fail. The numbers tie each
  // field to its group in the expression.
  EXPECT_NE(extension.find("\"regexp\": \"" + json +
                           "\",\n          \"file\": 1,\n"
                           "          \"line\": 2,\n          \"column\": 3,\n"
                           "          \"severity\": 4,\n          \"message\": 5\n"),
            std::string::npos)
      << "the problem matcher of " << kExtension << " differs from the manual's";
}

// The manual and the manual page show the example's check as kelm-check prints it.
TEST(CheckE2eTest, ManualAndManualPageShowTheRealOutput) {
  const test::TempDirectory work;
  fs::copy_file(kExamples / "errors.asm", work.path() / "errors.asm");
  const ProcessResult result = runProcess(kCheck, {"errors.asm"}, work.path(), {});
  // With no output the searches below would look for little more than the frames around it.
  ASSERT_FALSE(result.stdoutBytes.empty());
  // The output has to fill a fenced block of the manual exactly, from its first line to its last.
  EXPECT_NE(contentsOf(kManual).find("```\n" + result.stdoutBytes + "```\n"), std::string::npos)
      << kManual;
  // The manual page writes the hyphen of the command as "\-", and ".fi" closes the block that
  // shows lines unfilled. A change of any message in the example has to be made in both documents.
  EXPECT_NE(contentsOf(KELM_CHECK_MANUAL)
                .find("$ kelm\\-check errors.asm\n" + result.stdoutBytes + ".fi\n"),
            std::string::npos)
      << KELM_CHECK_MANUAL;
}

// Every warning is named in --help, in the manual's table and in the manual page, and no
// other name is.
TEST(CheckE2eTest, EveryWarningIsDocumented) {
  // The order matters: the names are joined below and compared with the list in --help. A new
  // warning has to be added here at the same position as there.
  const std::vector<std::string> names{
      "jump-range",      "stack-size",    "stack-repeated",     "directive-in-data",
      "duplicate-label", "label-name",    "jump-to-data",       "data-range",
      "reserve-blank",   "number-suffix", "register-as-number", "after-endseg",
      "ctrl-z",          "label-blank",   "data-colon",         "code-in-data"};
  const test::TempDirectory work;
  const std::string help = runProcess(kCheck, {"--help"}, work.path(), {}).stdoutBytes;
  const std::string manualText = contentsOf(kManual);
  const std::string manual = contentsOf(KELM_CHECK_MANUAL);
  std::string helpList;
  for (const std::string& name : names) {
    // The form of a row in the manual's table: the option in backquotes in the first column.
    EXPECT_NE(manualText.find("| `-W" + name + "` |"), std::string::npos) << name;
    std::string escaped;
    // In the manual page's source each hyphen is written "\-": "jump-range" becomes "jump\-range".
    for (const char c : name) {
      escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    }
    EXPECT_NE(manual.find(".B \\-W" + escaped + "\n"), std::string::npos) << name;
    // Builds "jump-range, stack-size, ..." with a comma and a blank between the names and none
    // before the first.
    helpList += (helpList.empty() ? "" : ", ") + name;
    // Each name turns its warning off, and no other name is taken.
    EXPECT_EQ(runProcess(kCheck, {"-Wno-" + name, "--version"}, work.path(), {}).status, 0) << name;
  }
  // The help breaks its long list over several lines. Turning newlines into blanks and then
  // shrinking every run of blanks after a comma to one gives the list as a single line, wherever
  // it was broken.
  std::string unwrapped = help;
  std::replace(unwrapped.begin(), unwrapped.end(), '\n', ' ');
  for (std::size_t at = unwrapped.find(",  "); at != std::string::npos;
       at = unwrapped.find(",  ")) {
    // Removes one blank and searches again from the start, so an indentation of several blanks is
    // worn down one at a time. The loop ends because the text gets shorter on each pass.
    unwrapped.erase(at + 1, 1);
  }
  // The full stop right after the last name shows that --help lists no further warning.
  EXPECT_NE(unwrapped.find("Warnings: " + helpList + "."), std::string::npos) << help;
  // Status 2 is that of a wrong command line. The loop above gets 0 for each real name, so
  // together they show that the name is looked at even when only --version is asked for.
  EXPECT_EQ(runProcess(kCheck, {"-Wno-frob", "--version"}, work.path(), {}).status, 2);
}

// The manual's Makefile rebuilds after a failed check: the failed target is removed.
TEST(CheckE2eTest, ManualsMakefileChecksAgainAfterAFailure) {
  if (std::system("command -v make > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "make is not installed";
  }
  const std::string manualText = contentsOf(kManual);
  const std::size_t begin = manualText.find("```make\n");
  ASSERT_NE(begin, std::string::npos) << kManual << " gives no Makefile";
  // Searched from behind the opening fence, whose 8 characters are "```make" and the newline; a
  // search from begin would find that fence again.
  const std::size_t end = manualText.find("```", begin + 8);
  const test::TempDirectory work;
  // The length leaves out the 8 characters of the opening fence, so the file is just the text
  // between the fences, with its last newline.
  std::ofstream(work.path() / "Makefile") << manualText.substr(begin + 8, end - begin - 8);
  // The script puts the directory of kelm-check first in PATH, because the Makefile calls it by
  // name. It makes prog.bin twice from a source with an error and once from a corrected one. "set
  // +e" lets it go on after a failing make, and each status goes to a file to be judged below.
  std::ofstream(work.path() / "run.sh")
      << "PATH='" << kCheck.parent_path().string() << "':$PATH\n"
      << "printf '!codeseg\\nfrob\\n' > prog.asm\n"
      << "set +e\n"
      << "make prog.bin > first.out 2>&1; echo $? > first.status\n"
      << "ls > first.files\n"
      << "make prog.bin > second.out 2>&1; echo $? > second.status\n"
      << "printf '!codeseg\\nnop\\n' > prog.asm\n"
      << "make prog.bin > third.out 2>&1; echo $? > third.status\n";
  ASSERT_TRUE(runShell(work.path() / "run.sh", work.path()));
  EXPECT_NE(contentsOf(work.path() / "first.status"), "0\n");
  // Listed between the first and the second make. An image is written even for a source with
  // errors, so if it stayed, make would find it newer than the source and take it as done.
  EXPECT_EQ(contentsOf(work.path() / "first.files").find("prog.bin"), std::string::npos);
  EXPECT_NE(contentsOf(work.path() / "second.status"), "0\n")
      << "the failed source was not checked again";
  // The error is told again, which shows that kelm-check itself ran the second time and not only
  // that make failed.
  EXPECT_NE(contentsOf(work.path() / "second.out").find("error: "), std::string::npos);
  EXPECT_EQ(contentsOf(work.path() / "third.status"), "0\n");
  // The length is given because the image holds zero bytes: without it the string would end at the
  // first of them, after two bytes.
  EXPECT_EQ(contentsOf(work.path() / "prog.bin"), std::string("s\x80\0d\0\0c\x01\0\0", 10));
}

// The manual's workflow of GitHub Actions: its step of kelm-check, run as the job runs it,
// succeeds though the source has errors, and writes the SARIF log that its upload names.
TEST(CheckE2eTest, ManualsWorkflowWritesTheLogItUploads) {
  const std::string readme = contentsOf(kManual);
  const std::string step = "run: build/kelm-check ";
  const std::size_t begin = readme.find(step);
  ASSERT_NE(begin, std::string::npos) << kManual << " gives no step of kelm-check";
  // Skips "run: ", 5 characters, and takes the rest of that line as the shell command.
  const std::string command = readme.substr(begin + 5, readme.find('\n', begin) - begin - 5);
  // Searched from the step onwards, so the upload found is one that comes after the check in the
  // workflow.
  const std::size_t upload = readme.find("sarif_file: ", begin);
  ASSERT_NE(upload, std::string::npos) << kManual << " uploads no log";
  // "sarif_file: " has 12 characters; the name after it runs to the end of the line. Taking both
  // the command and the name from the manual makes the test fail when the two no longer agree.
  const std::string uploaded = readme.substr(upload + 12, readme.find('\n', upload) - upload - 12);
  const test::TempDirectory work;
  fs::create_directory(work.path() / "build");
  // The command names the program as build/kelm-check, so the copy has to stand at that path under
  // the directory the script runs in.
  fs::copy_file(kCheck, work.path() / "build" / "kelm-check");
  std::ofstream(work.path() / "prog.asm") << "!codeseg\njmp strat\nstart: ret\n";
  // With "set -e" a command that ends with a failure ends the script too, which the assertion
  // below then reports. The source jumps to "strat", a label it does not define, so there is an
  // error to be logged.
  std::ofstream(work.path() / "run.sh") << "set -e\n" << command << "\n";
  ASSERT_TRUE(runShell(work.path() / "run.sh", work.path())) << command;
  const std::string log = contentsOf(work.path() / uploaded);
  // The version that a SARIF 2.1.0 log states of itself; the rule id after it shows that the error
  // of the source is in the log.
  EXPECT_NE(log.find("\"version\":\"2.1.0\""), std::string::npos) << uploaded << ": " << log;
  EXPECT_NE(log.find("\"ruleId\":\"E1\""), std::string::npos) << log;
}

TEST(CheckE2eTest, ExampleWithoutErrorsRemovesAStaleReport) {
  const test::TempDirectory work;
  fs::copy_file(kExamples / "first.asm", work.path() / "first.asm");
  // A report left by an earlier run. If it stayed beside a source that is now right, it would tell
  // of errors that are gone.
  std::ofstream(work.path() / "first.err") << "old";
  // "/l", kelm's own option for a listing, is taken by kelm-check as well; the last check of this
  // test looks for the file.
  const ProcessResult result = runProcess(kCheck, {"first.asm", "/l"}, work.path(), {});
  EXPECT_EQ(result.status, 0);
  // The removal is told on a line of its own before the result, so a user's file does not vanish
  // unannounced.
  EXPECT_EQ(result.stdoutBytes,
            "first.err: removed, the report of an earlier run (the source has no errors now)\n"
            "first.asm: no errors\n");
  EXPECT_FALSE(fs::exists(work.path() / "first.err"));
  EXPECT_EQ(contentsOf(work.path() / "first.bin"),
            contentsOf(kCases / "example_first" / "expected" / "first.bin"));
  EXPECT_TRUE(fs::is_regular_file(work.path() / "first.lst"));
}

// kelm's console messages of a failure go to standard error, in UTF-8, with their meaning;
// an output that cannot be written is a failure.
TEST(CheckE2eTest, FailuresAreToldOnStandardErrorInUtf8) {
#ifdef KELM_E2E_SANITIZED
  GTEST_SKIP() << "a sanitized kelm-check needs more than the address space given here";
#endif
  // The script makes three failures. missing.asm does not exist. big.asm has 40000000 bytes, more
  // than the 32768 KiB (33554432 bytes) of address space that ulimit leaves; the parentheses keep
  // that limit to one run. For fine.asm the output goes to /dev/full, where every write fails for
  // lack of space.
  const test::TempDirectory work;
  std::ofstream(work.path() / "run.sh")
      << "head -c 40000000 /dev/zero | tr '\\0' ';' > big.asm\n"
      << "set +e\n"
      << "'" << kCheck.string() << "' missing.asm > missing.out 2> missing.err\n"
      << "echo $? > missing.status\n"
      << "(ulimit -v 32768; '" << kCheck.string() << "' big.asm > big.out 2> big.err)\n"
      << "echo $? > big.status\n"
      << "printf '!codeseg\\nnop\\n' > fine.asm\n"
      << "'" << kCheck.string() << "' fine.asm > /dev/full\n"
      << "echo $? > full.status\n";
  ASSERT_TRUE(runShell(work.path() / "run.sh", work.path()));
  EXPECT_EQ(contentsOf(work.path() / "missing.status"), "1\n");
  // Standard output stays empty on a failure, so a tool that reads the results from it never meets
  // these messages.
  EXPECT_EQ(contentsOf(work.path() / "missing.out"), "");
  EXPECT_EQ(contentsOf(work.path() / "missing.err"),
            asString(u8"Невозмлжно открыть файл : missing.asm (cannot open the file)\n"));
  EXPECT_EQ(contentsOf(work.path() / "big.status"), "1\n");
  EXPECT_EQ(contentsOf(work.path() / "big.out"), "");
  EXPECT_EQ(contentsOf(work.path() / "big.err"),
            asString(u8"Недостаточно памяти для трансляции. (not enough memory for the "
                     u8"assembly)\n"));
  // A run that ends for lack of memory leaves no image behind.
  EXPECT_FALSE(fs::exists(work.path() / "big.bin"));
  // What cannot be told is a failure too.
  EXPECT_EQ(contentsOf(work.path() / "full.status"), "1\n");
}

// One source for each warning, with what kelm-check says of it; -Wno-NAME leaves it out.
struct WarningCase {
  // As in the options: "jump-range" is both switched off by -Wno-jump-range and named in the
  // message as [-Wjump-range].
  const char* name;  // the warning's
  std::string source;
  // May hold a note line after the warning. Notes are not counted: the count line says "1 warning"
  // for every case.
  std::string said;  // before the count line
};

// GoogleTest finds this by the argument's type and uses it to show the parameter; without it a
// failure would print the bytes of the structure.
void PrintTo(const WarningCase& c, std::ostream* out) {
  *out << c.name;
}

// Filler that moves a label away from its jump by a chosen number of statements.
std::string nops(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "nop\n";
  }
  return text;
}

class CheckWarningE2eTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(CheckWarningE2eTest, WarningAtItsPlaceAndKelmsOwnOutputs) {
  // The locale is set while the constants of this file are initialised, before any test runs, and
  // the child processes inherit it. If that failed, the English texts below could not be expected.
  ASSERT_TRUE(kEnglishLocale);
  const WarningCase& c = GetParam();
  const test::TempDirectory work;
  // The same source goes into two directories, as both programs write t.bin beside it and the
  // second would otherwise replace the image of the first.
  fs::create_directory(work.path() / "kelm");
  for (const fs::path& name : {work.path() / "t.asm", work.path() / "kelm" / "t.asm"}) {
    std::ofstream(name, std::ios::binary) << c.source;
  }
  const ProcessResult result = runProcess(kCheck, {"t.asm"}, work.path(), {});
  ASSERT_EQ(result.failure, "");
  // A warning alone does not make the check fail.
  EXPECT_EQ(result.status, 0);
  // The whole output is compared, so a second warning that the source gives by accident fails the
  // case. Each source has to trigger its own warning and no other.
  EXPECT_EQ(result.stdoutBytes, c.said + "t.asm: no errors, 1 warning\n");

  // The image is kelm's.
  const ProcessResult kelm = runProcess(KELM_EXECUTABLE, {"t.asm"}, work.path() / "kelm", {});
  ASSERT_EQ(kelm.status, 0);
  // The traps are only told of, not mended: kelm-check must produce the same bytes as kelm, even
  // where the program will not do what was meant.
  EXPECT_EQ(contentsOf(work.path() / "t.bin"), contentsOf(work.path() / "kelm" / "t.bin"));

  const std::string off = std::string("-Wno-") + c.name;
  const ProcessResult quiet = runProcess(kCheck, {off, "t.asm"}, work.path(), {});
  // With its one warning off, the source counts as having none, and the count line no longer
  // mentions warnings.
  EXPECT_EQ(quiet.stdoutBytes, "t.asm: no errors\n");
  // Here the option follows the file name and still applies. The warning now gives status 1, where
  // the same source gave 0 above.
  const ProcessResult strict = runProcess(kCheck, {"t.asm", "-Werror"}, work.path(), {});
  EXPECT_EQ(strict.status, 1);
}

// The numbers in the texts are values cut to their width. A stack of 70000 leaves 70000 - 65536 =
// 4464 in 16 bits; 300 leaves 300 - 256 = 44, or 2ch, in a byte; the jump that lands at 2 - 128 =
// -126 comes out as 65536 - 126 = 65410. A new warning needs a case here as well as its name in
// EveryWarningIsDocumented.
INSTANTIATE_TEST_SUITE_P(
    Warnings, CheckWarningE2eTest,
    ::testing::Values(
        // 128 is 80h, which the processor reads as -128: it lands 2 - 128 bytes from 0.
        WarningCase{"jump-range", "!codeseg\njmp far\n" + nops(128) + "far: ret\n",
                    "t.asm:2:5: warning: the jump to 'far' is 128 bytes long, but a jump "
                    "reaches -128 to 127: it lands at code address 65410 [-Wjump-range]\n"},
        WarningCase{"stack-size", "!stackseg 70000\n",
                    "t.asm:1:11: warning: the stack size 70000 does not fit in 16 bits: the "
                    "stack is 4464 bytes [-Wstack-size]\n"},
        WarningCase{"stack-repeated", "!stackseg 100h\n!stackseg 20\n",
                    "t.asm:2:1: warning: the stack size is set again: this later value, 20 "
                    "bytes, wins [-Wstack-repeated]\n"
                    "t.asm:1:1: note: the stack size was set here before\n"},
        WarningCase{"directive-in-data", "!dataseg\n!endseg 5\n",
                    "t.asm:2:1: warning: '!endseg 5' inside a data section is no directive but "
                    "a data line: it defines the label '!endseg' [-Wdirective-in-data]\n"},
        WarningCase{"duplicate-label", "!codeseg\nLoop: nop\nLOOP: jmp loop\n",
                    "t.asm:3:1: warning: the label 'loop' is defined again: the jumps to it go "
                    "to this later definition [-Wduplicate-label]\n"
                    "t.asm:2:1: note: 'loop' was first defined here\n"},
        WarningCase{"label-name", "!codeseg\nax: ret\n",
                    "t.asm:2:1: warning: the label 'ax' has the name of a register "
                    "[-Wlabel-name]\n"},
        WarningCase{"jump-to-data", "!dataseg\nd 1\n!codeseg\njmp d\n",
                    "t.asm:4:5: warning: 'd' is a data label: the jump lands at code address 0, "
                    "the label's address in the data segment [-Wjump-to-data]\n"
                    "t.asm:2:1: note: 'd' is defined here, in a data section\n"},
        WarningCase{"data-range", "!dataseg\nx 300\n",
                    "t.asm:2:3: warning: 300 does not fit in a byte: the byte stored is 2ch "
                    "[-Wdata-range]\n"},
        WarningCase{"reserve-blank", "!dataseg\nx ? 4\n",
                    "t.asm:2:3: warning: '?' followed by a blank reserves nothing, and the 4 "
                    "after it is a byte of its own (a reservation is written ?4) "
                    "[-Wreserve-blank]\n"},
        WarningCase{"number-suffix", "!dataseg\nx 12hello\n",
                    "t.asm:2:3: warning: '12hello' is read as 12h, which is 18: the text after "
                    "the letter 'h' is ignored [-Wnumber-suffix]\n"},
        WarningCase{"register-as-number", "!dataseg\nx ah\n",
                    "t.asm:2:3: warning: 'ah' in data is the hexadecimal number 10, not the "
                    "register [-Wregister-as-number]\n"},
        WarningCase{"after-endseg", "!codeseg\nnop\n!endseg\nret\n",
                    "t.asm:4:1: warning: the lines after '!endseg' are neither assembled nor "
                    "checked [-Wafter-endseg]\n"
                    "t.asm:3:1: note: the source ends here\n"},
        WarningCase{"ctrl-z", "!codeseg\nnop\n\x1A\nret\n",
                    "t.asm:3:1: warning: a Ctrl-Z ends the file here: the text after it is "
                    "neither assembled nor listed [-Wctrl-z]\n"},
        WarningCase{"label-blank", "!codeseg\njmp start:\nstart: ret\n",
                    "t.asm:2:1: warning: the label 'jmp start' holds a blank: a ':' ends a "
                    "label, so this line holds no statement [-Wlabel-blank]\n"},
        WarningCase{"data-colon", "!dataseg\nmsg: 1 2 3\n",
                    "t.asm:2:1: warning: the data label 'msg:1' holds a ':', and the number "
                    "after it is part of the name: data labels are written without ':' "
                    "[-Wdata-colon]\n"},
        WarningCase{"code-in-data", "!dataseg\nuld ah\n",
                    "t.asm:2:1: warning: 'uld ah' is a statement, but this is a data section: "
                    "the line defines the label 'uld' (is '!codeseg' missing?) "
                    "[-Wcode-in-data]\n"}),
    [](const ::testing::TestParamInfo<WarningCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "jump-range"
      // becomes "jump_range".
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// A program without traps gives no warning: every example, and the benchmark's valid shapes.
TEST(CheckE2eTest, NoWarningOnTheExamplesAndValidPrograms) {
  const test::TempDirectory work;
  std::vector<std::string> sources;
  // Takes whatever the directory holds, so an example added later is checked without a change
  // here. Each is copied, as the outputs are written beside the source.
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    fs::copy_file(entry.path(), work.path() / entry.path().filename());
    sources.push_back(entry.path().filename().string());
  }
  // The generator is a Python script. Without python3 the examples are still checked, and the
  // message tells what was left out.
  if (std::system("python3 --version > /dev/null 2>&1") == 0) {
    for (const char* shape : {"realistic", "valid", "labels", "mixed", "comments", "long"}) {
      const std::string name = std::string(shape) + ".asm";
      // The paths are put in single quotes for the shell, so blanks in them do no harm.
      const std::string command = "python3 '" + std::string(KELM_SOURCE_GENERATOR) + "' " + shape +
                                  " 3000 -o '" + (work.path() / name).string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      sources.push_back(name);
    }
  } else {
    std::cout << "the benchmark's programs are skipped: python3 is not installed\n";
  }
  // All the sources go into a single run, which also tries kelm-check with many files; its output
  // holds a count line for each and its status is that of them all together.
  const ProcessResult result = runProcess(kCheck, sources, work.path(), {});
  // Looks for the word anywhere in the output, in the warnings themselves and in the count lines.
  EXPECT_EQ(result.stdoutBytes.find("warning"), std::string::npos) << result.stdoutBytes;
  EXPECT_EQ(result.status, 1);  // errors.asm has errors
  EXPECT_NE(result.stdoutBytes.find("valid.asm: no errors\n"), std::string::npos);
}

// The texts are Russian when the locale asks for it: LC_ALL, then LC_MESSAGES, then LANG.
TEST(CheckE2eTest, RussianUnderARussianLocale) {
  const test::TempDirectory work;
  std::ofstream(work.path() / "t.asm") << "!dataseg\nx 300\n";
  const std::string check = "'" + kCheck.string() + "'";
  // The script first unsets the variables, since this test program has set LC_ALL for its child
  // processes. Then LANG alone, LC_MESSAGES over an English LANG, and LANG under two empty
  // variables must each give Russian; LC_ALL=C over a Russian LANG, and no variable at all, must
  // give English.
  std::ofstream(work.path() / "run.sh")
      << "unset LC_ALL LC_MESSAGES LANG\n"
      << "LANG=ru_RU.UTF-8 " << check << " t.asm > lang.out\n"
      << "LC_MESSAGES=ru_RU.UTF-8 LANG=en_US.UTF-8 " << check << " t.asm > messages.out\n"
      << "LC_ALL= LC_MESSAGES= LANG=ru " << check << " t.asm > empty.out\n"
      << "LC_ALL=C LANG=ru_RU.UTF-8 " << check << " t.asm > c.out\n"
      << check << " t.asm > none.out\n"
      << "set +e\n"
      << "LANG=ru_RU.UTF-8 " << check << " --frob 2> usage.err\n"
      << "echo $? > usage.status\n";
  ASSERT_TRUE(runShell(work.path() / "run.sh", work.path()));
  // Only the explanation is translated. The place, the word "warning" and the name in brackets
  // stay as they are in English, so the manual's problem matcher reads these lines too.
  const std::string russian = asString(
      u8"t.asm:2:3: warning: 300 не умещается в байт: записан байт 2ch [-Wdata-range]\n"
      u8"t.asm: ошибок нет, 1 предупреждение\n");
  const std::string english =
      "t.asm:2:3: warning: 300 does not fit in a byte: the byte stored is 2ch [-Wdata-range]\n"
      "t.asm: no errors, 1 warning\n";
  EXPECT_EQ(contentsOf(work.path() / "lang.out"), russian);
  EXPECT_EQ(contentsOf(work.path() / "messages.out"), russian);
  // An empty variable counts as one that is not set, so the choice falls through to LANG, where
  // "ru" is enough without a country or an encoding.
  EXPECT_EQ(contentsOf(work.path() / "empty.out"), russian);
  // LC_ALL comes first: its "C" wins over the Russian LANG.
  EXPECT_EQ(contentsOf(work.path() / "c.out"), english);
  EXPECT_EQ(contentsOf(work.path() / "none.out"), english);
  // Messages about a wrong command line follow the locale too; they go to standard error and give
  // status 2, unlike the 1 for errors in a source.
  EXPECT_EQ(contentsOf(work.path() / "usage.err"),
            asString(u8"kelm-check: неизвестный ключ «--frob»\n"
                     u8"Запуск: kelm-check [КЛЮЧ]... ИМЯ.asm...\n"
                     u8"Подробнее: kelm-check --help\n"));
  EXPECT_EQ(contentsOf(work.path() / "usage.status"), "2\n");
}

}  // namespace
}  // namespace kelm::e2e
