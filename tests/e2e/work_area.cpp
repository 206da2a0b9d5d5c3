// Every temporary directory of the end-to-end runner lies in one directory of its own,
// which a guard process removes once the runner has ended, however it ended: a failed
// assertion, a crash, or ctest killing it at its time-out. So no run of kelm, however
// faulty, can leave files behind (and the file-size limit of kelm_process.cpp keeps each
// file it writes small). The directory is made before any test runs, and TMPDIR names it
// for the runner and everything it starts.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

// Waits until the runner's end closes the other side of the pipe, then removes the
// directory.
[[noreturn]] void guard(int runnerGone, const std::string& directory) {
  const int nothing = ::open("/dev/null", O_RDWR);
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    ::dup2(nothing, stream);
  }
  char byte = 0;
  while (::read(runnerGone, &byte, 1) < 0 && errno == EINTR) {
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  ::_exit(0);
}

class GuardedWorkArea {
 public:
  GuardedWorkArea() {
    std::error_code error;
    const fs::path parent = fs::temp_directory_path(error);
    std::string directory = ((error ? fs::path("/tmp") : parent) / "kelm-e2e-XXXXXX").string();
    int pipeFds[2];
    if (::mkdtemp(directory.data()) == nullptr || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
      return;  // the tests then make their directories where the system says
    }
    const pid_t child = ::fork();
    if (child == 0) {
      // The guard is the child's child, set apart by setsid(): no descendant of the
      // runner, which ctest ends with all of its descendants.
      ::close(pipeFds[1]);
      ::setsid();
      if (::fork() == 0) {
        guard(pipeFds[0], directory);
      }
      ::_exit(0);
    }
    ::close(pipeFds[0]);
    if (child > 0) {
      int status = 0;
      ::waitpid(child, &status, 0);
    }
    // The write end stays open, closed on exec, until the runner ends.
    ::setenv("TMPDIR", directory.c_str(), 1);
  }
};

const GuardedWorkArea workArea;

}  // namespace
}  // namespace kelm::e2e
