// The output files' cases that POSIX systems have of their own, beside the contract of
// output_file_test.cpp: pipes and devices, permission bits and owners, symbolic links, runs
// at once, and the files a run holds so that their numbers are not given to new files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/output_file_fixture.h"
#include "platform/platform.h"
#include "run/write_output_file.h"
#include "support/pipe_reader.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;

class PosixOutputFileExtrasTest : public test::OutputFileTest {};

TEST_F(PosixOutputFileExtrasTest, NeverReplacesTheSourceThroughASymbolicLink) {
  const fs::path source = directory_ / "prog.asm";
  fs::create_symlink(source, directory_ / "link.bin");
  EXPECT_FALSE(write(directory_ / "link.bin", "x"));
  EXPECT_EQ(contentsOf(source), "nop\n");
}

TEST_F(PosixOutputFileExtrasTest, PipeThatNobodyReadsCannotBeCreated) {
  const fs::path image = directory_ / "prog.bin";
  ASSERT_EQ(::mkfifo(image.c_str(), 0666), 0);
  // Opening it for writing must not wait for a reader that never comes.
  EXPECT_FALSE(write(image, "x"));
  EXPECT_EQ(fs::status(image).type(), fs::file_type::fifo);
}

TEST_F(PosixOutputFileExtrasTest, PipeWithAReaderIsWritten) {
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

TEST_F(PosixOutputFileExtrasTest, WriteFailureOnADeviceIsAFailureAndKeepsTheLinkToIt) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  fs::create_symlink("/dev/full", directory_ / "prog.bin");
  EXPECT_FALSE(write(directory_ / "prog.bin", std::string(200000, 'x')));
  // The device is no regular file: the link to it stays as it was.
  EXPECT_TRUE(fs::is_symlink(directory_ / "prog.bin"));
}

TEST_F(PosixOutputFileExtrasTest, PipeWhoseReaderGoesAwayIsAFailure) {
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

TEST_F(PosixOutputFileExtrasTest, ReplacedFileKeepsItsPermissionBits) {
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

TEST_F(PosixOutputFileExtrasTest, ReplacedFileKeepsItsOwnerForTheSuperuser) {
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

TEST_F(PosixOutputFileExtrasTest, OutputGoesWhereItsLinkLeads) {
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
TEST_F(PosixOutputFileExtrasTest, OverlappingOutputsOfTheSameNameEachStayWhole) {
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

// A file system gives a freed file's number to the next new file. The files the run has
// taken stay in being for as long as it holds them, so that a file another process makes
// meanwhile is never taken for one of them: here another run, of prog.a beside prog.asm,
// writes its image between this run's listing and image.
TEST_F(PosixOutputFileExtrasTest, FilesTakenKeepTheirIdentityWhileTheRunHoldsThem) {
  std::vector<FileIdentity> taken{source_.identity};
  const fs::path listing = directory_ / "prog.lst";
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(listing, std::ios::binary) << "an earlier listing";
  ASSERT_TRUE(writeOutputFile(test::nameOf(listing), OutputBuffer::Form::text, taken,
                              [](OutputBuffer& out) { out.put("listing"); }));
  // The earlier listing is gone from the directory; the run still knows it.
  std::vector<FileIdentity> othersTaken;
  ASSERT_TRUE(writeOutputFile(test::nameOf(image), OutputBuffer::Form::binary, othersTaken,
                              [](OutputBuffer& out) { out.put("the other run's image"); }));
  EXPECT_TRUE(writeOutputFile(test::nameOf(image), OutputBuffer::Form::binary, taken,
                              [](OutputBuffer& out) { out.put("image"); }))
      << "the other run's image is taken for this run's earlier listing";
  EXPECT_EQ(contentsOf(image), "image");
}

// Which files a process has open.
std::size_t openFiles() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST_F(PosixOutputFileExtrasTest, FilesTakenAreHeldUntilTheirIdentitiesGo) {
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

TEST(PosixSourceFileTest, ADeviceIsNotRead) {
  if (!fs::exists("/dev/zero")) {
    GTEST_SKIP() << "no /dev/zero";
  }
  EXPECT_FALSE(readSourceFile("/dev/zero"));
}

}  // namespace
}  // namespace kelm
