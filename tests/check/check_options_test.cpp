/*
 * Checks how command lines turn into options or into a usage error, with no source file opened.
 * Short tests look at mixed, repeated and rejected arguments through a small helper that hands
 * braced lists to the parser. A table then tries options alone and beside those they undo: each
 * row pairs arguments with the complete options expected, so an option that changes a second field
 * by accident fails too. Rows for the warnings are generated from the list of warning names, and
 * the row's name becomes the test's name.
 */
#include "check/check_options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace kelm {
namespace {

using check_texts::Text;

// Taking a vector lets a test write its arguments as a braced list. The views point at string
// literals, which outlive the call, so the result can be inspected after the vector is gone.
std::variant<CheckOptions, CheckUsageError> parsed(std::vector<std::string_view> arguments) {
  return parseCheckOptions(arguments);
}

TEST(CheckOptionsTest, FilesAndOptionsInAnyOrder) {
  // Sources keep their relative order, whatever stands between them: b.asm follows a.asm although
  // -l separates them. One warning is turned off here, and a second one is checked to show that
  // the others stay on.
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
  // Options apply from left to right, so -Wno-ctrl-z followed by -Wctrl-z leaves the warning on,
  // and -Wno-error takes back the -Werror before it. The label warning is never mentioned and
  // shows the default, which is on.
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
  // The first "--" is dropped and ends the options: what follows is taken as a name, even where
  // the same spelling before it would ask for help or a listing.
  const auto result = parsed({"--", "--help", "-l", "-"});
  ASSERT_TRUE(std::holds_alternative<CheckOptions>(result));
  const CheckOptions& options = std::get<CheckOptions>(result);
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.listing);
  EXPECT_EQ(options.sources, (std::vector<std::string>{"--help", "-l", "-"}));
}

TEST(CheckOptionsTest, HelpAndVersionNeedNoFile) {
  // std::get throws if the parser returned an error instead, so a complaint about the absent
  // source fails the test.
  EXPECT_TRUE(std::get<CheckOptions>(parsed({"--help"})).help);
  EXPECT_TRUE(std::get<CheckOptions>(parsed({"--version"})).version);
}

TEST(CheckOptionsTest, WrongCommandLines) {
  struct Case {
    std::vector<std::string_view> arguments;
    Text text;
    // What the error quotes. An unknown option is quoted whole, a wrong format by its value alone,
    // and a warning by the name left after -W or -Wno-: "-Wno-such" gives "such", and "-Wno-"
    // gives an empty string.
    std::string argument;
  };
  // Names are matched exactly and by case, so "-L" is unknown although "/L" is accepted. A
  // separate --format takes the next argument as its value even if it looks like an option:
  // "--format", "--symbols" complains of the format "--symbols".
  const Case cases[] = {
      {{}, Text::noSourceFile, ""},
      {{"-l"}, Text::noSourceFile, ""},
      {{"p.asm", "--frob"}, Text::unknownOption, "--frob"},
      {{"p.asm", "-x"}, Text::unknownOption, "-x"},
      {{"p.asm", "--format=xml"}, Text::unknownFormat, "xml"},
      {{"p.asm", "--format"}, Text::missingValue, "--format"},
      {{"p.asm", "-Wno-such"}, Text::unknownWarning, "such"},
      {{"p.asm", "-Wfrob"}, Text::unknownWarning, "frob"},
      {{"p.asm", "-W"}, Text::unknownWarning, ""},
      {{"p.asm", "-Wno-"}, Text::unknownWarning, ""},
      {{"p.asm", "-Wjump-range=1"}, Text::unknownWarning, "jump-range=1"},
      {{"p.asm", "-WALL"}, Text::unknownWarning, "ALL"},
      {{"p.asm", "--format="}, Text::unknownFormat, ""},
      {{"p.asm", "--format=JSON"}, Text::unknownFormat, "JSON"},
      {{"p.asm", "--format", "--symbols"}, Text::unknownFormat, "--symbols"},
      {{"p.asm", "--formats=json"}, Text::unknownOption, "--formats=json"},
      {{"p.asm", "--Werror"}, Text::unknownOption, "--Werror"},
      {{"p.asm", "-L"}, Text::unknownOption, "-L"},
      {{"p.asm", "--l"}, Text::unknownOption, "--l"},
      {{"p.asm", "-help"}, Text::unknownOption, "-help"},
      {{"--"}, Text::noSourceFile, ""},
      {{"-Werror", "--symbols", "--format=json"}, Text::noSourceFile, ""},
  };
  for (const Case& c : cases) {
    const auto result = parsed(c.arguments);
    ASSERT_TRUE(std::holds_alternative<CheckUsageError>(result)) << c.argument;
    EXPECT_EQ(std::get<CheckUsageError>(result).text, c.text) << c.argument;
    EXPECT_EQ(std::get<CheckUsageError>(result).argument, c.argument);
  }
}

// Each option alone and beside the others it undoes: what the command line asks for.
struct OptionsCase {
  std::string name;
  // Owned strings, not views: the generated rows build theirs at run time, and the row outlives
  // those temporaries.
  std::vector<std::string> arguments;
  CheckOptions expected;
};

// GoogleTest finds this overload by the argument's type and shows the row's name instead of
// dumping its bytes.
void PrintTo(const OptionsCase& row, std::ostream* out) {
  *out << row.name;
}

// Starts from default options, so whatever a row doesn't set is expected to keep its default.
// Lambdas passed as the second argument must capture nothing, or they wouldn't convert to a plain
// function pointer.
CheckOptions optionsOf(std::vector<std::string> sources, void (*set)(CheckOptions&) = nullptr) {
  CheckOptions options;
  options.sources = std::move(sources);
  if (set != nullptr) {
    set(options);
  }
  return options;
}

