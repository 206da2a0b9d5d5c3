// The removal of a file seen before a run, such as kelm-check's stale report, while another
// run renames its new files over the name: the file removed is the one seen, and a new one
// stays under the name.

#include "platform/posix/file_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

struct RaceCase {
  const char* name;
  bool noReplace;  // whether the file system can rename without replacing (else as NFS)
  // The calls of the rename, counted from 1, before which another run renames a new file
  // over the name (bit n for call n): with a file system that renames without replacing, 1
  // moves the file aside and 2 back; with another, 1 and 2 move it aside (the first fails)
  // and 3 back.
  unsigned newFileBefore;
  Removal removal;
  const char* left;  // the bytes under the name afterwards; null when no file has it
};

void PrintTo(const RaceCase& row, std::ostream* out) {
  *out << row.name;
}

// What the racing rename knows of the case it runs in (a plain function, it has nothing
// else to hold it).
struct Race {
  const RaceCase* row = nullptr;
  fs::path name;
  int calls = 0;
  int newFiles = 0;
};
Race race;

int racingRename(int directory, const char* from, const char* to, bool noReplace) {
  ++race.calls;
  if ((race.row->newFileBefore & (1u << race.calls)) != 0) {
    const fs::path written = race.name.string() + ".new";
    std::ofstream(written) << (race.newFiles++ == 0 ? "new" : "newer");
    fs::rename(written, race.name);
  }
  if (noReplace && !race.row->noReplace) {
    errno = EINVAL;
    return -1;
  }
  return renameAt(directory, from, to, noReplace);
}

class RemovalRaceTest : public ::testing::TestWithParam<RaceCase> {};

TEST_P(RemovalRaceTest, OnlyTheFileSeenIsRemoved) {
  const RaceCase& row = GetParam();
  const test::TempDirectory temp;
  const fs::path report = temp.path() / "prog.err";
  std::ofstream(report) << "old";
  const std::shared_ptr<const SeenFile> seen = seeFile(report.string());
  ASSERT_TRUE(seen);
  race = Race{&row, report, 0, 0};
  RemovalCalls calls;
  calls.rename = racingRename;
  EXPECT_EQ(removeIfUnchanged(*seen, {}, calls), row.removal);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    names.push_back(entry.path().filename().string());
  }
  if (row.left) {
    EXPECT_EQ(names, std::vector<std::string>{"prog.err"}) << "nothing is left aside";
    EXPECT_EQ(test::contentsOf(report), row.left);
  } else {
    EXPECT_EQ(names, std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Renames, RemovalRaceTest,
    ::testing::Values(RaceCase{"SeenFileIsRemoved", true, 0, Removal::removed, nullptr},
                      RaceCase{"SeenFileIsRemovedOnAFileSystemThatAlwaysReplaces", false, 0,
                               Removal::removed, nullptr},
                      RaceCase{"NewFileTakesTheNameFirst", true, 1u << 1, Removal::none, "new"},
                      RaceCase{"NewFileTakesTheNameFirstOnAFileSystemThatAlwaysReplaces", false,
                               1u << 2, Removal::none, "new"},
                      RaceCase{"NewerFileTakesTheNameWhileTheNewIsAside", true, 1u << 1 | 1u << 2,
                               Removal::none, "newer"},
                      RaceCase{
                          "NewerFileTakesTheNameWhileTheNewIsAsideOnAFileSystemThatAlwaysReplaces",
                          false, 1u << 2 | 1u << 3, Removal::none, "newer"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm
