// kelm with a console that cannot be written: the messages are lost, so the run fails,
// and the outputs stay as written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kelm_under_test.h"
#include "support/temp_directory.h"

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

const KelmUnderTest kKelm = kelmUnderTest(KELM_EXECUTABLE);

// Runs kelm prog.asm in `directory` with its standard output on `console`, or closed when
// that is empty; gives the exit status, or -1 when kelm did not exit by itself.
int runWithConsole(const fs::path& directory, const char* console) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) {
      ::_exit(126);
    }
    ::close(STDOUT_FILENO);
    if (*console != '\0' && ::open(console, O_WRONLY) != STDOUT_FILENO) {
      ::_exit(126);
    }
    ::execl(kKelm.executable.c_str(), "kelm", "prog.asm", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

TEST(ConsoleTest, ConsoleThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  for (const char* console : {"/dev/full", ""}) {
    const test::TempDirectory work;
    std::ofstream(work.path() / "prog.asm") << "nop\n";
    EXPECT_EQ(runWithConsole(work.path(), console), 1) << "console: " << console;
    EXPECT_EQ(test::contentsOf(work.path() / "prog.bin"), std::string("s\x80\0d\0\0c\0\0", 9));
  }
}

}  // namespace
}  // namespace kelm::e2e
