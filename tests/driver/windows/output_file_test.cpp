/*
 * Checks on a real Windows file system how outputs are created, replaced, refused and abandoned.
 * The fixture writes a small source and keeps its identity; most tests then write through
 * writeOutputFile, which gets a list of the file identities that no output may replace. Tests of
 * an interrupted output use createOutputFile directly, so that they can stop before finishing. The
 * outcome is read from the directory itself: its names, contents, attributes and access rights.
 */
#include "driver/output_file.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/platform.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;

// The UTF-8 name of a path, as the driver holds it.
std::string nameOf(const fs::path& path) {
  // path::string() would convert to the narrow encoding of the system, which may have no Cyrillic
  // letters; u8string() is UTF-8 whatever the system's settings.
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

class WindowsOutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(directory_ / "prog.asm", std::ios::binary) << "nop\n";
    // Read back rather than kept from the line above, because the tests need the identity that
    // comes with the SourceFile. The dereference relies on the file just written being readable.
    source_ = *readSourceFile(nameOf(directory_ / "prog.asm"));
  }

  bool write(const fs::path& path, std::string_view bytes,
             OutputBuffer::Form form = OutputBuffer::Form::binary) {
    // A new list for each call, with the source alone in it: an output of an earlier call is
    // forgotten, so a test can write the same name twice and expect a replacement. Tests about
    // several outputs of one run keep a list of their own.
    std::vector<FileIdentity> taken{source_.identity};
    return writeOutputFile(nameOf(path), form, taken, [&](OutputBuffer& out) { out.put(bytes); });
  }

  // The names in the directory, hidden ones included.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory_)) {
      found.push_back(nameOf(entry.path().filename()));
    }
    // directory_iterator gives no particular order, and the tests compare with fixed lists.
    std::sort(found.begin(), found.end());
    return found;
  }

  test::TempDirectory temp_;
  const fs::path& directory_ = temp_.path();
  SourceFile source_;
};

