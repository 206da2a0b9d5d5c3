// kelm-check and the report of an earlier run in a shared directory (sticky and writable by
// others than its owner, as /tmp): there only the user's own report is removed, since
// another user's file there may be anything of theirs that they named so.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "support/second_user.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

struct SharedReportCase {
  const char* name;
  mode_t directoryMode;
  bool directoryOfNobody;  // owned by nobody rather than by the user
  bool reportOfNobody;     // the report belongs to nobody rather than to the user
  bool removed;
};

void PrintTo(const SharedReportCase& row, std::ostream* out) {
  *out << row.name;
}

class SharedReportTest : public ::testing::TestWithParam<SharedReportCase> {};

TEST_P(SharedReportTest, OnlyTheUsersOwnReportIsRemovedThere) {
  if (const std::string why = test::whyNoSecondUser(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const SharedReportCase& row = GetParam();
  const test::TempDirectory temp;
  const fs::path shared = temp.path() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), row.directoryMode), 0);
  if (row.directoryOfNobody) {
    test::giveToNobody(shared);
  }
  std::ofstream(shared / "prog.asm") << "!codeseg\nnop\n";
  const fs::path report = shared / "prog.err";
  std::ofstream(report) << "old";
  if (row.reportOfNobody) {
    test::giveToNobody(report);
  }
  const std::string source = (shared / "prog.asm").string();
  const std::vector<std::string_view> arguments{source};
  std::ostringstream out;
  std::ostringstream err;
  const int status = check(arguments, out, err, [] { return ListingDate{}; });
  if (row.removed) {
    EXPECT_EQ(status, kCheckClean);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), report.string() +
                             ": removed, the report of an earlier run (the source has no errors "
                             "now)\n" +
                             source + ": no errors\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(report)));
  } else {
    EXPECT_EQ(status, kCheckFailed);
    EXPECT_EQ(err.str(), report.string() +
                             ": kept, the report of an earlier run is another user's file in a "
                             "shared directory\n");
    EXPECT_EQ(out.str(), source + ": no errors\n");
    EXPECT_EQ(test::contentsOf(report), "old");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SharedReportTest,
    ::testing::Values(
        SharedReportCase{"AnothersWhereEveryoneWrites", 01777, false, true, false},
        SharedReportCase{"AnothersWhereOnlyTheGroupWrites", 01770, false, true, false},
        SharedReportCase{"TheDirectoryOwnersWhereEveryoneWrites", 01777, true, true, false},
        SharedReportCase{"UsersOwnWhereEveryoneWrites", 01777, false, false, true},
        SharedReportCase{"AnothersWhereTheDirectoryIsNotSticky", 0777, false, true, true},
        SharedReportCase{"AnothersWhereOnlyTheOwnerWrites", 01755, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm
