// Runs whose outputs are pipes, which Windows has not.

#include "run/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/fill_in.h"
#include "core/texts.h"
#include "support/outputs.h"
#include "support/pipe_reader.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

// The listing's pipe loses its reader once kelm has opened it and before it writes.
TEST(PipeOutputTest, ListingPipeWhoseReaderGoesAwayIsAFailedOutput) {
  test::TempDirectory temp;
  const fs::path& directory = temp.path();
  std::ostringstream console;
  const fs::path listing = directory / "prog.lst";
  test::PipeReader reader(listing);
  ASSERT_TRUE(reader.isOpen());
  std::ofstream(directory / "prog.asm") << "!codeseg\nnop\n!endseg\n";
  const std::string source = (directory / "prog.asm").string();
  const std::vector<std::string_view> arguments{source, "/l"};
  const int status = run(arguments, console, [&] {
    // The listing asks for its date once its file is open, before writing anything.
    reader.leave();
    return test::kListingDate;
  });
  EXPECT_FALSE(reader.isOpen()) << "the listing was not opened";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(console.str(), fillIn(texts::cannotOpenFile, {listing.string()}));
  EXPECT_FALSE(fs::exists(directory / "prog.bin"));
}

}  // namespace
}  // namespace kelm