TEST_F(WindowsOutputFileTest, CreatesOrReplacesTheFileAndLeavesNothingElse) {
  const fs::path image = directory_ / "prog.bin";
  ASSERT_TRUE(write(image, "long old contents"));
  // Shorter than the first contents, so that a file overwritten without being cut would show the
  // rest of the old bytes.
  ASSERT_TRUE(write(image, "new\n"));
  EXPECT_EQ(contentsOf(image), "new\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"prog.asm", "prog.bin"}));
  // A missing file fails here too: GetFileAttributesW then returns a value with all bits set, the
  // hidden bit among them.
  EXPECT_EQ(::GetFileAttributesW(image.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(WindowsOutputFileTest, TextFormEndsLinesWithCarriageReturnOnce) {
  const fs::path report = directory_ / "prog.err";
  ASSERT_TRUE(write(report, "a\nb\n", OutputBuffer::Form::text));
  // One carriage return per line: a second translation by the C runtime would give "a\r\r\n".
  EXPECT_EQ(contentsOf(report), "a\r\nb\r\n");
}

TEST_F(WindowsOutputFileTest, CyrillicNamesAreReadAndWritten) {
  const fs::path source = directory_ / u8"программа.asm";
  std::ofstream(source, std::ios::binary) << "nop\r\n";
  const std::optional<SourceFile> read = readSourceFile(nameOf(source));
  ASSERT_TRUE(read);
  // The reader keeps the carriage return; line ends are not translated on the way in.
  EXPECT_EQ(read->bytes, "nop\r\n");
  ASSERT_TRUE(write(directory_ / u8"программа.bin", "image"));
  EXPECT_EQ(contentsOf(directory_ / u8"программа.bin"), "image");
}

TEST_F(WindowsOutputFileTest, NeverReplacesTheSource) {
  const fs::path source = directory_ / "prog.asm";
  EXPECT_FALSE(write(source, "x"));
  // A hard link is a second name of the same file. Comparing paths would not find it; comparing
  // file identities does.
  ASSERT_NE(::CreateHardLinkW((directory_ / "hard.bin").c_str(), source.c_str(), nullptr), 0);
  EXPECT_FALSE(write(directory_ / "hard.bin", "x"));
  EXPECT_EQ(contentsOf(source), "nop\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"hard.bin", "prog.asm"}));
}

// Hard links between outputs: the listing, written first, replaces its file; the image,
// a link to that file, is still refused, and so is the report, a link to the new listing.
TEST_F(WindowsOutputFileTest, NeverReplacesAnEarlierOutput) {
  const fs::path listing = directory_ / "prog.lst";
  std::ofstream(listing, std::ios::binary) << "old";
  // From here prog.lst and prog.bin are two names of one file, the one that holds "old".
  ASSERT_NE(::CreateHardLinkW((directory_ / "prog.bin").c_str(), listing.c_str(), nullptr), 0);
  std::vector<FileIdentity> taken{source_.identity};
  ASSERT_TRUE(writeOutputFile(nameOf(listing), OutputBuffer::Form::text, taken,
                              [](OutputBuffer& out) { out.put("listing"); }));
  // The list goes from one identity to three. The replaced file has to be in it as well, since
  // prog.bin still names that file after prog.lst has moved on to a new one.
  EXPECT_EQ(taken.size(), 3u) << "the source, the new listing and the file it replaced";
  EXPECT_FALSE(writeOutputFile(nameOf(directory_ / "prog.bin"), OutputBuffer::Form::binary, taken,
                               [](OutputBuffer& out) { out.put("image"); }));
  // This link is made after the listing was replaced, so it names the new file and is refused by
  // the other identity added.
  ASSERT_NE(::CreateHardLinkW((directory_ / "prog.err").c_str(), listing.c_str(), nullptr), 0);
  EXPECT_FALSE(writeOutputFile(nameOf(directory_ / "prog.err"), OutputBuffer::Form::text, taken,
                               [](OutputBuffer& out) { out.put("report"); }));
  EXPECT_EQ(contentsOf(listing), "listing");
  // Replacing the listing changed what prog.lst names, not the old file's bytes, which are still
  // reached through the link.
  EXPECT_EQ(contentsOf(directory_ / "prog.bin"), "old");
}

TEST_F(WindowsOutputFileTest, DirectoryInThePlaceCannotBeCreated) {
  fs::create_directory(directory_ / "prog.lst");
  EXPECT_FALSE(write(directory_ / "prog.lst", "x"));
  // Here it is the parent directory that does not exist; it must not be made on the way.
  EXPECT_FALSE(write(directory_ / "missing" / "prog.lst", "x"));
  EXPECT_EQ(names(), (std::vector<std::string>{"prog.asm", "prog.lst"}));
}

TEST_F(WindowsOutputFileTest, ReadOnlyFileIsRefusedAndKept) {
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image, std::ios::binary) << "old";
  // DeleteFileW refuses a read-only file, so the attribute is cleared again at the end of the
  // test, before the directory is removed.
  ASSERT_NE(::SetFileAttributesW(image.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  EXPECT_FALSE(write(image, "new"));
  EXPECT_EQ(contentsOf(image), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"prog.asm", "prog.bin"}));
  ::SetFileAttributesW(image.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsOutputFileTest, ReplacedFileKeepsItsAttributes) {
  const fs::path listing = directory_ / "prog.lst";
  std::ofstream(listing, std::ios::binary) << "old";
  ASSERT_NE(::SetFileAttributesW(listing.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  ASSERT_TRUE(write(listing, "new"));
  // Checked before the attributes, as it also shows that the file is there: for a missing file the
  // hidden bit below would seem to be set.
  EXPECT_EQ(contentsOf(listing), "new");
  EXPECT_NE(::GetFileAttributesW(listing.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// A file's access rights in the security descriptor definition language; empty when they
// cannot be read.
std::string accessRightsOf(const fs::path& path) {
  // The first call has no buffer and only asks for the size. It is expected to fail, so its result
  // is not looked at; a size still 0 afterwards means that the rights cannot be read.
  DWORD size = 0;
  ::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  std::vector<std::byte> descriptor(size);
  LPSTR text = nullptr;
  if (size == 0 ||
      ::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size) ==
          0 ||
      ::ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr) == 0) {
    return "";
  }
  // Copied before the text is released: the conversion allocates it with LocalAlloc, and the
  // caller has to free it.
  const std::string rights = text;
  ::LocalFree(text);
  return rights;
}

TEST_F(WindowsOutputFileTest, ReplacedFileKeepsItsAccessRights) {
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image, std::ios::binary) << "old";
  // Everyone may do anything with it, and the users read it; nothing inherited.
  const std::string rights = "D:P(A;;FA;;;WD)(A;;FR;;;BU)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_NE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(rights.c_str(), SDDL_REVISION_1,
                                                                   &descriptor, nullptr),
            0);
  // The result is kept instead of asserted, since a file system that refuses these rights leads to
  // a skip, not to a failure.
  const BOOL set = ::SetFileSecurityW(image.c_str(), DACL_SECURITY_INFORMATION, descriptor);
  ::LocalFree(descriptor);
  // Read back before the output is written: the test says something only if the file system stored
  // these rights exactly as given.
  const std::string before = accessRightsOf(image);
  if (set == 0 || before != rights) {
    GTEST_SKIP() << "the file system does not keep the access rights given (as under wine, "
                    "which makes them of the POSIX permission bits): "
                 << before;
  }
  ASSERT_TRUE(write(image, "new"));
  EXPECT_EQ(contentsOf(image), "new");
  EXPECT_EQ(accessRightsOf(image), before);
}

TEST_F(WindowsOutputFileTest, DeviceIsWrittenInPlace) {
  // A device has no file that a finished temporary could replace. NUL discards what it gets, so
  // success is all there is to check.
  EXPECT_TRUE(write("NUL", "image"));
}

TEST_F(WindowsOutputFileTest, UnfinishedOutputLeavesThePreviousFileWhole) {
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image, std::ios::binary) << "old";
  {
    // Never finished: the end of this block destroys the output, which has to remove what was
    // written so far.
    const std::unique_ptr<OutputFile> output = createOutputFile(nameOf(image), {});
    ASSERT_TRUE(output);
    output->write("partial");
    EXPECT_EQ(contentsOf(image), "old");
    // The source, the previous image and the temporary file.
    EXPECT_EQ(names().size(), 3u) << "a temporary file beside the output while it is written";
  }
  EXPECT_EQ(contentsOf(image), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"prog.asm", "prog.bin"}));
}

TEST_F(WindowsOutputFileTest, AbandonedNewOutputLeavesNoFile) {
  const fs::path image = directory_ / "prog.bin";
  std::vector<FileIdentity> taken;
  EXPECT_THROW(static_cast<void>(writeOutputFile(nameOf(image), OutputBuffer::Form::binary, taken,
                                                 [](OutputBuffer& out) {
                                                   out.put("partial");
                                                   // Sends the partial bytes on before the exception,
                                                   // so that the output is given up after writing has
                                                   // begun and not with everything still in the buffer.
                                                   out.flush();
                                                   throw std::bad_alloc();
                                                 })),
               std::bad_alloc);
  // The exception has to reach the caller, and the unfinished output must be gone by then.
  EXPECT_EQ(names(), (std::vector<std::string>{"prog.asm"}));
}

// A process ended by another's hand (Ctrl-C, the task manager) in the middle of an output
// leaves the previous file as it was and no temporary file.
TEST_F(WindowsOutputFileTest, EndOfTheProcessMidWriteLeavesThePreviousFileWhole) {
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image, std::ios::binary) << "old";
  // The block runs in a child process, which ends itself with status 3. TerminateProcess runs no
  // destructors, so the clean-up cannot depend on that of OutputFile.
  EXPECT_EXIT(
      {
        const std::unique_ptr<OutputFile> output = createOutputFile(nameOf(image), {});
        output->write(std::string(100000, 'x'));
        ::TerminateProcess(::GetCurrentProcess(), 3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(contentsOf(image), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"prog.asm", "prog.bin"}));
}

}  // namespace
}  // namespace kelm
