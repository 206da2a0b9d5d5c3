// The output files' cases that Windows has of its own, beside the contract of
// ../output_file_test.cpp: attributes, access rights, devices, and a process ended by
// another's hand.

#include <gtest/gtest.h>
#include <windows.h>

#include "run/write_output_file.h"
// After windows.h, which they need.
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/output_file_fixture.h"
#include "platform/platform.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;

using test::nameOf;
using Names = std::vector<std::string>;

class WindowsOutputFileTest : public test::OutputFileTest {};

// The temporary file is hidden; the output that takes its place is not.
TEST_F(WindowsOutputFileTest, ReplacedFileIsNotHidden) {
  const fs::path image = directory_ / "prog.bin";
  ASSERT_TRUE(write(image, "long old contents"));
  ASSERT_TRUE(write(image, "new\n"));
  EXPECT_EQ(::GetFileAttributesW(image.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(WindowsOutputFileTest, ReadOnlyFileIsRefusedAndKept) {
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image, std::ios::binary) << "old";
  ASSERT_NE(::SetFileAttributesW(image.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  EXPECT_FALSE(write(image, "new"));
  EXPECT_EQ(contentsOf(image), "old");
  EXPECT_EQ(names(), (Names{"prog.asm", "prog.bin"}));
  ::SetFileAttributesW(image.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsOutputFileTest, ReplacedFileKeepsItsAttributes) {
  const fs::path listing = directory_ / "prog.lst";
  std::ofstream(listing, std::ios::binary) << "old";
  ASSERT_NE(::SetFileAttributesW(listing.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  ASSERT_TRUE(write(listing, "new"));
  EXPECT_EQ(contentsOf(listing), "new");
  EXPECT_NE(::GetFileAttributesW(listing.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// A file's access rights in the security descriptor definition language; empty when they
// cannot be read.
std::string accessRightsOf(const fs::path& path) {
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
  const BOOL set = ::SetFileSecurityW(image.c_str(), DACL_SECURITY_INFORMATION, descriptor);
  ::LocalFree(descriptor);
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
  EXPECT_TRUE(write("NUL", "image"));
}

// A process ended by another's hand (Ctrl-C, the task manager) in the middle of an output
// leaves the previous file as it was and no temporary file.
TEST_F(WindowsOutputFileTest, EndOfTheProcessMidWriteLeavesThePreviousFileWhole) {
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image, std::ios::binary) << "old";
  EXPECT_EXIT(
      {
        const std::unique_ptr<OutputFile> output = createOutputFile(nameOf(image), {});
        output->write(std::string(100000, 'x'));
        ::TerminateProcess(::GetCurrentProcess(), 3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(contentsOf(image), "old");
  EXPECT_EQ(names(), (Names{"prog.asm", "prog.bin"}));
}

}  // namespace
}  // namespace kelm
