#include "check/check_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelm {
namespace {

using check_texts::Text;

std::variant<CheckOptions, CheckUsageError> parsed(std::vector<std::string_view> arguments) {
  return parseCheckOptions(arguments);
}

TEST(CheckOptionsTest, FilesAndOptionsInAnyOrder) {
  const auto result = parsed(
      {"a.asm", "-l", "b.asm", "--format=json", "-Wno-jump-range", "--symbols", "-Werror", "/L"});
  ASSERT_TRUE(std::holds_alternative<CheckOptions>(result));
  const CheckOptions& options = std::get<CheckOptions>(result);
  EXPECT_EQ(options.sources, (std::vector<std::string>{"a.asm", "b.asm"}));
  EXPECT_TRUE(options.listing);
  EXPECT_TRUE(options.symbols);
  EXPECT_TRUE(options.warningsAsErrors);
  EXPECT_EQ(options.format, CheckFormat::json);
  EXPECT_FALSE(options.enabled(WarningKind::jumpRange));
  EXPECT_TRUE(options.enabled(WarningKind::dataRange));
}

TEST(CheckOptionsTest, KelmsOwnCommandLineStillWorks) {
  for (const std::string_view listing : {"/l", "/L"}) {
    const auto result = parsed({"prog.asm", listing});
    ASSERT_TRUE(std::holds_alternative<CheckOptions>(result));
    EXPECT_TRUE(std::get<CheckOptions>(result).listing);
    EXPECT_EQ(std::get<CheckOptions>(result).sources, std::vector<std::string>{"prog.asm"});
  }
}

TEST(CheckOptionsTest, LaterWarningOptionsWin) {
  const auto result = parsed({"-Wno-ctrl-z", "-Wctrl-z", "-Wno-data-range", "p.asm", "--format",
                              "sarif", "-Werror", "-Wno-error"});
  ASSERT_TRUE(std::holds_alternative<CheckOptions>(result));
  const CheckOptions& options = std::get<CheckOptions>(result);
  EXPECT_TRUE(options.enabled(WarningKind::ctrlZ));
  EXPECT_TRUE(options.enabled(WarningKind::labelName));
  EXPECT_FALSE(options.enabled(WarningKind::dataRange));
  EXPECT_FALSE(options.warningsAsErrors);
  EXPECT_EQ(options.format, CheckFormat::sarif);
}

TEST(CheckOptionsTest, NamesAfterTheDoubleDashAreFiles) {
  const auto result = parsed({"--", "--help", "-l", "-"});
  ASSERT_TRUE(std::holds_alternative<CheckOptions>(result));
  const CheckOptions& options = std::get<CheckOptions>(result);
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.listing);
  EXPECT_EQ(options.sources, (std::vector<std::string>{"--help", "-l", "-"}));
}

TEST(CheckOptionsTest, HelpAndVersionNeedNoFile) {
  EXPECT_TRUE(std::get<CheckOptions>(parsed({"--help"})).help);
  EXPECT_TRUE(std::get<CheckOptions>(parsed({"--version"})).version);
}

TEST(CheckOptionsTest, WrongCommandLines) {
  struct Case {
    std::vector<std::string_view> arguments;
    Text text;
    std::string argument;
  };
  const Case cases[] = {
      {{}, Text::noSourceFile, ""},
      {{"-l"}, Text::noSourceFile, ""},
      {{"p.asm", "--frob"}, Text::unknownOption, "--frob"},
      {{"p.asm", "-x"}, Text::unknownOption, "-x"},
      {{"p.asm", "--format=xml"}, Text::unknownFormat, "xml"},
      {{"p.asm", "--format"}, Text::missingValue, "--format"},
      {{"p.asm", "-Wno-such"}, Text::unknownWarning, "such"},
      {{"p.asm", "-Wfrob"}, Text::unknownWarning, "frob"},
  };
  for (const Case& c : cases) {
    const auto result = parsed(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CheckUsageError>(result)) << c.argument;
    EXPECT_EQ(std::get<CheckUsageError>(result).text, c.text) << c.argument;
    EXPECT_EQ(std::get<CheckUsageError>(result).argument, c.argument);
  }
}

}  // namespace
}  // namespace kelm
