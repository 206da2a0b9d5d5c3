// File names on Windows: the directories of a source name, and a name in the console text.

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "run/command_line.h"

namespace kelm {
namespace {

struct WindowsNameCase {
  const char* name;
  const char* source;
  const char* image;
};

void PrintTo(const WindowsNameCase& testCase, std::ostream* out) {
  *out << testCase.source;
}

class WindowsOutputNameTest : public ::testing::TestWithParam<WindowsNameCase> {};

TEST_P(WindowsOutputNameTest, BackslashSlashAndDriveColonSeparateDirectories) {
  EXPECT_EQ(outputName(GetParam().source, "bin"), GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WindowsOutputNameTest,
    ::testing::Values(
        WindowsNameCase{"Drive", "C:prog.asm", "C:prog.bin"},
        WindowsNameCase{"DriveWithDottedName", "C:p.q.asm", "C:p.bin"},
        WindowsNameCase{"DottedDirectory", "lab.1\\prog.asm", "lab.1\\prog.bin"},
        WindowsNameCase{"BothSeparators", "d.x/sub\\p.q.asm", "d.x/sub\\p.bin"},
        WindowsNameCase{"DottedDirectoryNoDot", "C:\\lab.1\\prog", "C:\\lab.1\\prog.bin"},
        WindowsNameCase{"ShareAndDirectory", "\\\\host\\s.1\\prog.asm", "\\\\host\\s.1\\prog.bin"}),
    [](const ::testing::TestParamInfo<WindowsNameCase>& info) { return info.param.name; });

TEST(ConsoleNameTest, ShowsTheNameInCodePage866) {
  // "программа.bin": п р о г р а м м а are 0xAF 0xE0 0xAE 0xA3 0xE0 0xA0 0xAC 0xAC 0xA0.
  EXPECT_EQ(
      consoleName("\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0.bin"),
      "\xAF\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xA0.bin");
  EXPECT_EQ(consoleName("C:\\lab\\prog.bin"), "C:\\lab\\prog.bin");
  // The euro sign has no place in code page 866.
  EXPECT_EQ(consoleName("\xE2\x82\xAC.bin"), "?.bin");
}

}  // namespace
}  // namespace kelm
