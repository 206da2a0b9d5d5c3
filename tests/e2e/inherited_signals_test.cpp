// kelm and the signals as it finds them when it starts: a broken pipe never ends it, even
// with SIGPIPE at its default (the test process's own pipe tests ignore it themselves), be
// the pipe the console or an output, and a termination request that the starter holds
// blocked stays held: kelm runs to its end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

// The listing is a pipe whose reader goes away while kelm waits to write more of it: the
// write fails, and kelm tells of the listing as of a file it cannot open, writes no later
// output and ends with status 1.
TEST_F(InheritedSignalsTest, ListingWhoseReaderGoesAwayFailsTheRunWithSigpipeAtItsDefault) {
  const test::TempDirectory work;
  std::string source = "!codeseg\n";
  for (int line = 0; line < 10000; ++line) {
    source += "nop\n";
  }
  std::ofstream(work.path() / "prog.asm") << source;
  const fs::path listing = work.path() / "prog.lst";
  ASSERT_EQ(::mkfifo(listing.c_str(), 0600), 0);
  const int reader = ::open(listing.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // A pipe of one page, which the listing of ten thousand lines fills many times over.
  const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);
  int console[2];
  ASSERT_EQ(::pipe(console), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(work.path().c_str()) != 0 || !defaultAndUnblocked(SIGPIPE) ||
        ::dup2(console[1], STDOUT_FILENO) != STDOUT_FILENO || ::close(console[0]) != 0 ||
        ::close(console[1]) != 0 || ::close(reader) != 0) {
      ::_exit(126);
    }
    ::execl(kKelm.executable.c_str(), "kelm", "prog.asm", "/l", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  ::close(console[1]);
  // kelm waits for the reader once it has filled the pipe; then the reader goes.
  int status = 0;
  bool ended = false;
  int queued = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ended && queued < capacity && std::chrono::steady_clock::now() < deadline) {
    ::poll(nullptr, 0, 1);  // asks again in a millisecond
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (::ioctl(reader, FIONREAD, &queued) != 0) {
      queued = 0;
    }
  }
  EXPECT_FALSE(ended) << "kelm ended before it filled the pipe";
  ::close(reader);
  std::string told;
  char buffer[4096];
  for (ssize_t got; (got = ::read(console[0], buffer, sizeof buffer)) > 0;) {
    told.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(console[0]);
  if (!ended) {
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const fs::path fixture = fs::path(KELM_E2E_CASES).parent_path() / "output_failures";
  EXPECT_EQ(told, test::contentsOf(fixture / "cannot_open") + "prog.lst\n");
  EXPECT_FALSE(fs::exists(work.path() / "prog.bin"));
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
