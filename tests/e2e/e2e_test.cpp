// Runs kelm on every case under cases/ and compares what it leaves, byte for byte.
//
// A case is a directory holding:
//   input/     the files the run starts with, copied into a fresh directory (prog.asm ...)
//   example    optional: the name of a program under examples/, copied there as well, so
//              that the bundled examples are assembled as they stand
//   command    the arguments, one per line; without it the one argument prog.asm
//   setup      optional: a shell script run in that directory before kelm
//   options    optional: "unprivileged" (run as nobody when the tests run as root, so that
//              file permissions bind), "address-space-mb N" (a memory limit),
//              "file-size-limit N" (the largest file the run may write, in bytes),
//              "without-sanitizers" (skipped when kelm is built with sanitizers, whose
//              own needs the case would measure, as a limit of the address space),
//              "posix-only" (skipped with kelm for Windows: a case that cannot exist
//              there, as a FIFO or /dev/full)
//   expected/  "status" and "stdout" of the run, and every regular file the directory must
//              hold afterwards that it did not hold, unchanged, before kelm ran
// The title line of an expected listing carries a date: the run's own date must be the
// local time of the run, and is compared as the expected one.
// Every case that succeeds runs a second time with the listing option switched, and must
// write the same image, report and console text: the listing only reads the assembly.
// The kelm run is the build's own unless the environment names another (kelm_under_test.h).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "golden_diff.h"
#include "kelm_process.h"
#include "kelm_under_test.h"
#include "support/temp_directory.h"

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kCases = KELM_E2E_CASES;
const KelmUnderTest kKelm = kelmUnderTest(KELM_EXECUTABLE);
const fs::path kExamples = KELM_EXAMPLES;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The regular files below a directory by their relative names; links are not followed.
std::map<std::string, std::string> regularFiles(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) {
    return files;
  }
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file()) {
      continue;
    }
    files[fs::relative(entry.path(), root).generic_string()] = test::contentsOf(entry.path());
  }
  return files;
}

struct Case {
  fs::path directory;
  std::vector<std::string> arguments{"prog.asm"};
  std::string example;
  ProcessLimits limits;
  bool needsPlainBuild = false;
  bool posixOnly = false;
  int status = 0;
  std::string stdoutBytes;
  std::map<std::string, std::string> expectedFiles;

  explicit Case(const fs::path& caseDirectory) : directory(caseDirectory) {
    if (fs::exists(directory / "command")) {
      arguments = linesOf(test::contentsOf(directory / "command"));
    }
    if (fs::exists(directory / "example")) {
      example = linesOf(test::contentsOf(directory / "example")).at(0);
    }
    if (fs::exists(directory / "options")) {
      for (const std::string& option : linesOf(test::contentsOf(directory / "options"))) {
        if (option == "unprivileged") {
          limits.unprivileged = true;
        } else if (option == "posix-only") {
          posixOnly = true;
        } else if (option == "without-sanitizers") {
          needsPlainBuild = true;
        } else if (option.starts_with("address-space-mb ")) {
          limits.addressSpaceBytes = std::stoul(option.substr(17)) * 1024 * 1024;
        } else if (option.starts_with("file-size-limit ")) {
          limits.fileSizeBytes = std::stoul(option.substr(16));
        }
      }
    }
    expectedFiles = regularFiles(directory / "expected");
    status = std::stoi(expectedFiles.at("status"));
    stdoutBytes = kKelm.consoleText(expectedFiles.at("stdout"));
    // Windows has no other user to run as: its read-only attribute binds everyone.
    limits.unprivileged = limits.unprivileged && !kKelm.windows;
    expectedFiles.erase("status");
    expectedFiles.erase("stdout");
  }
};

struct RunResult {
  ProcessResult process;
  std::map<std::string, std::string> before;  // the files as kelm found them
  std::map<std::string, std::string> files;   // the files as kelm left them
  std::time_t started = 0;
  std::time_t ended = 0;
};

RunResult runCase(const Case& testCase, const std::vector<std::string>& arguments) {
  const test::TempDirectory work;
  if (fs::exists(testCase.directory / "input")) {
    fs::copy(testCase.directory / "input", work.path(), fs::copy_options::recursive);
  }
  if (!testCase.example.empty()) {
    fs::copy_file(kExamples / testCase.example, work.path() / testCase.example);
  }
  if (testCase.limits.unprivileged) {
    fs::permissions(work.path(), fs::perms::all);
  }
  if (fs::exists(testCase.directory / "setup") &&
      !runShell(testCase.directory / "setup", work.path())) {
    throw std::runtime_error("the setup script failed");
  }
  RunResult run;
  run.before = regularFiles(work.path());
  run.started = std::time(nullptr);
  run.process = runProcess(kKelm.executable, arguments, work.path(), testCase.limits);
  run.ended = std::time(nullptr);
  run.files = regularFiles(work.path());
  return run;
}

std::string listingDate(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  return std::to_string(local.tm_mday) + "." + std::to_string(local.tm_mon + 1) + "." +
         std::to_string(local.tm_year + 1900) + " " + std::to_string(local.tm_hour) + ":" +
         std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec);
}

