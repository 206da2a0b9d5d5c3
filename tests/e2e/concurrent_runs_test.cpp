// Two kelm runs at the same time in one directory, of prog.asm and of prog.a, whose outputs
// share their names, again and again: every run succeeds. A run replaces a file and frees
// it; the other run's new file may get its number; neither run may take that file for one
// of its own and refuse it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kelm_under_test.h"
#include "support/temp_directory.h"

extern char** environ;

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

const KelmUnderTest kKelm = kelmUnderTest(KELM_EXECUTABLE);

constexpr int kRunsEach = 120;

// Runs kelm on `source` in `directory` kRunsEach times, one after another; gives how many
// of them failed.
int runsThatFail(const fs::path& directory, const char* source) {
  int failed = 0;
  for (int run = 0; run < kRunsEach; ++run) {
    std::string program = kKelm.executable.string();
    std::string sourceName = (directory / source).string();
    std::string option = "/l";
    char* argv[] = {program.data(), sourceName.data(), option.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const bool started =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (!started || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      ++failed;
    }
  }
  return failed;
}

TEST(ConcurrentRunsTest, RunsWhoseOutputsShareNamesAllSucceed) {
  if (kKelm.windows) {
    GTEST_SKIP() << "a POSIX file system's numbers are what is tested";
  }
  const test::TempDirectory work;
  std::ofstream(work.path() / "prog.asm") << "!codeseg\nl: nop\njmp l\nfrob\n";
  std::ofstream(work.path() / "prog.a") << "!codeseg\nnop\nnop\nfrob\n";
  const pid_t other = ::fork();
  if (other == 0) {
    ::_exit(std::min(runsThatFail(work.path(), "prog.a"), 100));
  }
  const int failedHere = runsThatFail(work.path(), "prog.asm");
  int status = -1;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_EQ(failedHere, 0) << "runs of prog.asm failed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "runs of prog.a failed: " << status;
}

}  // namespace
}  // namespace kelm::e2e
