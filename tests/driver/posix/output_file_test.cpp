/*
 * Replaces single system calls of the POSIX output file to force failures that a real file system
 * seldom gives. Each test puts a lambda into OutputFileCalls, hands the table to createOutputFile,
 * and judges the outcome by the names and bytes left in a fresh temporary directory. A failed
 * output has to leave the previous file's bytes and no further name beside it.
 */
#include "driver/posix/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

// The names in a directory.
std::vector<std::string> namesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PosixOutputFileTest : public ::testing::Test {
 protected:
  test::TempDirectory temp_;
  // Refers into temp_, which therefore has to stay declared before it.
  const fs::path& directory_ = temp_.path();
};

TEST_F(PosixOutputFileTest, WriteThatWritesNothingIsAFailureNotALoop) {
  OutputFileCalls calls;
  // Zero is neither progress nor an error, so a loop that only subtracts the result from the bytes
  // left would never end.
  calls.write = [](int, const void*, std::size_t) -> ssize_t { return 0; };
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image) << "previous";
  const std::unique_ptr<OutputFile> file = createOutputFile(image.string(), {}, calls);
  ASSERT_TRUE(file);
  file->write("image");
  EXPECT_FALSE(file->finish());
  EXPECT_EQ(test::contentsOf(image), "previous");
  EXPECT_EQ(namesIn(directory_), std::vector<std::string>{"prog.bin"});
}

TEST_F(PosixOutputFileTest, InterruptedWriteIsTriedAgain) {
  OutputFileCalls calls;
  calls.write = [](int fd, const void* bytes, std::size_t size) -> ssize_t {
    static bool interrupted = false;  // every other call is interrupted
    interrupted = !interrupted;
    if (interrupted) {
      errno = EINTR;
      return -1;
    }
    // At most two bytes go out at a time: handed over whole, "image" needs "im", "ag" and "e",
    // with an EINTR before each, so six calls.
    return ::write(fd, bytes, std::min<std::size_t>(size, 2));
  };
  const fs::path image = directory_ / "prog.bin";
  const std::unique_ptr<OutputFile> file = createOutputFile(image.string(), {}, calls);
  ASSERT_TRUE(file);
  file->write("image");
  EXPECT_TRUE(file->finish());
  EXPECT_EQ(test::contentsOf(image), "image");
}

// A failure once the file was made, before anything was written to it.
TEST_F(PosixOutputFileTest, FailureAfterTheOpenLeavesNoNewFile) {
  OutputFileCalls calls;
  calls.fchmod = [](int, mode_t) {
    errno = EPERM;
    return -1;
  };
  EXPECT_FALSE(createOutputFile((directory_ / "prog.bin").string(), {}, calls));
  EXPECT_TRUE(fs::is_empty(directory_));

  // The same failure over an existing file, whose bytes must survive.
  std::ofstream(directory_ / "prog.lst") << "previous";
  EXPECT_FALSE(createOutputFile((directory_ / "prog.lst").string(), {}, calls));
  EXPECT_EQ(namesIn(directory_), std::vector<std::string>{"prog.lst"});
  EXPECT_EQ(test::contentsOf(directory_ / "prog.lst"), "previous");
}

}  // namespace
}  // namespace kelm
