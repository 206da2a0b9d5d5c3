// kelm interrupted by Ctrl-C at its terminal while it writes its listing: the previous
// listing stays whole, no temporary file is left, and the run ends as interrupted (on
// POSIX by SIGINT; kelm.exe with Windows' status for Ctrl-C, 0xC000013A, of which a POSIX
// parent sees the low byte).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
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

// One run of kelm on the source of `work` at the terminal `terminal`: once its listing's
// temporary file is made (inotify tells the moment, with no polling), kelm is stopped; when
// the temporary file is still there, the listing is being written, and Ctrl-C is typed
// before kelm goes on. Gives whether Ctrl-C was typed, and kelm's status.
struct InterruptedRun {
  bool sent = false;
  int status = 0;
};

InterruptedRun interruptWhileTheListingIsWritten(const fs::path& work) {
  InterruptedRun run;
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0 || watch < 0 ||
      ::inotify_add_watch(watch, work.c_str(), IN_CREATE) < 0) {
    ADD_FAILURE() << "no terminal or no inotify";
    return run;
  }
  const std::string side = ::ptsname(terminal);
  const pid_t child = ::fork();
  if (child == 0) {
    // Apart from the runner (setsid), with the terminal as its controlling terminal and
    // console.
    const int own = ::setsid() < 0 ? -1 : ::open(side.c_str(), O_RDWR);
    if (own < 0 || ::dup2(own, STDIN_FILENO) < 0 || ::dup2(own, STDOUT_FILENO) < 0 ||
        ::dup2(own, STDERR_FILENO) < 0 || ::chdir(work.c_str()) != 0) {
      ::_exit(126);
    }
    ::execl(kKelm.executable.c_str(), kKelm.executable.c_str(), "prog.asm", "/l",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool stopped = false;
  while (!stopped && ::waitpid(child, &run.status, WNOHANG) == 0) {
    pollfd ready[2] = {{watch, POLLIN, 0}, {terminal, POLLIN, 0}};
    if (::poll(ready, 2, 100) <= 0) {
      continue;
    }
    if ((ready[1].revents & POLLIN) != 0) {
      char drained[4096];
      static_cast<void>(::read(terminal, drained, sizeof drained));
    }
    if ((ready[0].revents & POLLIN) != 0) {
      alignas(inotify_event) char events[4096];
      const ssize_t count = ::read(watch, events, sizeof events);
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string(event->name).starts_with(".prog.lst.kelm-")) {
          stopped = ::kill(child, SIGSTOP) == 0;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }
  if (stopped) {
    // Stopped: what kelm does now waits for SIGCONT, Ctrl-C's SIGINT among it.
    siginfo_t info{};
    static_cast<void>(::waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED));
    if (temporaryFileIn(work)) {
      const char interrupt = '\x03';
      run.sent = ::write(terminal, &interrupt, 1) == 1;
    }
    static_cast<void>(::kill(child, SIGCONT));
    while (::waitpid(child, &run.status, 0) < 0) {
    }
  }
  ::close(watch);
  ::close(terminal);
  return run;
}

TEST(InterruptTest, CtrlCWhileAnOutputIsWrittenLeavesThePreviousOneAndEndsAsInterrupted) {
  const test::TempDirectory work;
  {
    // A listing of some hundred megabytes: long enough to be written that kelm, stopped
    // the moment its temporary file is made, is still writing it.
    std::ofstream source(work.path() / "prog.asm");
    source << "!codeseg\n";
    for (int line = 0; line < 2000000; ++line) {
      source << "l" << line << ": nop\n";
    }
  }
  // A machine busy enough to let kelm write the whole listing between the event and the
  // stop is met by running again: the outcome asked of each run that was interrupted is the
  // same.
  InterruptedRun run;
  for (int attempt = 0; attempt < 5 && !run.sent; ++attempt) {
    std::ofstream(work.path() / "prog.lst") << "the previous listing";
    fs::remove(work.path() / "prog.bin");
    run = interruptWhileTheListingIsWritten(work.path());
  }
  ASSERT_TRUE(run.sent) << "the run ended before its listing was seen being written";
  if (kKelm.windows) {
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == kWindowsInterruptedStatus)
        << run.status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << run.status;
  }
  EXPECT_EQ(test::contentsOf(work.path() / "prog.lst"), "the previous listing");
  EXPECT_FALSE(temporaryFileIn(work.path()));
  EXPECT_FALSE(fs::exists(work.path() / "prog.bin"));
}

}  // namespace
}  // namespace kelm::e2e
