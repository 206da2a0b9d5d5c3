/*
 * Runs whole assemblies through run() and checks the exit status, the console text and the files
 * left behind. The fixture writes the source to prog.asm in a new directory and collects the
 * console in a string stream. Status 0 tells that the run came to its end, not that the source has
 * no errors: 65536 bad lines still give 0.
 */
#include "driver/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp866_text.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whole runs in a directory of their own, with the clock pinned.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kelm-run-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in pattern, so the path is taken from it
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { fs::remove_all(directory_); }

  int runOn(const std::string& source, std::vector<std::string> arguments) {
    std::ofstream(directory_ / "prog.asm", std::ios::binary) << source;
    // Only the first argument is a file name; options such as "/l" stay as they are.
    arguments.front() = (directory_ / arguments.front()).string();
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return run(views, console_, [] { return ListingDate{7, 3, 1994, 9, 5, 41}; });
  }

  fs::path directory_;
  std::ostringstream console_;
};

TEST_F(RunTest, ErrorCountIsPrintedWhole) {
  std::string source;
  // 65536 is one more than 16 bits hold: a count kept in 16 bits would come out as 0.
  for (int line = 0; line < 65536; ++line) {
    source += "frob\n";
  }
  EXPECT_EQ(runOn(source, {"prog.asm"}), 0);
  constexpr Cp866Text expected{
      u8"Ошибки : 65536\n - Все ошибки пропущенны\n\nТрансляция завершена успешно.\n"};
  EXPECT_EQ(console_.str(), expected.view());
  const std::string report = contentsOf(directory_ / "prog.err");
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 65536);
}

TEST_F(RunTest, ListingCarriesTheDateItIsGiven) {
  EXPECT_EQ(runOn("", {"prog.asm", "/l"}), 0);
  const std::string listing = contentsOf(directory_ / "prog.lst");
  // Numbers carry no leading zeros: minute 5 gives "5", not "05".
  EXPECT_NE(listing.find("\t\t7.3.1994 9:5:41\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kelm
