/*
 * Checks how arguments become a CommandLine: how many are accepted, when a listing is wanted, and
 * which output names follow from the source's name. The tests parse literals and touch no files.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelm {
namespace {

// Lets a test pass a braced list. The vector lives only for the call, but its views are of
// literals or of test parameters, which outlive the result.
std::optional<CommandLine> parse(std::vector<std::string_view> arguments) {
  return parseCommandLine(arguments);
}

TEST(CommandLineTest, TakesOneOrTwoArguments) {
  EXPECT_FALSE(parse({}));
  EXPECT_FALSE(parse({"a.asm", "/l", "x"}));
  EXPECT_TRUE(parse({"a.asm"}));
  EXPECT_TRUE(parse({"a.asm", "/l"}));
}

TEST(CommandLineTest, ListingOptionInEitherCase) {
  EXPECT_FALSE(parse({"a.asm"})->wantsListing());
  EXPECT_TRUE(parse({"a.asm", "/l"})->wantsListing());
  EXPECT_TRUE(parse({"a.asm", "/L"})->wantsListing());
  // An unknown option is accepted and merely brings no listing; the option has to be exactly /l,
  // so /list brings none either.
  EXPECT_FALSE(parse({"a.asm", "/x"})->wantsListing());
  EXPECT_FALSE(parse({"a.asm", "/list"})->wantsListing());
  // Only the ASCII letters are lowered: the byte C0 comes through unchanged.
  EXPECT_EQ(parse({"a.asm", "/LiST\xC0"})->listingOption, "/list\xC0");
}

struct NameCase {
  const char* source;
  const char* listing;
  const char* image;
  const char* report;
};

class OutputNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNameTest, ReplacesTheExtensionOfTheFileName) {
  const auto commandLine = parse({GetParam().source});
  EXPECT_EQ(commandLine->sourceName, GetParam().source);
  EXPECT_EQ(commandLine->listingName, GetParam().listing);
  EXPECT_EQ(commandLine->imageName, GetParam().image);
  EXPECT_EQ(commandLine->reportName, GetParam().report);
}

// The extension runs from the first dot of the file name, so prog.old.asm gives prog.lst, while
// the dot in lab.1/prog belongs to a directory and stays. A source called prog.bin gets its own
// name for the image.
INSTANTIATE_TEST_SUITE_P(
    Names, OutputNameTest,
    ::testing::Values(NameCase{"prog.asm", "prog.lst", "prog.bin", "prog.err"},
                      NameCase{"prog.a", "prog.lst", "prog.bin", "prog.err"},
                      NameCase{"prog.old.asm", "prog.lst", "prog.bin", "prog.err"},
                      NameCase{"PROG.ASM", "PROG.lst", "PROG.bin", "PROG.err"},
                      NameCase{"prog", "prog.lst", "prog.bin", "prog.err"},
                      NameCase{"../lab.1/prog.asm", "../lab.1/prog.lst", "../lab.1/prog.bin",
                               "../lab.1/prog.err"},
                      NameCase{"./x.asm", "./x.lst", "./x.bin", "./x.err"},
                      NameCase{"lab.1/prog", "lab.1/prog.lst", "lab.1/prog.bin", "lab.1/prog.err"},
                      NameCase{"prog.bin", "prog.lst", "prog.bin", "prog.err"}));

// The stem of 5000 characters has to come through whole.
TEST(CommandLineTest, NamesHaveNoLengthLimit) {
  const std::string stem(5000, 'n');
  EXPECT_EQ(outputName(stem + ".asm", "bin"), stem + ".bin");
}

}  // namespace
}  // namespace kelm
