#include "driver/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "driver/platform.h"
#include "support/pipe_reader.h"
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

TEST_F(OutputFileTest, PipeWhoseReaderGoesAwayIsAFailure) {
  const fs::path listing = directory_ / "prog.lst";
  test::PipeReader reader(listing);
  ASSERT_TRUE(reader.isOpen());
  std::vector<FileIdentity> taken;
  EXPECT_FALSE(
      writeOutputFile(listing.string(), OutputBuffer::Form::text, taken, [&](OutputBuffer& out) {
        // The reader goes once the pipe is open, before any write.
        reader.leave();
        out.put("listing\n");
      }));
  EXPECT_EQ(fs::status(listing).type(), fs::file_type::fifo);
}

TEST_F(OutputFileTest, ReplacedFileKeepsItsPermissionBits) {
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image) << "previous";
  fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(write(image, "image"));
  EXPECT_EQ(fs::status(image).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A new file gets what the creation mask leaves of read and write for all.
  const mode_t mask = ::umask(027);
  const fs::path report = directory_ / "prog.err";
  const bool written = write(report, "report");
  ::umask(mask);
  ASSERT_TRUE(written);
  EXPECT_EQ(fs::status(report).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(OutputFileTest, ReplacedFileKeepsItsOwnerForTheSuperuser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only the superuser can give a file to another user";
  }
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image) << "previous";
  ASSERT_EQ(::chown(image.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(write(image, "image"));
  struct stat status {};
  ASSERT_EQ(::stat(image.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
}

TEST_F(OutputFileTest, OutputGoesWhereItsLinkLeads) {
  fs::create_directory(directory_ / "outputs");
  std::ofstream(directory_ / "outputs" / "image") << "previous";
  fs::create_symlink("outputs/image", directory_ / "prog.bin");
  ASSERT_TRUE(write(directory_ / "prog.bin", "image"));
  EXPECT_TRUE(fs::is_symlink(directory_ / "prog.bin"));
  EXPECT_EQ(contentsOf(directory_ / "outputs" / "image"), "image");
  EXPECT_EQ(fs::directory_iterator(directory_ / "outputs")->path().filename(), "image");
}

// Two runs whose outputs have the same name, writing at the same time: the name ends up
// with one whole output, the one finished last, and nothing else is left.
TEST_F(OutputFileTest, OverlappingOutputsOfTheSameNameEachStayWhole) {
  const std::string listing = (directory_ / "prog.lst").string();
  std::unique_ptr<OutputFile> first = createOutputFile(listing, {});
  ASSERT_TRUE(first);
  first->write(std::string(40000, 'a'));
  std::unique_ptr<OutputFile> second = createOutputFile(listing, {});
  ASSERT_TRUE(second);
  second->write("the second listing");
  ASSERT_TRUE(second->finish());
  EXPECT_EQ(contentsOf(listing), "the second listing");
  first->write("the end of the first listing");
  ASSERT_TRUE(first->finish());
  EXPECT_EQ(contentsOf(listing), std::string(40000, 'a') + "the end of the first listing");
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 2);
}

// Until an output is finished, the file of its name is the previous one, whole.
TEST_F(OutputFileTest, PreviousFileStaysUntilTheOutputIsFinished) {
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image) << "previous";
  std::unique_ptr<OutputFile> file = createOutputFile(image.string(), {});
  ASSERT_TRUE(file);
  file->write("new image");
  EXPECT_EQ(contentsOf(image), "previous");
  file.reset();
  EXPECT_EQ(contentsOf(image), "previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 2);
}

// A file system gives a freed file's number to the next new file. The files the run has
// taken stay in being for as long as it holds them, so that a file another process makes
// meanwhile is never taken for one of them: here another run, of prog.a beside prog.asm,
// writes its image between this run's listing and image.
TEST_F(OutputFileTest, FilesTakenKeepTheirIdentityWhileTheRunHoldsThem) {
  std::vector<FileIdentity> taken{source_.identity};
  const fs::path listing = directory_ / "prog.lst";
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(listing) << "an earlier listing";
  ASSERT_TRUE(writeOutputFile(listing.string(), OutputBuffer::Form::text, taken,
                              [](OutputBuffer& out) { out.put("listing"); }));
  // The earlier listing is gone from the directory; the run still knows it.
  std::vector<FileIdentity> othersTaken;
  ASSERT_TRUE(writeOutputFile(image.string(), OutputBuffer::Form::binary, othersTaken,
                              [](OutputBuffer& out) { out.put("the other run's image"); }));
  EXPECT_TRUE(writeOutputFile(image.string(), OutputBuffer::Form::binary, taken,
                              [](OutputBuffer& out) { out.put("image"); }))
      << "the other run's image is taken for this run's earlier listing";
  EXPECT_EQ(contentsOf(image), "image");
}

// Which files a process has open.
std::size_t openFiles() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(OutputFileTest, FilesTakenAreHeldUntilTheirIdentitiesGo) {
  if (!fs::exists("/proc/self/fd")) {
    GTEST_SKIP() << "no /proc/self/fd to count the open files";
  }
  const std::size_t before = openFiles();
  {
    std::vector<FileIdentity> taken;
    std::ofstream(directory_ / "prog.bin") << "an earlier image";
    ASSERT_TRUE(writeOutputFile((directory_ / "prog.bin").string(), OutputBuffer::Form::binary,
                                taken, [](OutputBuffer& out) { out.put("image"); }));
    EXPECT_EQ(openFiles(), before + 2);  // the new file and the one it replaced
  }
  EXPECT_EQ(openFiles(), before);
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
