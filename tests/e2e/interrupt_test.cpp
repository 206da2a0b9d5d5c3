// kelm interrupted by Ctrl-C at its terminal while it writes its listing: the previous
// listing stays whole, no temporary file is left, and the run ends as interrupted (on
// POSIX by SIGINT; kelm.exe with Windows' status for Ctrl-C, 0xC000013A, of which a POSIX
// parent sees the low byte).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kelm_under_test.h"
#include "support/temp_directory.h"

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

const KelmUnderTest kKelm = kelmUnderTest(KELM_EXECUTABLE);

constexpr int kWindowsInterruptedStatus = 0xC000013A & 0xFF;

bool temporaryFileIn(const fs::path& directory) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (entry.path().filename().string().starts_with(".prog.lst.kelm-")) {
      return true;
    }
  }
  return false;
}

TEST(InterruptTest, CtrlCWhileAnOutputIsWrittenLeavesThePreviousOneAndEndsAsInterrupted) {
  const test::TempDirectory work;
  {
    // A listing of some hundred megabytes: long enough to be written that Ctrl-C comes
    // in its middle.
    std::ofstream source(work.path() / "prog.asm");
    source << "!codeseg\n";
    for (int line = 0; line < 2000000; ++line) {
      source << "l" << line << ": nop\n";
    }
  }
  std::ofstream(work.path() / "prog.lst") << "the previous listing";

  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string side = ::ptsname(terminal);
  const pid_t child = ::fork();
  if (child == 0) {
    // Apart from the runner (setsid), with the terminal as its controlling terminal and
    // console.
    const int own = ::setsid() < 0 ? -1 : ::open(side.c_str(), O_RDWR);
    if (own < 0 || ::dup2(own, STDIN_FILENO) < 0 || ::dup2(own, STDOUT_FILENO) < 0 ||
        ::dup2(own, STDERR_FILENO) < 0 || ::chdir(work.path().c_str()) != 0) {
      ::_exit(126);
    }
    ::execl(kKelm.executable.c_str(), kKelm.executable.c_str(), "prog.asm", "/l",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  // Ctrl-C once the listing is being written; its temporary file shows that it is.
  bool sent = false;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    char drained[4096];
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 1) > 0 && (ready.revents & POLLIN) != 0) {
      static_cast<void>(::read(terminal, drained, sizeof drained));
    }
    if (!sent && temporaryFileIn(work.path())) {
      const char interrupt = '\x03';
      sent = ::write(terminal, &interrupt, 1) == 1;
    }
  }
  ::close(terminal);
  ASSERT_TRUE(sent) << "the run ended before its listing was seen being written";
  if (kKelm.windows) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kWindowsInterruptedStatus) << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  }
  EXPECT_EQ(test::contentsOf(work.path() / "prog.lst"), "the previous listing");
  EXPECT_FALSE(temporaryFileIn(work.path()));
  EXPECT_FALSE(fs::exists(work.path() / "prog.bin"));
}

}  // namespace
}  // namespace kelm::e2e
