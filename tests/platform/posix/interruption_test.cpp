#include "platform/posix/interruption.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/run.h"
#include "run/write_output_file.h"
#include "support/outputs.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process readied as kelm readies itself, and gives how the child
// ended, as waitpid() tells it. The child ends with status 0 when `body` returns.
int inReadiedChild(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    // A signal that dumps core leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    prepareProcess();
    body();
    ::_exit(0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child ? status : -1;
}

// The names in a directory, with the bytes of each.
std::map<std::string, std::string> filesIn(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    files[entry.path().filename().string()] = test::contentsOf(entry.path());
  }
  return files;
}

bool isTemporaryNameOf(const std::string& name, const std::string& output) {
  const std::string prefix = "." + output + ".kelm-";
  return name.size() == prefix.size() + 6 && name.starts_with(prefix);
}

class InterruptionTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // A signal that is caught already (by a sanitizer's handler, as ASan's SIGSEGV) is left
    // to its handler.
    struct sigaction current {};
    if (GetParam() != SIGKILL && ::sigaction(GetParam(), nullptr, &current) == 0 &&
        ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)) {
      GTEST_SKIP() << "the signal is handled already in this build";
    }
  }

  test::TempDirectory temp_;
  const fs::path& directory_ = temp_.path();
};

// The output is stopped halfway: 100,000 bytes are in its temporary file when the signal
// comes.
TEST_P(InterruptionTest, OutputHalfWrittenLeavesThePreviousFile) {
  const int signal = GetParam();
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image) << "the previous image";
  const int ended = inReadiedChild([&] {
    std::vector<FileIdentity> taken;
    static_cast<void>(
        writeOutputFile(image.string(), OutputBuffer::Form::binary, taken, [&](OutputBuffer& out) {
          out.put(std::string(100000, 'x'));
          out.flush();
          for (const auto& [name, bytes] : filesIn(directory_)) {
            if (isTemporaryNameOf(name, "prog.bin") && bytes.size() == 100000) {
              ::kill(::getpid(), signal);
            }
          }
          ::_exit(3);  // no temporary file of that size
        }));
    ::_exit(4);
  });
  ASSERT_TRUE(WIFSIGNALED(ended)) << "the child ended with " << ended;
  EXPECT_EQ(WTERMSIG(ended), signal);

  std::map<std::string, std::string> files = filesIn(directory_);
  EXPECT_EQ(files["prog.bin"], "the previous image");
  files.erase("prog.bin");
  if (signal == SIGKILL) {
    // Nothing can clean up after it: only the temporary file, by its name, stays.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(isTemporaryNameOf(files.begin()->first, "prog.bin")) << files.begin()->first;
  } else {
    EXPECT_TRUE(files.empty()) << files.begin()->first << " is left";
  }
}

// A whole run stopped once the listing is open: the previous outputs stay as they were.
TEST_P(InterruptionTest, RunStoppedAtItsListingLeavesThePreviousOutputs) {
  const int signal = GetParam();
  std::ofstream(directory_ / "prog.asm") << "!codeseg\nnop\nfrob\n!endseg\n";
  for (const char* name : {"prog.lst", "prog.bin", "prog.err"}) {
    std::ofstream(directory_ / name) << "the previous " << name;
  }
  const std::map<std::string, std::string> before = filesIn(directory_);
  const int ended = inReadiedChild([&] {
    const std::string source = (directory_ / "prog.asm").string();
    const std::vector<std::string_view> arguments{source, "/l"};
    std::ostringstream console;
    static_cast<void>(run(arguments, console, [&] {
      ::kill(::getpid(), signal);
      return test::kListingDate;
    }));
    ::_exit(4);
  });
  ASSERT_TRUE(WIFSIGNALED(ended)) << "the child ended with " << ended;
  EXPECT_EQ(WTERMSIG(ended), signal);
  if (signal != SIGKILL) {
    EXPECT_EQ(filesIn(directory_), before);
  }
}

