// The run of one assembly where POSIX systems have cases of their own, beside
// ../run_test.cpp: an output pipe whose reader goes away.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/fill_in.h"
#include "core/texts.h"
#include "driver/run.h"
#include "support/outputs.h"
#include "support/pipe_reader.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

class PosixRunTest : public ::testing::Test {
 protected:
  test::TempDirectory temp_;
  const fs::path& directory_ = temp_.path();
  std::ostringstream console_;
};

// The listing's pipe loses its reader once kelm has opened it and before it writes.
TEST_F(PosixRunTest, ListingPipeWhoseReaderGoesAwayIsAFailedOutput) {
  const fs::path listing = directory_ / "prog.lst";
  test::PipeReader reader(listing);
  ASSERT_TRUE(reader.isOpen());
  std::ofstream(directory_ / "prog.asm") << "!codeseg\nnop\n!endseg\n";
  const std::string source = (directory_ / "prog.asm").string();
  const std::vector<std::string_view> arguments{source, "/l"};
  const int status = run(arguments, console_, [&] {
    // The listing asks for its date once its file is open, before writing anything.
    reader.leave();
    return test::kListingDate;
  });
  EXPECT_FALSE(reader.isOpen()) << "the listing was not opened";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(console_.str(), fillIn(texts::cannotOpenFile, {listing.string()}));
  EXPECT_FALSE(fs::exists(directory_ / "prog.bin"));
}

}  // namespace
}  // namespace kelm