// The listing with its date replaced by the expected one, once the date is checked to be
// the local time of the run.
std::string withExpectedDate(const std::string& expected, std::string actual,
                             const RunResult& run) {
  const auto dateIn = [](const std::string& listing) -> std::pair<std::size_t, std::size_t> {
    const std::size_t start = listing.find("\t\t");
    const std::size_t end = listing.find("\r\n");
    if (start == std::string::npos || end == std::string::npos || start > end) {
      return {0, 0};
    }
    return {start + 2, end - start - 2};
  };
  const auto [expectedAt, expectedLength] = dateIn(expected);
  const auto [actualAt, actualLength] = dateIn(actual);
  const std::string date = actual.substr(actualAt, actualLength);
  bool ofTheRun = false;
  for (std::time_t when = run.started - 1; when <= run.ended + 1; ++when) {
    ofTheRun = ofTheRun || date == listingDate(when);
  }
  EXPECT_TRUE(ofTheRun) << "the listing is dated " << date << ", not at the time of the run";
  actual.replace(actualAt, actualLength, expected.substr(expectedAt, expectedLength));
  return actual;
}

std::vector<std::string> withListingSwitched(std::vector<std::string> arguments) {
  const auto isListingOption = [](std::string option) {
    std::transform(option.begin(), option.end(), option.begin(), ::tolower);
    return option == "/l";
  };
  if (arguments.size() == 2 && isListingOption(arguments[1])) {
    arguments.pop_back();
  } else if (arguments.size() == 1) {
    arguments.emplace_back("/l");
  }
  return arguments;
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases)) {
    if (entry.is_directory()) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The cases whose run succeeds, with or without the listing option.
std::vector<std::string> successfulCaseNames() {
  std::vector<std::string> names = caseNames();
  std::erase_if(names, [](const std::string& name) { return Case(kCases / name).status != 0; });
  return names;
}

std::string testNameOf(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
}

void expectSameBytes(std::string_view expected, std::string_view actual, const std::string& what) {
  if (const std::string difference = describeDifference(expected, actual); !difference.empty()) {
    ADD_FAILURE() << what << ": " << difference;
  }
}

class GoldenCaseTest : public ::testing::TestWithParam<std::string> {};

#ifdef KELM_E2E_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

void skipIfNotForThisKelm(const Case& testCase) {
  if (testCase.needsPlainBuild && kSanitized) {
    GTEST_SKIP() << "the case needs a kelm built without sanitizers";
  }
  if (testCase.posixOnly && kKelm.windows) {
    GTEST_SKIP() << "the case cannot exist on Windows";
  }
}

TEST_P(GoldenCaseTest, OutputsAreExact) {
  const Case testCase(kCases / GetParam());
  skipIfNotForThisKelm(testCase);
  if (::testing::Test::IsSkipped()) {
    return;
  }
  const RunResult run = runCase(testCase, testCase.arguments);
  ASSERT_EQ(run.process.failure, "");
  EXPECT_EQ(run.process.status, testCase.status);
  expectSameBytes(testCase.stdoutBytes, run.process.stdoutBytes, "the console");

  for (const auto& [name, expected] : testCase.expectedFiles) {
    const auto actual = run.files.find(name);
    if (actual == run.files.end()) {
      ADD_FAILURE() << name << " was not written";
      continue;
    }
    const std::string compared =
        name.ends_with(".lst") ? withExpectedDate(expected, actual->second, run) : actual->second;
    expectSameBytes(expected, compared, name);
  }
  for (const auto& [name, contents] : run.files) {
    if (testCase.expectedFiles.contains(name)) {
      continue;
    }
    const auto input = run.before.find(name);
    if (input == run.before.end()) {
      ADD_FAILURE() << name << " was written but is not expected";
    } else {
      expectSameBytes(input->second, contents, "the file " + name + ", which kelm changed");
    }
  }
  for (const auto& [name, contents] : run.before) {
    EXPECT_TRUE(run.files.contains(name)) << "the file " << name << " is gone";
  }
}

class ListingInvarianceTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ListingInvarianceTest, ListingChangesNothingElse) {
  const Case testCase(kCases / GetParam());
  skipIfNotForThisKelm(testCase);
  if (::testing::Test::IsSkipped()) {
    return;
  }
  const RunResult run = runCase(testCase, testCase.arguments);
  const RunResult switched = runCase(testCase, withListingSwitched(testCase.arguments));
  ASSERT_EQ(switched.process.failure, "");
  EXPECT_EQ(switched.process.status, run.process.status);
  EXPECT_EQ(switched.process.stdoutBytes, run.process.stdoutBytes);
  const auto withoutListings = [](std::map<std::string, std::string> files) {
    std::erase_if(files, [](const auto& file) { return file.first.ends_with(".lst"); });
    return files;
  };
  EXPECT_EQ(withoutListings(switched.files), withoutListings(run.files));
}

// An example that no case assembles could stop assembling as its comments say.
TEST(ExamplesTest, EveryExampleIsAssembledByACase) {
  std::vector<std::string> assembled;
  for (const std::string& name : caseNames()) {
    assembled.push_back(Case(kCases / name).example);
  }
  for (const auto& entry : fs::directory_iterator(kExamples)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".asm") {
      EXPECT_NE(std::find(assembled.begin(), assembled.end(), name), assembled.end())
          << "no case under cases/ names the example " << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenCaseTest, ::testing::ValuesIn(caseNames()), testNameOf);
INSTANTIATE_TEST_SUITE_P(Cases, ListingInvarianceTest, ::testing::ValuesIn(successfulCaseNames()),
                         testNameOf);

}  // namespace
}  // namespace kelm::e2e
