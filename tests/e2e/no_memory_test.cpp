// kelm, kelm-check and kelm-lsp in a process where every allocation fails, from the very
// first: each tells of the lack of memory, ends with status 1 and writes nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "core/texts.h"
#include "support/temp_directory.h"

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  const char* executable;
  std::string stdoutBytes;  // what it says, on the stream it says it
  std::string stderrBytes;
};

void PrintTo(const Program& program, std::ostream* out) {
  *out << program.name;
}

struct Ending {
  int status = -1;  // -1: ended by a signal
  std::string stdoutBytes;
  std::string stderrBytes;
};

// Runs the program on prog.asm in `directory` with no memory to allocate.
Ending runWithoutMemory(const char* executable, const fs::path& directory) {
  const fs::path out = directory / "stdout";
  const fs::path err = directory / "stderr";
  const pid_t child = ::fork();
  if (child == 0) {
    // An empty input, for kelm-lsp should it come so far as to read.
    const int inFile = ::open("/dev/null", O_RDONLY);
    const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (inFile < 0 || outFile < 0 || errFile < 0 || ::dup2(inFile, STDIN_FILENO) < 0 ||
        ::dup2(outFile, STDOUT_FILENO) < 0 || ::dup2(errFile, STDERR_FILENO) < 0 ||
        ::chdir(directory.c_str()) != 0 || ::setenv("LD_PRELOAD", KELM_NO_MEMORY_LIBRARY, 1) != 0) {
      ::_exit(126);
    }
    ::execl(executable, executable, "prog.asm", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Ending ending;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    ending.status = WEXITSTATUS(status);
  }
  ending.stdoutBytes = test::contentsOf(out);
  ending.stderrBytes = test::contentsOf(err);
  fs::remove(out);
  fs::remove(err);
  return ending;
}

class NoMemoryTest : public ::testing::TestWithParam<Program> {};

TEST_P(NoMemoryTest, RunWithoutAnyMemoryTellsSoAndEndsWithStatus1) {
#ifdef KELM_E2E_SANITIZED
  GTEST_SKIP() << "the sanitizers bring allocation functions of their own";
#endif
  const test::TempDirectory work;
  std::ofstream(work.path() / "prog.asm") << "nop\n";
  const Ending ending = runWithoutMemory(GetParam().executable, work.path());
  EXPECT_EQ(ending.status, 1);
  EXPECT_EQ(ending.stdoutBytes, GetParam().stdoutBytes);
  EXPECT_EQ(ending.stderrBytes, GetParam().stderrBytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1)
      << "an output is left";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, NoMemoryTest,
    ::testing::Values(
        Program{"kelm", KELM_EXECUTABLE, std::string(texts::outOfMemory.view()), ""},
        Program{"kelm_check", KELM_CHECK_EXECUTABLE, "",
                "Недостаточно памяти для трансляции. (not enough memory for the assembly)\n"},
        Program{"kelm_lsp", KELM_LSP_EXECUTABLE, "", "kelm-lsp: not enough memory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm::e2e
