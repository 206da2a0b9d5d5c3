#include "kelm_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

namespace kelm::e2e {

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr auto kTimeout = std::chrono::seconds(120);
// No file that a case writes comes near this, and no faulty kelm writes more into one: it
// then fails as on a full disk.
constexpr std::size_t kLargestFile = std::size_t{64} << 20;
// Nor does any case print this much; a kelm that prints endlessly is stopped.
constexpr std::size_t kLargestConsoleText = std::size_t{64} << 20;

[[noreturn]] void execChild(const std::filesystem::path& executable,
                            const std::vector<std::string>& arguments,
                            const std::filesystem::path& directory, const ProcessLimits& limits,
                            int stdoutFd, pid_t runner) {
  ::dup2(stdoutFd, STDOUT_FILENO);
  ::close(stdoutFd);
  if (::chdir(directory.c_str()) != 0) {
    ::_exit(126);
  }
  if (limits.addressSpaceBytes) {
    const rlimit limit{*limits.addressSpaceBytes, *limits.addressSpaceBytes};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  const std::size_t largestFile =
      std::min(limits.fileSizeBytes.value_or(kLargestFile), kLargestFile);
  const rlimit fileSize{largestFile, largestFile};
  // The limit's signal at its default, whatever the runner was started with: it ends a
  // process that does not ignore it, as kelm does.
  if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0 || ::signal(SIGXFSZ, SIG_DFL) == SIG_ERR) {
    ::_exit(126);
  }
  if (limits.unprivileged && ::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(126);
    }
  }
  std::vector<char*> argv;
  std::string program = executable.string();
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  // The run ends with the runner, however the runner ends (set last: a change of user
  // clears it).
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != runner) {
    ::_exit(126);
  }
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path& executable,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, const ProcessLimits& limits) {
  ProcessResult result;
  int pipeFds[2];
  // The close-on-exec flag keeps the pipe's own descriptors out of the program; the copy that dup2
  // makes as its stdout lacks the flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.failure = "pipe failed";
    return result;
  }
  // Taken before the fork, so that the child can tell from getppid whether the runner died before
  // the death signal was set.
  const pid_t runner = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    execChild(executable, arguments, directory, limits, pipeFds[1], runner);
  }
  ::close(pipeFds[1]);
  if (child < 0) {
    ::close(pipeFds[0]);
    result.failure = "fork failed";
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      result.failure = "timed out";
      break;
    }
    pollfd readable{pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
      break;
    }
    if (ready <= 0) {
      continue;  // nothing to read yet: a run that hangs meets the deadline above
    }
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got > 0) {
      result.stdoutBytes.append(buffer, static_cast<std::size_t>(got));
      if (result.stdoutBytes.size() > kLargestConsoleText) {
        ::kill(child, SIGKILL);
        result.failure = "printed more than " + std::to_string(kLargestConsoleText) + " bytes";
        break;
      }
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeFds[0]);
  int wait = 0;
  ::waitpid(child, &wait, 0);
  // A child killed for time or output keeps the failure set above instead of a signal number.
  if (WIFEXITED(wait)) {
    result.status = WEXITSTATUS(wait);
  } else if (WIFSIGNALED(wait) && result.failure.empty()) {
    result.failure = "killed by signal " + std::to_string(WTERMSIG(wait));
  }
  return result;
}

bool runShell(const std::filesystem::path& script, const std::filesystem::path& directory) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) {
      ::_exit(126);
    }
    ::execl("/bin/sh", "sh", "-e", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int wait = 0;
  // A failed fork ends the test at its first term, before waitpid(-1) could wait for some other
  // child.
  return child > 0 && ::waitpid(child, &wait, 0) == child && WIFEXITED(wait) &&
         WEXITSTATUS(wait) == 0;
}

}  // namespace kelm::e2e
