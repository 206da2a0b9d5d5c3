// The runner's bounds on a run, which keep a kelm that never stops writing from filling the
// disk or the runner's memory: every file it writes ends at the largest size, and a console
// text without end ends the run.

#include "kelm_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/temp_directory.h"

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kLargestFile = std::uintmax_t{64} << 20;

TEST(ProcessBoundsTest, AFileWrittenWithoutEndStopsAtTheLargestSize) {
  const test::TempDirectory work;
  const ProcessResult run = runProcess("/bin/sh", {"-c", "exec yes > endless"}, work.path(), {});
  // The signal of the file-size limit ends the writer, as it does by default.
  EXPECT_EQ(run.failure, "killed by signal " + std::to_string(SIGXFSZ));
  EXPECT_EQ(fs::file_size(work.path() / "endless"), kLargestFile);
}

TEST(ProcessBoundsTest, AFileLimitOfTheCaseStaysBelowTheLargestSize) {
  const test::TempDirectory work;
  ProcessLimits limits;
  limits.fileSizeBytes = 1000;
  const ProcessResult run =
      runProcess("/bin/sh", {"-c", "exec yes > endless"}, work.path(), limits);
  EXPECT_EQ(run.failure, "killed by signal " + std::to_string(SIGXFSZ));
  EXPECT_EQ(fs::file_size(work.path() / "endless"), 1000u);
}

TEST(ProcessBoundsTest, AConsoleTextWithoutEndEndsTheRun) {
  const test::TempDirectory work;
  const ProcessResult run = runProcess("/usr/bin/yes", {}, work.path(), {});
  EXPECT_EQ(run.status, -1);
  EXPECT_NE(run.failure.find("printed more than"), std::string::npos) << run.failure;
  EXPECT_LT(run.stdoutBytes.size(), std::size_t{65} << 20);
}

}  // namespace
}  // namespace kelm::e2e
