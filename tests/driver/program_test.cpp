// The whole program with its n-th allocation failing, for every n up to the number that a
// run makes: each run ends with its usual result, or with the out-of-memory message and
// status 1 and no incomplete output; never with a crash. The allocation functions of this
// test program are replaced by ones that fail on request; once one has failed, every
// later one fails too, as when memory has run out.

#include "driver/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>

#include "core/texts.h"
#include "driver/check.h"
#include "support/temp_directory.h"

namespace {

// How many allocations may still succeed; negative: all of them.
std::atomic<long> allocationsLeft{-1};

void* allocate(std::size_t size) {
  const long left = allocationsLeft.load();
  if (left == 0) {
    throw std::bad_alloc();
  }
  if (left > 0) {
    allocationsLeft.store(left - 1);
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace kelm {
namespace {

namespace fs = std::filesystem;

struct Ending {
  bool exited = false;
  int status = -1;
  std::string console;
  std::map<std::string, std::string> files;  // what the directory holds afterwards
};

// A listing without its title line, which carries the date of the run.
std::string undated(const std::string& listing) {
  return listing.substr(std::min(listing.find("\r\n"), listing.size()));
}

// Runs the program in a child process on prog.asm of `directory` with "/l", its
// allocations failing from the one after the first `allocations`; then takes its outputs
// out of the directory.
Ending runWithAllocations(const fs::path& directory, long allocations) {
  const fs::path console = directory / "console";
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::chdir(directory.c_str()) != 0) {
      ::_exit(126);
    }
    char program[] = "kelm";
    char source[] = "prog.asm";
    char option[] = "/l";
    char* argv[] = {program, source, option, nullptr};
    allocationsLeft.store(allocations);
    ::_exit(runProgram(3, argv));
  }
  Ending ending;
  int wait = 0;
  if (child > 0 && ::waitpid(child, &wait, 0) == child && WIFEXITED(wait)) {
    ending.exited = true;
    ending.status = WEXITSTATUS(wait);
  }
  ending.console = test::contentsOf(console);
  fs::remove(console);
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name != "prog.asm") {
      const std::string bytes = test::contentsOf(entry.path());
      ending.files[name] = name == "prog.lst" ? undated(bytes) : bytes;
      fs::remove(entry.path());
    }
  }
  return ending;
}

TEST(ProgramTest, RunsOutOfMemoryAnywhereGiveTheMessageAndStatus1) {
  const test::TempDirectory temp;
  std::ofstream(temp.path() / "prog.asm") << "!dataseg\nd 1 2\n!codeseg\nl: nop\njmp l\nfrob\n";
  const Ending whole = runWithAllocations(temp.path(), -1);
  ASSERT_TRUE(whole.exited);
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(whole.files.size(), 3u);

  long allocations = 0;
  for (;; ++allocations) {
    const Ending ending = runWithAllocations(temp.path(), allocations);
    ASSERT_TRUE(ending.exited) << "a crash when allocation " << allocations << " fails";
    if (ending.status == 0) {
      EXPECT_EQ(ending.console, whole.console);
      EXPECT_EQ(ending.files, whole.files);
      break;
    }
    EXPECT_EQ(ending.status, 1) << allocations;
    EXPECT_EQ(ending.console, texts::outOfMemory.view()) << allocations;
    for (const auto& [name, bytes] : ending.files) {
      EXPECT_TRUE(whole.files.contains(name))
          << name << " is left when allocation " << allocations << " fails";
      EXPECT_EQ(bytes, whole.files.at(name))
          << name << " is incomplete when allocation " << allocations << " fails";
    }
  }
  EXPECT_GT(allocations, 10);
}

struct CheckEnding {
  bool exited = false;
  int status = -1;
  std::string out;
  std::string err;
  std::map<std::string, std::string> files;
};

// kelm-check in a child process on prog.asm of `directory`, in English, its allocations
// failing from the one after the first `allocations`.
CheckEnding runCheckWithAllocations(const fs::path& directory, long allocations) {
  const fs::path out = directory / "out";
  const fs::path err = directory / "err";
  const pid_t child = ::fork();
  if (child == 0) {
    const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFile < 0 || errFile < 0 || ::dup2(outFile, STDOUT_FILENO) < 0 ||
        ::dup2(errFile, STDERR_FILENO) < 0 || ::chdir(directory.c_str()) != 0 ||
        ::setenv("LC_ALL", "C", 1) != 0) {
      ::_exit(126);
    }
    char program[] = "kelm-check";
    char symbols[] = "--symbols";
    char source[] = "prog.asm";
    char* argv[] = {program, symbols, source, nullptr};
    allocationsLeft.store(allocations);
    ::_exit(runCheckProgram(3, argv));
  }
  CheckEnding ending;
  int wait = 0;
  if (child > 0 && ::waitpid(child, &wait, 0) == child && WIFEXITED(wait)) {
    ending.exited = true;
    ending.status = WEXITSTATUS(wait);
  }
  ending.out = test::contentsOf(out);
  ending.err = test::contentsOf(err);
  fs::remove(out);
  fs::remove(err);
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name != "prog.asm") {
      ending.files[name] = test::contentsOf(entry.path());
      fs::remove(entry.path());
    }
  }
  return ending;
}

// kelm-check, with its warnings and hints, tells all or only of the lack of memory.
TEST(ProgramTest, ChecksOutOfMemoryAnywhereGiveTheMessageAndStatus1) {
  const test::TempDirectory temp;
  std::ofstream(temp.path() / "prog.asm")
      << "!stackseg 70000\n!dataseg\nd 300 ? 4\n!codeseg\nl: nop\nL: jmp l\njmp d\njmp m\nfrob\n";
  const CheckEnding whole = runCheckWithAllocations(temp.path(), -1);
  ASSERT_TRUE(whole.exited);
  ASSERT_EQ(whole.status, 1);
  ASSERT_NE(whole.out.find("warning"), std::string::npos);
  const std::string outOfMemory =
      "\xD0\x9D\xD0\xB5\xD0\xB4\xD0\xBE\xD1\x81\xD1\x82\xD0\xB0\xD1\x82\xD0\xBE\xD1\x87"
      "\xD0\xBD\xD0\xBE";  // "Недостаточно", the start of kelm's message in UTF-8

  long allocations = 0;
  for (;; ++allocations) {
    const CheckEnding ending = runCheckWithAllocations(temp.path(), allocations);
    ASSERT_TRUE(ending.exited) << "a crash when allocation " << allocations << " fails";
    EXPECT_EQ(ending.status, 1) << allocations;
    if (ending.out == whole.out && ending.err == whole.err) {
      EXPECT_EQ(ending.files, whole.files);
      break;
    }
    EXPECT_EQ(ending.out, "") << allocations;
    EXPECT_TRUE(ending.err.starts_with(outOfMemory)) << allocations << ": " << ending.err;
    EXPECT_TRUE(ending.err.ends_with("(not enough memory for the assembly)\n")) << allocations;
    for (const auto& [name, bytes] : ending.files) {
      EXPECT_TRUE(whole.files.contains(name))
          << name << " is left when allocation " << allocations << " fails";
      EXPECT_EQ(bytes, whole.files.at(name))
          << name << " is incomplete when allocation " << allocations << " fails";
    }
  }
  EXPECT_GT(allocations, 100);
}

}  // namespace
}  // namespace kelm
