/*
 * Checks how a run's arguments become a command line: how many are accepted, when a listing is
 * asked for, and which output names follow from the source name. Most tests go through the local
 * helper; the last calls the naming function directly. No test creates a file, so the names have
 * to come from the text alone.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelm {
namespace {

// The vector dies on return, but its views point at string literals, which outlive the result.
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
  // An unknown option still parses; it just asks for no listing.
  EXPECT_FALSE(parse({"a.asm", "/x"})->wantsListing());
  EXPECT_FALSE(parse({"a.asm", "/list"})->wantsListing());
  // Only the ASCII letters are lowered: byte 0xC0 stays as it is.
  EXPECT_EQ(parse({"a.asm", "/LiST\xC0"})->listingOption, "/list\xC0");
}

struct NameCase {
  // Becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
  const char* name;
  const char* source;
  const char* listing;
  const char* image;
  const char* report;
};

void PrintTo(const NameCase& testCase, std::ostream* out) {
  *out << testCase.source;
}

class OutputNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNameTest, ReplacesTheExtensionOfTheFileName) {
  const auto commandLine = parse({GetParam().source});
  EXPECT_EQ(commandLine->sourceName, GetParam().source);
  EXPECT_EQ(commandLine->listingName, GetParam().listing);
  EXPECT_EQ(commandLine->imageName, GetParam().image);
  EXPECT_EQ(commandLine->reportName, GetParam().report);
}

// The name is cut at the first dot after the last slash: "prog.old.asm" gives "prog.lst", while
// the dot in "lab.1/prog" cuts nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, OutputNameTest,
    ::testing::Values(NameCase{"Asm", "prog.asm", "prog.lst", "prog.bin", "prog.err"},
                      NameCase{"OneLetterExtension", "prog.a", "prog.lst", "prog.bin", "prog.err"},
                      NameCase{"TwoDots", "prog.old.asm", "prog.lst", "prog.bin", "prog.err"},
                      NameCase{"Capitals", "PROG.ASM", "PROG.lst", "PROG.bin", "PROG.err"},
                      NameCase{"NoDot", "prog", "prog.lst", "prog.bin", "prog.err"},
                      NameCase{"DottedDirectoryAbove", "../lab.1/prog.asm", "../lab.1/prog.lst",
                               "../lab.1/prog.bin", "../lab.1/prog.err"},
                      NameCase{"BehindDotSlash", "./x.asm", "./x.lst", "./x.bin", "./x.err"},
                      NameCase{"DottedDirectoryNoDot", "lab.1/prog", "lab.1/prog.lst",
                               "lab.1/prog.bin", "lab.1/prog.err"},
                      NameCase{"SourceNamedLikeTheImage", "prog.bin", "prog.lst", "prog.bin",
                               "prog.err"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(CommandLineTest, NamesHaveNoLengthLimit) {
  const std::string stem(5000, 'n');
  EXPECT_EQ(outputName(stem + ".asm", "bin"), stem + ".bin");
}

}  // namespace
}  // namespace kelm
