#include "driver/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/platform.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(directory_ / "prog.asm") << "nop\n";
    source_ = *readSourceFile((directory_ / "prog.asm").string());
  }

  bool write(const fs::path& path, std::string_view bytes,
             OutputBuffer::Form form = OutputBuffer::Form::binary) {
    std::vector<FileIdentity> taken{source_.identity};
    return writeOutputFile(path.string(), form, taken, [&](OutputBuffer& out) { out.put(bytes); });
  }

  test::TempDirectory temp_;
  const fs::path& directory_ = temp_.path();
  SourceFile source_;
};

TEST_F(OutputFileTest, CreatesOrReplacesTheFile) {
  const fs::path image = directory_ / "prog.bin";
  ASSERT_TRUE(write(image, "long old contents"));
  ASSERT_TRUE(write(image, "new"));
  EXPECT_EQ(contentsOf(image), "new");
}

TEST_F(OutputFileTest, TextFormEndsLinesWithCarriageReturn) {
  const fs::path report = directory_ / "prog.err";
  ASSERT_TRUE(write(report, "a\nb\n", OutputBuffer::Form::text));
  EXPECT_EQ(contentsOf(report), "a\r\nb\r\n");
}

TEST_F(OutputFileTest, NeverReplacesTheSource) {
  const fs::path source = directory_ / "prog.asm";
  EXPECT_FALSE(write(source, "x"));
  fs::create_symlink(source, directory_ / "link.bin");
  EXPECT_FALSE(write(directory_ / "link.bin", "x"));
  fs::create_hard_link(source, directory_ / "hard.bin");
  EXPECT_FALSE(write(directory_ / "hard.bin", "x"));
  EXPECT_EQ(contentsOf(source), "nop\n");
}

TEST_F(OutputFileTest, DirectoryInThePlaceCannotBeCreated) {
  fs::create_directory(directory_ / "prog.lst");
  EXPECT_FALSE(write(directory_ / "prog.lst", "x"));
  EXPECT_FALSE(write(directory_ / "missing" / "prog.lst", "x"));
}

TEST_F(OutputFileTest, PipeThatNobodyReadsCannotBeCreated) {
  const fs::path image = directory_ / "prog.bin";
  ASSERT_EQ(::mkfifo(image.c_str(), 0666), 0);
  // Opening it for writing must not wait for a reader that never comes.
  EXPECT_FALSE(write(image, "x"));
  EXPECT_EQ(fs::status(image).type(), fs::file_type::fifo);
}

TEST_F(OutputFileTest, PipeWithAReaderIsWritten) {
  const fs::path image = directory_ / "prog.bin";
  ASSERT_EQ(::mkfifo(image.c_str(), 0666), 0);
  const int reader = ::open(image.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(write(image, "image"));
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  EXPECT_EQ(std::string_view(got, 5), "image");
  ::close(reader);
}

TEST_F(OutputFileTest, WriteFailureOnADeviceIsAFailureAndKeepsTheLinkToIt) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  fs::create_symlink("/dev/full", directory_ / "prog.bin");
  EXPECT_FALSE(write(directory_ / "prog.bin", std::string(200000, 'x')));
  // The device is no regular file: the link to it stays as it was.
  EXPECT_TRUE(fs::is_symlink(directory_ / "prog.bin"));
}

TEST_F(OutputFileTest, AbandonedOutputIsRemoved) {
  const fs::path image = directory_ / "prog.bin";
  std::vector<FileIdentity> taken{source_.identity};
  EXPECT_THROW(static_cast<void>(writeOutputFile(image.string(), OutputBuffer::Form::binary, taken,
                                                 [](OutputBuffer& out) {
                                                   out.put("partial");
                                                   throw std::bad_alloc();
                                                 })),
               std::bad_alloc);
  EXPECT_FALSE(fs::exists(image));
}

TEST(SourceFileTest, OnlyRegularFilesAreRead) {
  EXPECT_FALSE(readSourceFile("/nonexistent/prog.asm"));
  EXPECT_FALSE(readSourceFile(fs::temp_directory_path().string()));
  if (fs::exists("/dev/zero")) {
    EXPECT_FALSE(readSourceFile("/dev/zero"));
  }
}

}  // namespace
}  // namespace kelm