// Every signal whose default action ends the process that a process can be sent, and
// SIGKILL, which nothing can catch.
const std::map<int, std::string>& signalNames() {
  static const std::map<int, std::string> names{
      {SIGHUP, "SIGHUP"},     {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"},
      {SIGILL, "SIGILL"},     {SIGTRAP, "SIGTRAP"},     {SIGABRT, "SIGABRT"},
      {SIGBUS, "SIGBUS"},     {SIGFPE, "SIGFPE"},       {SIGUSR1, "SIGUSR1"},
      {SIGSEGV, "SIGSEGV"},   {SIGUSR2, "SIGUSR2"},     {SIGALRM, "SIGALRM"},
      {SIGTERM, "SIGTERM"},   {SIGXCPU, "SIGXCPU"},     {SIGVTALRM, "SIGVTALRM"},
      {SIGPROF, "SIGPROF"},   {SIGSYS, "SIGSYS"},       {SIGPOLL, "SIGPOLL"},
      {SIGPWR, "SIGPWR"},     {SIGSTKFLT, "SIGSTKFLT"}, {SIGRTMIN, "SIGRTMIN"},
      {SIGRTMAX, "SIGRTMAX"}, {SIGKILL, "SIGKILL"}};
  return names;
}

std::vector<int> endingSignals() {
  std::vector<int> signals;
  for (const auto& [signal, name] : signalNames()) {
    signals.push_back(signal);
  }
  return signals;
}

std::string signalName(const ::testing::TestParamInfo<int>& info) {
  return signalNames().at(info.param);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptionTest, ::testing::ValuesIn(endingSignals()),
                         signalName);

TEST(InterruptionTest, SignalIgnoredFromTheStartStaysIgnored) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGHUP, SIG_IGN);
    prepareProcess();
    ::raise(SIGHUP);
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A write to a pipe whose reader has gone and one past the file-size limit fail, and are
// told as failures: their signals are ignored from the start, even when they came at their
// defaults, and sent by hand they end nothing.
class IgnoredSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(IgnoredSignalTest, EndsNothing) {
  const int signal = GetParam();
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(signal, SIG_DFL);
    prepareProcess();
    ::raise(signal);
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignalTest, ::testing::Values(SIGPIPE, SIGXFSZ),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGPIPE ? "SIGPIPE" : "SIGXFSZ");
                         });

TEST(InterruptionTest, WritePastTheFileSizeLimitIsAFailure) {
  const test::TempDirectory temp;
  const fs::path listing = temp.path() / "prog.lst";
  const int ended = inReadiedChild([&] {
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<FileIdentity> taken;
    const bool written =
        writeOutputFile(listing.string(), OutputBuffer::Form::text, taken,
                        [](OutputBuffer& out) { out.put(std::string(100000, 'x')); });
    ::_exit(written ? 1 : 0);
  });
  EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << ended;
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

bool isBlocked(int signal) {
  sigset_t current;
  ::sigprocmask(SIG_BLOCK, nullptr, &current);
  return sigismember(&current, signal) == 1;
}

// A hold blocks the ending signals while it lives and gives back the mask it found: a signal
// that was blocked before it, by the process or by an outer hold, stays blocked after it.
TEST(InterruptsHeldTest, GivesBackTheMaskItFound) {
  sigset_t saved;
  ::sigprocmask(SIG_BLOCK, nullptr, &saved);
  sigset_t usr2;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  ::sigprocmask(SIG_UNBLOCK, &usr2, nullptr);
  {
    const InterruptsHeld outer;
    EXPECT_TRUE(isBlocked(SIGTERM));
    {
      const InterruptsHeld inner;
      EXPECT_TRUE(isBlocked(SIGTERM));
    }
    EXPECT_TRUE(isBlocked(SIGTERM)) << "the inner hold's end unblocked the outer's signals";
  }
  EXPECT_FALSE(isBlocked(SIGTERM));

  ::sigprocmask(SIG_BLOCK, &usr2, nullptr);
  { const InterruptsHeld held; }
  EXPECT_TRUE(isBlocked(SIGUSR2)) << "a signal blocked before the hold was unblocked";
  EXPECT_FALSE(isBlocked(SIGTERM));
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
}

}  // namespace
}  // namespace kelm