std::vector<OptionsCase> optionsCases() {
  std::vector<OptionsCase> cases = {
      {"StandardInputNameIsAFile", {"-"}, optionsOf({"-"})},
      {"EmptyNameIsAFile", {""}, optionsOf({""})},
      {"SlashNameIsAFile", {"/x.asm"}, optionsOf({"/x.asm"})},
      {"DashL", {"p.asm", "-l"}, optionsOf({"p.asm"}, [](CheckOptions& o) { o.listing = true; })},
      {"SlashLAfterTheDoubleDashIsAFile", {"p.asm", "--", "/l"}, optionsOf({"p.asm", "/l"})},
      {"Help", {"--help"}, optionsOf({}, [](CheckOptions& o) { o.help = true; })},
      {"ShortHelp", {"-h"}, optionsOf({}, [](CheckOptions& o) { o.help = true; })},
      {"Version", {"--version"}, optionsOf({}, [](CheckOptions& o) { o.version = true; })},
      {"Symbols",
       {"--symbols", "p.asm"},
       optionsOf({"p.asm"}, [](CheckOptions& o) { o.symbols = true; })},
      {"Werror",
       {"-Werror", "p.asm"},
       optionsOf({"p.asm"}, [](CheckOptions& o) { o.warningsAsErrors = true; })},
      {"WnoErrorUndoesWerror", {"-Werror", "-Wno-error", "p.asm"}, optionsOf({"p.asm"})},
      {"WerrorUndoesWnoError",
       {"-Wno-error", "-Werror", "p.asm"},
       optionsOf({"p.asm"}, [](CheckOptions& o) { o.warningsAsErrors = true; })},
      {"FormatText", {"--format=json", "--format=text", "p.asm"}, optionsOf({"p.asm"})},
      {"FormatJson",
       {"--format=json", "p.asm"},
       optionsOf({"p.asm"}, [](CheckOptions& o) { o.format = CheckFormat::json; })},
      {"FormatSarifAsTwoArguments",
       {"--format", "sarif", "p.asm"},
       optionsOf({"p.asm"}, [](CheckOptions& o) { o.format = CheckFormat::sarif; })},
      {"FormatsValueIsNoFile",
       {"p.asm", "--format", "json"},
       optionsOf({"p.asm"}, [](CheckOptions& o) { o.format = CheckFormat::json; })},
      {"WallAlone", {"-Wall", "p.asm"}, optionsOf({"p.asm"})},
      {"WallTurnsEveryWarningOn",
       {"-Wno-ctrl-z", "-Wno-data-range", "-Wall", "p.asm"},
       optionsOf({"p.asm"})},
      {"WnoAfterWall",
       {"-Wall", "-Wno-ctrl-z", "p.asm"},
       optionsOf({"p.asm"},
                 [](CheckOptions& o) {
                   // The array is indexed by the warning's numeric value, and true means off, the
                   // opposite sense of enabled().
                   o.disabled[static_cast<std::size_t>(WarningKind::ctrlZ)] = true;
                 })},
  };
  // Each warning by its name: off alone, and on again.
  for (std::size_t kind = 0; kind < kWarningKinds; ++kind) {
    // Relies on the names standing in the order of the enumeration, since one index picks both the
    // name and the expected flag. The name ctrl-z gives the rows Wno-ctrl-z and Wctrl-z; a warning
    // added to the list gets its two rows without an edit here.
    const std::string name(warningNames[kind]);
    OptionsCase off{"Wno-" + name, {"-Wno-" + name, "p.asm"}, optionsOf({"p.asm"})};
    off.expected.disabled[kind] = true;
    // The later -W undoes the -Wno- before it, so the expected options remain the defaults.
    OptionsCase on{"W" + name, {"-Wno-" + name, "-W" + name, "p.asm"}, optionsOf({"p.asm"})};
    cases.push_back(off);
    cases.push_back(on);
  }
  return cases;
}

class CheckOptionsTableTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(CheckOptionsTableTest, AsksForWhatItSays) {
  const OptionsCase& row = GetParam();
  // These views borrow the row's strings, which stay alive for the whole test.
  const std::vector<std::string_view> arguments(row.arguments.begin(), row.arguments.end());
  const auto result = parseCheckOptions(arguments);
  // The streamed part is evaluated only on failure, when the result does hold an error, so that
  // std::get can't throw there.
  ASSERT_TRUE(std::holds_alternative<CheckOptions>(result))
      << static_cast<int>(std::get<CheckUsageError>(result).text);
  const CheckOptions& options = std::get<CheckOptions>(result);
  EXPECT_EQ(options.help, row.expected.help);
  EXPECT_EQ(options.version, row.expected.version);
  EXPECT_EQ(options.listing, row.expected.listing);
  EXPECT_EQ(options.symbols, row.expected.symbols);
  EXPECT_EQ(options.warningsAsErrors, row.expected.warningsAsErrors);
  EXPECT_EQ(options.format, row.expected.format);
  // Comparing the whole array also catches an option that switches the wrong warning.
  EXPECT_EQ(options.disabled, row.expected.disabled);
  EXPECT_EQ(options.sources, row.expected.sources);
}

// GoogleTest accepts only letters, digits and underscores in these names, so Wno-ctrl-z becomes
// Wno_ctrl_z. Names must still differ after the replacement, because duplicates are refused.
INSTANTIATE_TEST_SUITE_P(Options, CheckOptionsTableTest, ::testing::ValuesIn(optionsCases()),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : info.param.name) {
                             // The cast matters where char is signed: a negative value other than
                             // EOF is undefined behaviour for isalnum.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kelm
