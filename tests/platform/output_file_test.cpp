// The contract of output files that every platform keeps, compiled for each: an output is
// whole or not there, never the source or an earlier output of the run, and the previous
// file stays whole until the new one is finished. What only one platform has is beside it:
// posix/output_file_extras_test.cpp, windows/output_file_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/output_file_fixture.h"
#include "platform/platform.h"
#include "run/write_output_file.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;
using test::nameOf;
using test::OutputFileTest;
using Names = std::vector<std::string>;

TEST_F(OutputFileTest, CreatesOrReplacesTheFileAndLeavesNothingElse) {
  const fs::path image = directory_ / "prog.bin";
  ASSERT_TRUE(write(image, "long old contents"));
  ASSERT_TRUE(write(image, "new\n"));
  EXPECT_EQ(contentsOf(image), "new\n");
  EXPECT_EQ(names(), (Names{"prog.asm", "prog.bin"}));
}

TEST_F(OutputFileTest, TextFormEndsLinesWithCarriageReturnOnce) {
  const fs::path report = directory_ / "prog.err";
  ASSERT_TRUE(write(report, "a\nb\n", OutputBuffer::Form::text));
  EXPECT_EQ(contentsOf(report), "a\r\nb\r\n");
}

TEST_F(OutputFileTest, CyrillicNamesAreReadAndWritten) {
  const fs::path source = directory_ / u8"программа.asm";
  std::ofstream(source, std::ios::binary) << "nop\r\n";
  const std::optional<SourceFile> read = readSourceFile(nameOf(source));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->bytes(), "nop\r\n");
  ASSERT_TRUE(write(directory_ / u8"программа.bin", "image"));
  EXPECT_EQ(contentsOf(directory_ / u8"программа.bin"), "image");
}

TEST_F(OutputFileTest, NeverReplacesTheSource) {
  const fs::path source = directory_ / "prog.asm";
  EXPECT_FALSE(write(source, "x"));
  fs::create_hard_link(source, directory_ / "hard.bin");
  EXPECT_FALSE(write(directory_ / "hard.bin", "x"));
  EXPECT_EQ(contentsOf(source), "nop\n");
  EXPECT_EQ(names(), (Names{"hard.bin", "prog.asm"}));
}

// Hard links between outputs: the listing, written first, replaces its file; the image,
// a link to that file, is still refused, and so is the report, a link to the new listing.
TEST_F(OutputFileTest, NeverReplacesAnEarlierOutput) {
  const fs::path listing = directory_ / "prog.lst";
  std::ofstream(listing, std::ios::binary) << "old";
  fs::create_hard_link(listing, directory_ / "prog.bin");
  std::vector<FileIdentity> taken{source_.identity};
  ASSERT_TRUE(writeOutputFile(nameOf(listing), OutputBuffer::Form::text, taken,
                              [](OutputBuffer& out) { out.put("listing"); }));
  EXPECT_EQ(taken.size(), 3u) << "the source, the new listing and the file it replaced";
  EXPECT_FALSE(writeOutputFile(nameOf(directory_ / "prog.bin"), OutputBuffer::Form::binary, taken,
                               [](OutputBuffer& out) { out.put("image"); }));
  fs::create_hard_link(listing, directory_ / "prog.err");
  EXPECT_FALSE(writeOutputFile(nameOf(directory_ / "prog.err"), OutputBuffer::Form::text, taken,
                               [](OutputBuffer& out) { out.put("report"); }));
  EXPECT_EQ(contentsOf(listing), "listing");
  EXPECT_EQ(contentsOf(directory_ / "prog.bin"), "old");
}

TEST_F(OutputFileTest, DirectoryInThePlaceCannotBeCreated) {
  fs::create_directory(directory_ / "prog.lst");
  EXPECT_FALSE(write(directory_ / "prog.lst", "x"));
  EXPECT_FALSE(write(directory_ / "missing" / "prog.lst", "x"));
  EXPECT_EQ(names(), (Names{"prog.asm", "prog.lst"}));
}

// Until an output is finished, the file of its name is the previous one, whole; its
// temporary file lies beside it meanwhile, and goes with the unfinished output.
TEST_F(OutputFileTest, UnfinishedOutputLeavesThePreviousFileWhole) {
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image, std::ios::binary) << "old";
  {
    const std::unique_ptr<OutputFile> output = createOutputFile(nameOf(image), {});
    ASSERT_TRUE(output);
    output->write("partial");
    EXPECT_EQ(contentsOf(image), "old");
    EXPECT_EQ(names().size(), 3u) << "a temporary file beside the output while it is written";
  }
  EXPECT_EQ(contentsOf(image), "old");
  EXPECT_EQ(names(), (Names{"prog.asm", "prog.bin"}));
}

TEST_F(OutputFileTest, AbandonedNewOutputLeavesNoFile) {
  const fs::path image = directory_ / "prog.bin";
  std::vector<FileIdentity> taken{source_.identity};
  EXPECT_THROW(static_cast<void>(writeOutputFile(nameOf(image), OutputBuffer::Form::binary, taken,
                                                 [](OutputBuffer& out) {
                                                   out.put("partial");
                                                   out.flush();
                                                   throw std::bad_alloc();
                                                 })),
               std::bad_alloc);
  EXPECT_EQ(names(), (Names{"prog.asm"}));
}

TEST(SourceFileTest, OnlyRegularFilesAreRead) {
  const test::TempDirectory temp;
  EXPECT_FALSE(readSourceFile(nameOf(temp.path() / "missing" / "prog.asm")));
  EXPECT_FALSE(readSourceFile(nameOf(temp.path())));
}

}  // namespace
}  // namespace kelm
