// The whole program with its n-th allocation failing, for every n up to the number that a
// run makes: each run ends with its usual result, or with the out-of-memory message and
// status 1 and no incomplete output; never with a crash. The allocation functions of this
// test program are replaced by ones that fail on request; once one has failed, every
// later one fails too, as when memory has run out.

#include "kelm/program.h"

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
#include <ostream>
#include <string>

#include "check/check.h"
#include "check/out_of_memory_message.h"
#include "core/texts.h"
#include "support/temp_directory.h"

namespace {

// How many allocations may still succeed; negative: all of them.
std::atomic<long> allocationsLeft{-1};
// Whether the allocations after the one that fails succeed again.
std::atomic<bool> onlyOneFails{false};

void* allocate(std::size_t size) {
  const long left = allocationsLeft.load();
  if (left == 0) {
    if (onlyOneFails.load()) {
      allocationsLeft.store(-1);
    }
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
  std::string errors;                        // what it wrote to standard error
  std::map<std::string, std::string> files;  // what the directory holds afterwards
};

// A whole program as main() runs it.
using Program = int (*)(int argc, char** argv);

// A listing without its title line, which carries the date of the run.
std::string undated(const std::string& listing) {
  return listing.substr(std::min(listing.find("\r\n"), listing.size()));
}

// Runs the program (kelm's unless told) in a child process on prog.asm of `directory`
// with "/l", its allocations failing from the one after the first `allocations` (only
// that one when `onlyOne`); then takes its outputs out of the directory.
Ending runWithAllocations(const fs::path& directory, long allocations, bool onlyOne = false,
                          Program program = runProgram) {
  const fs::path console = directory / "console";
  const fs::path errors = directory / "errors";
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
        ::chdir(directory.c_str()) != 0 || ::setenv("LC_ALL", "C", 1) != 0) {
      ::_exit(126);
    }
    char name[] = "kelm";
    char source[] = "prog.asm";
    char option[] = "/l";
    char* argv[] = {name, source, option, nullptr};
    onlyOneFails.store(onlyOne);
    allocationsLeft.store(allocations);
    ::_exit(program(3, argv));
  }
  Ending ending;
  int wait = 0;
  if (child > 0 && ::waitpid(child, &wait, 0) == child && WIFEXITED(wait)) {
    ending.exited = true;
    ending.status = WEXITSTATUS(wait);
  }
  ending.console = test::contentsOf(console);
  ending.errors = test::contentsOf(errors);
  fs::remove(console);
  fs::remove(errors);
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

// One allocation fails, and the later ones succeed again: the run cannot go on either way
// (not even when a stream has taken the failure for its own, as the console's does), or
// comes to its usual end when the failing allocation could be done without.
TEST(ProgramTest, RunsWithOneAllocationFailingEndAsUsualOrWithTheMessage) {
  const test::TempDirectory temp;
  std::ofstream(temp.path() / "prog.asm") << "!dataseg\nd 1 2\n!codeseg\nl: nop\njmp l\nfrob\n";
  const Ending whole = runWithAllocations(temp.path(), -1);
  ASSERT_TRUE(whole.exited);
  long total = 0;
  while (runWithAllocations(temp.path(), total).status != 0) {
    ++total;
  }
  ASSERT_GT(total, 10);
  for (long allocation = 0; allocation < total; ++allocation) {
    const Ending ending = runWithAllocations(temp.path(), allocation, true);
    ASSERT_TRUE(ending.exited) << "a crash when allocation " << allocation << " fails";
    if (ending.status == 0) {
      EXPECT_EQ(ending.console, whole.console) << allocation;
      EXPECT_EQ(ending.files, whole.files) << allocation;
      continue;
    }
    // The messages of the run so far may come first.
    EXPECT_EQ(ending.status, 1) << allocation;
    ASSERT_TRUE(ending.console.ends_with(texts::outOfMemory.view())) << allocation;
    const std::string before =
        ending.console.substr(0, ending.console.size() - texts::outOfMemory.view().size());
    EXPECT_TRUE(whole.console.starts_with(before)) << allocation;
    for (const auto& [name, bytes] : ending.files) {
      EXPECT_EQ(bytes, whole.files.count(name) != 0 ? whole.files.at(name) : "(none)")
          << name << " when allocation " << allocation << " fails";
    }
  }
}

// kelm-check with its allocations failing from the n-th on, or only the n-th, for every n
// up to the number its run makes: it ends as without the failure, or with its message for
// a lack of memory on standard error and status 1, what it said before on standard output,
// and no incomplete output.
struct CheckSweep {
  const char* name;
  bool onlyOne;
};

void PrintTo(const CheckSweep& sweep, std::ostream* out) {
  *out << sweep.name;
}

class CheckProgramTest : public ::testing::TestWithParam<CheckSweep> {};

TEST_P(CheckProgramTest, OutOfMemoryGivesTheMessageOnStandardErrorAndStatus1) {
  const test::TempDirectory temp;
  // Errors with their hints, and warnings with their notes.
  std::ofstream(temp.path() / "prog.asm")
      << "!stackseg 70000\n!dataseg\nd 300 ? 4\n!codeseg\nl: nop\nL: jmp l\njmp d\njmp m\nfrob\n";
  const Ending whole = runWithAllocations(temp.path(), -1, false, runCheckProgram);
  ASSERT_TRUE(whole.exited);
  ASSERT_EQ(whole.status, 1);  // the source has an error
  ASSERT_EQ(whole.errors, "");
  const auto isWhole = [&](const Ending& ending) {
    return ending.status == whole.status && ending.console == whole.console &&
           ending.errors == whole.errors && ending.files == whole.files;
  };
  long total = 0;
  while (!isWhole(runWithAllocations(temp.path(), total, false, runCheckProgram))) {
    ++total;
  }
  ASSERT_GT(total, 10);
  const std::string message = std::string(checkOutOfMemoryMessage(Language::english));
  for (long allocation = 0; allocation < total; ++allocation) {
    const Ending ending =
        runWithAllocations(temp.path(), allocation, GetParam().onlyOne, runCheckProgram);
    ASSERT_TRUE(ending.exited) << "a crash when allocation " << allocation << " fails";
    if (isWhole(ending)) {
      continue;
    }
    EXPECT_EQ(ending.status, 1) << allocation;
    EXPECT_EQ(ending.errors, message) << allocation;
    EXPECT_TRUE(whole.console.starts_with(ending.console)) << allocation;
    for (const auto& [name, bytes] : ending.files) {
      EXPECT_EQ(bytes, whole.files.count(name) != 0 ? whole.files.at(name) : "(none)")
          << name << " when allocation " << allocation << " fails";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Allocations, CheckProgramTest,
                         ::testing::Values(CheckSweep{"FromOneOn", false},
                                           CheckSweep{"OnlyOne", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm
