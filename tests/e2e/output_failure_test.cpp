// Every way an output can fail, for each of the three outputs, as one table: the real kelm
// on the source of output_failures/ (one error, so that all three outputs are written),
// with the failing output set up in a fresh directory.
//
// What every failure must give follows from the order of the outputs (the listing, then
// the image, then the report): the message "Невозмлжно открыть файл : " with the failing
// output's name, after the error count when the report fails; status 1; the outputs before
// it whole (output_failures/prog.lst and prog.bin); no file of the failing output or of
// any later one; every file that was there before unchanged.
//
// The listing option: a failing listing needs it; a failing image or report is run with
// and without it, since the listing before them must stay and, without the option, must
// not appear.
// With kelm for Windows (kelm_under_test.h), the ways of failing that cannot exist there
// are left out: a pipe, a device.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "golden_diff.h"
#include "kelm_process.h"
#include "kelm_under_test.h"
#include "support/temp_directory.h"

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(KELM_E2E_CASES).parent_path() / "output_failures";
const KelmUnderTest kKelm = kelmUnderTest(KELM_EXECUTABLE);

// The outputs in the order they are written.
enum class Output { listing, image, report };
constexpr Output kOutputs[] = {Output::listing, Output::image, Output::report};

std::string nameOf(Output output) {
  switch (output) {
    case Output::listing:
      return "prog.lst";
    case Output::image:
      return "prog.bin";
    case Output::report:
      return "prog.err";
  }
  return {};
}

// A way of failing. In `setup`, $out stands for the failing output's name.
struct Failure {
  const char* name;
  const char* setup;
  bool sourceIsTheOutput = false;  // the source itself bears the output's name
  bool unprivileged = false;       // so that the file's permissions bind, also for root
  bool posixOnly = false;          // a pipe or a device, which Windows does not have
};

const Failure kFailures[] = {
    {"cannot_be_created", "mkdir \"$out\""},
    {"is_a_pipe_nobody_reads", "mkfifo \"$out\"", false, false, true},
    {"hard_links_to_the_source", "ln prog.asm \"$out\""},
    {"links_to_the_source", "ln -s prog.asm \"$out\""},
    {"read_only", "printf old > \"$out\"; chmod 444 \"$out\"", false, true},
    {"would_be_the_source", "", true},
    {"write_fails", "ln -s /dev/full \"$out\"", false, false, true},
};

struct FailureCase {
  Output output;
  const Failure* failure;
  bool withListing;
};

std::vector<FailureCase> allCases() {
  std::vector<FailureCase> cases;
  for (const Failure& failure : kFailures) {
    for (const Output output : kOutputs) {
      cases.push_back({output, &failure, true});
      if (output != Output::listing) {
        cases.push_back({output, &failure, false});
      }
    }
  }
  return cases;
}

std::string describe(const FailureCase& failureCase) {
  const char* outputs[] = {"listing", "image", "report"};
  return std::string(outputs[static_cast<int>(failureCase.output)]) + "_" +
         failureCase.failure->name + (failureCase.withListing ? "_with_listing" : "");
}

std::string caseName(const ::testing::TestParamInfo<FailureCase>& info) {
  return describe(info.param);
}

void PrintTo(const FailureCase& failureCase, std::ostream* out) {
  *out << describe(failureCase);
}

// The regular files of a directory by name; links are not followed.
std::map<std::string, std::string> regularFiles(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (!entry.is_symlink() && entry.is_regular_file()) {
      files[entry.path().filename().string()] = test::contentsOf(entry.path());
    }
  }
  return files;
}

// A listing without its title line, which carries the date of the run.
std::string undated(const std::string& listing) {
  return listing.substr(std::min(listing.find("\r\n"), listing.size()));
}

void expectSameBytes(std::string_view expected, std::string_view actual, const std::string& what) {
  if (const std::string difference = describeDifference(expected, actual); !difference.empty()) {
    ADD_FAILURE() << what << ": " << difference;
  }
}

class OutputFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OutputFailureTest, FailingOutputEndsTheRunAndKeepsTheEarlierOnes) {
  const auto [output, failure, withListing] = GetParam();
  if (failure->posixOnly && kKelm.windows) {
    GTEST_SKIP() << "Windows has no such file";
  }
  const std::string failing = nameOf(output);
  const test::TempDirectory work;
  const std::string source = failure->sourceIsTheOutput ? failing : "prog.asm";
  fs::copy_file(kFixture / "prog.asm", work.path() / source);
  if (failure->unprivileged) {
    fs::permissions(work.path(), fs::perms::all);
  }
  const test::TempDirectory scripts;
  std::ofstream(scripts.path() / "setup") << "out=" << failing << "\n" << failure->setup << "\n";
  ASSERT_TRUE(runShell(scripts.path() / "setup", work.path()));
  const std::map<std::string, std::string> before = regularFiles(work.path());

  std::vector<std::string> arguments{source};
  if (withListing) {
    arguments.emplace_back("/l");
  }
  ProcessLimits limits;
  // Windows has no other user to run as: its read-only attribute binds everyone.
  limits.unprivileged = failure->unprivileged && !kKelm.windows;
  const ProcessResult run = runProcess(kKelm.executable, arguments, work.path(), limits);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.status, 1);
  const std::string errorsFound =
      output == Output::report ? test::contentsOf(kFixture / "errors_found") : "";
  expectSameBytes(
      kKelm.consoleText(errorsFound + test::contentsOf(kFixture / "cannot_open") + failing + "\n"),
      run.stdoutBytes, "the console");

  std::map<std::string, std::string> expected = before;
  if (withListing && output != Output::listing) {
    expected["prog.lst"] = undated(test::contentsOf(kFixture / "prog.lst"));
  }
  if (output == Output::report) {
    expected["prog.bin"] = test::contentsOf(kFixture / "prog.bin");
  }
  std::map<std::string, std::string> after = regularFiles(work.path());
  if (!before.contains("prog.lst") && after.contains("prog.lst")) {
    after["prog.lst"] = undated(after["prog.lst"]);
  }
  for (const auto& [name, bytes] : expected) {
    if (!after.contains(name)) {
      ADD_FAILURE() << name << " is missing";
    } else {
      expectSameBytes(bytes, after[name], name);
    }
  }
  for (const auto& [name, bytes] : after) {
    EXPECT_TRUE(expected.contains(name)) << name << " was written but is not expected";
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputFailureTest, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace kelm::e2e
