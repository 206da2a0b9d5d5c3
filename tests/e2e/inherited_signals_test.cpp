// kelm and the signals as it finds them when it starts: a broken pipe never ends it, even
// with SIGPIPE at its default (the test process's own pipe tests ignore it themselves), and
// a termination request that the starter holds blocked stays held: kelm runs to its end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "kelm_under_test.h"
#include "support/temp_directory.h"

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

const KelmUnderTest kKelm = kelmUnderTest(KELM_EXECUTABLE);

// Runs kelm prog.asm /l in `directory` after `prepare` has set the child's signals and
// console; gives the exit status, or -1 when kelm did not exit by itself.
int runPrepared(const fs::path& directory, const std::function<bool()>& prepare) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0 || !prepare()) {
      ::_exit(126);
    }
    ::execl(kKelm.executable.c_str(), "kelm", "prog.asm", "/l", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

bool defaultAndUnblocked(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  return ::signal(signal, SIG_DFL) != SIG_ERR && ::sigprocmask(SIG_UNBLOCK, &set, nullptr) == 0;
}

constexpr const char* kImage = "s\x80\0d\0\0c\x01\0\0";

// POSIX signals, which kelm for Windows does not meet.
class InheritedSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kKelm.windows) {
      GTEST_SKIP() << "POSIX signals";
    }
  }
};

TEST_F(InheritedSignalsTest, ConsoleWhoseReaderIsGoneFailsTheRunWithSigpipeAtItsDefault) {
  const test::TempDirectory work;
  std::ofstream(work.path() / "prog.asm") << "!codeseg\nnop\n";
  const int status = runPrepared(work.path(), [] {
    int pipeFds[2];
    // The console is a pipe whose reader has gone away before kelm writes to it.
    return defaultAndUnblocked(SIGPIPE) && ::pipe(pipeFds) == 0 &&
           ::dup2(pipeFds[1], STDOUT_FILENO) == STDOUT_FILENO && ::close(pipeFds[0]) == 0 &&
           ::close(pipeFds[1]) == 0;
  });
  EXPECT_EQ(status, 1) << "-1: ended by a signal";
  EXPECT_EQ(test::contentsOf(work.path() / "prog.bin"), std::string(kImage, 10));
  EXPECT_TRUE(fs::is_regular_file(work.path() / "prog.lst"));
}

TEST_F(InheritedSignalsTest, TerminationRequestHeldBlockedFromTheStartStaysHeld) {
  const test::TempDirectory work;
  std::ofstream(work.path() / "prog.asm") << "!codeseg\nnop\n";
  const int status = runPrepared(work.path(), [] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    // Blocked and already pending: an exec keeps both.
    const int nothing = ::open("/dev/null", O_WRONLY);
    return nothing >= 0 && ::dup2(nothing, STDOUT_FILENO) == STDOUT_FILENO &&
           ::signal(SIGTERM, SIG_DFL) != SIG_ERR && ::sigprocmask(SIG_BLOCK, &set, nullptr) == 0 &&
           ::raise(SIGTERM) == 0;
  });
  EXPECT_EQ(status, 0) << "-1: ended by a signal";
  EXPECT_EQ(test::contentsOf(work.path() / "prog.bin"), std::string(kImage, 10));
  EXPECT_TRUE(fs::is_regular_file(work.path() / "prog.lst"));
}

}  // namespace
}  // namespace kelm::e2e
