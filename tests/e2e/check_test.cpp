// Runs the real kelm-check on the bundled examples: it must leave kelm's own outputs, tell
// of the errors in the form the README gives, and its lines must be read by the README's
// problem-matcher expression.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

const fs::path kCheck = KELM_CHECK_EXECUTABLE;
const fs::path kExamples = KELM_EXAMPLES;
const fs::path kCases = KELM_E2E_CASES;
const fs::path kReadme = KELM_README;
const fs::path kExtension = KELM_VSCODE_EXTENSION;

std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

// The README's problem-matcher expression: its one indented line that begins with "^".
std::string readmeProblemMatcher() {
  const std::string readme = contentsOf(kReadme);
  const std::size_t at = readme.find("\n    ^");
  if (at == std::string::npos) {
    return {};
  }
  const std::size_t begin = at + 5;
  return readme.substr(begin, readme.find('\n', begin) - begin);
}

TEST(CheckE2eTest, ErrorsOfTheExampleBesideKelmsOwnOutputs) {
  const test::TempDirectory work;
  fs::copy_file(kExamples / "errors.asm", work.path() / "errors.asm");
  const ProcessResult result = runProcess(kCheck, {"errors.asm"}, work.path(), {});
  ASSERT_EQ(result.failure, "");
  EXPECT_EQ(result.status, 1);
  // The errors of the example's report, by line.
  EXPECT_EQ(result.stdoutBytes,
            asString(u8"errors.asm:14: error: Непонятное определение (unknown definition)\n"
                     u8"errors.asm:19: error: Число задано неверно (bad number)\n"
                     u8"errors.asm:20: error: Неверное описание данных (bad data description)\n"
                     u8"errors.asm:25: error: Неверная команда (bad command)\n"
                     u8"errors.asm:26: error: Метка отсутсвует (missing label)\n"
                     u8"errors.asm: 5 errors\n"));
  const fs::path expected = kCases / "example_errors" / "expected";
  EXPECT_EQ(contentsOf(work.path() / "errors.bin"), contentsOf(expected / "errors.bin"));
  EXPECT_EQ(contentsOf(work.path() / "errors.err"), contentsOf(expected / "errors.err"));
}

TEST(CheckE2eTest, ReadmesProblemMatcherReadsTheErrorLines) {
  const std::string expression = readmeProblemMatcher();
  ASSERT_FALSE(expression.empty()) << kReadme << " gives no problem-matcher expression";
  const std::regex matcher(expression);

  const test::TempDirectory work;
  fs::create_directory(work.path() / "lab 1");
  fs::copy_file(kExamples / "errors.asm", work.path() / "lab 1" / "errors.asm");
  const ProcessResult result = runProcess(kCheck, {"lab 1/errors.asm"}, work.path(), {});
  std::istringstream lines(result.stdoutBytes);
  std::vector<std::string> files;
  std::vector<std::string> lineNumbers;
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_match(line, match, matcher)) {
      EXPECT_EQ(line, "lab 1/errors.asm: 5 errors") << "only the count line is no error line";
      continue;
    }
    ASSERT_EQ(match.size(), 5u);
    files.push_back(match[1]);
    lineNumbers.push_back(match[2]);
    EXPECT_EQ(match[3], "error");
    EXPECT_TRUE(std::string(match[4]).ends_with(")")) << match[4];
  }
  EXPECT_EQ(files, std::vector<std::string>(5, "lab 1/errors.asm"));
  EXPECT_EQ(lineNumbers, (std::vector<std::string>{"14", "19", "20", "25", "26"}));

  // The VS Code extension's problem matcher uses the same expression, written as JSON.
  std::string json;
  for (const char c : expression) {
    json += c == '\\' ? "\\\\" : std::string(1, c);
  }
  EXPECT_NE(contentsOf(kExtension / "package.json").find("\"regexp\": \"" + json + "\""),
            std::string::npos)
      << "the problem matcher of " << kExtension << " differs from the README's";
}

TEST(CheckE2eTest, ExampleWithoutErrorsRemovesAStaleReport) {
  const test::TempDirectory work;
  fs::copy_file(kExamples / "first.asm", work.path() / "first.asm");
  std::ofstream(work.path() / "first.err") << "old";
  const ProcessResult result = runProcess(kCheck, {"first.asm", "/l"}, work.path(), {});
  EXPECT_EQ(result.status, 0);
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
  EXPECT_EQ(contentsOf(work.path() / "missing.out"), "");
  EXPECT_EQ(contentsOf(work.path() / "missing.err"),
            asString(u8"Невозмлжно открыть файл : missing.asm (cannot open the file)\n"));
  EXPECT_EQ(contentsOf(work.path() / "big.status"), "1\n");
  EXPECT_EQ(contentsOf(work.path() / "big.out"), "");
  EXPECT_EQ(contentsOf(work.path() / "big.err"),
            asString(u8"Недостаточно памяти для трансляции. (not enough memory for the "
                     u8"assembly)\n"));
  EXPECT_FALSE(fs::exists(work.path() / "big.bin"));
  // What cannot be told is a failure too.
  EXPECT_EQ(contentsOf(work.path() / "full.status"), "1\n");
}

}  // namespace
}  // namespace kelm::e2e
