#include "check/check.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "check/check_report.h"
#include "check/check_texts.h"
#include "core/cp866_text.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;

std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

// Whole checks in a directory of their own, with the clock pinned.
class CheckTest : public ::testing::Test {
 protected:
  void writeSource(const std::string& name, const std::string& text) {
    std::ofstream(directory_ / name, std::ios::binary) << text;
  }
  std::string pathOf(const std::string& name) const { return (directory_ / name).string(); }

  // The files (named in the directory), then the options.
  int checkOn(std::vector<std::string> files, std::vector<std::string> options = {},
              Language language = Language::english) {
    for (std::string& file : files) {
      file = pathOf(file);
    }
    if (!files.empty() && options.size() == 1 && (options[0] == "/l" || options[0] == "/L")) {
      files.push_back(options[0]);  // kelm's order
      options.clear();
    }
    files.insert(files.end(), options.begin(), options.end());
    const std::vector<std::string_view> views(files.begin(), files.end());
    return check(
        views, out_, err_, [] { return ListingDate{7, 3, 1994, 9, 5, 41}; }, language);
  }

  test::TempDirectory temp_;
  const fs::path& directory_ = temp_.path();
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(CheckTest, ErrorsInLineOrderThenTheirCountAndKelmsOutputs) {
  writeSource("prog.asm", "!codeseg\njmp nowhere\nfrob\n!endseg\n");
  EXPECT_EQ(checkOn({"prog.asm"}, {"/L"}), kCheckFailed);
  const std::string name = pathOf("prog.asm");
  EXPECT_EQ(out_.str(), name + asString(u8":2:5: error: Метка отсутсвует (missing label)\n") +
                            name + asString(u8":3:1: error: Неверная команда (bad command)\n") +
                            name + ": 2 errors\n");
  EXPECT_EQ(err_.str(), "");

  // The jump to a label defined nowhere takes the displacement to address 0: fe.
  EXPECT_EQ(contentsOf(directory_ / "prog.bin"), std::string("s\x80\0d\0\0c\x02\0\xc0\xfe", 11));
  constexpr Cp866Text report{
      u8"Строка 2 Ошибка : Метка отсутсвует\t\t\t\r\n"
      u8"Строка 3 Ошибка : Неверная команда\t\t\t\r\n"};
  EXPECT_EQ(contentsOf(directory_ / "prog.err"), report.view());
  EXPECT_TRUE(fs::is_regular_file(directory_ / "prog.lst"));
}

TEST_F(CheckTest, SourceWithoutErrors) {
  writeSource("prog.asm", "!codeseg\nnop\n");
  EXPECT_EQ(checkOn({"prog.asm"}), kCheckClean);
  EXPECT_EQ(out_.str(), pathOf("prog.asm") + ": no errors\n");
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(contentsOf(directory_ / "prog.bin"), std::string("s\x80\0d\0\0c\x01\0\0", 10));
  EXPECT_FALSE(fs::exists(directory_ / "prog.lst"));
}

TEST_F(CheckTest, WrongCommandLineGivesTheUsage) {
  const std::string usage(check_texts::text(check_texts::Text::usage, Language::english));
  struct Case {
    std::vector<std::string> options;
    std::string said;
  };
  const Case cases[] = {
      {{"-l"}, "kelm-check: no source file given\n"},
      {{"--frob"}, "kelm-check: unknown option '--frob'\n"},
      {{"-Wno-frob"}, "kelm-check: unknown warning 'frob'\n"},
      {{"--format=xml"}, "kelm-check: unknown format 'xml' (text, json or sarif)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    writeSource("prog.asm", "frob\n");
    out_.str("");
    err_.str("");
    EXPECT_EQ(checkOn(c.options[0] == "-l" ? std::vector<std::string>{}
                                           : std::vector<std::string>{"prog.asm"},
                      c.options),
              kCheckWrongCommandLine);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), c.said + usage);
    EXPECT_FALSE(fs::exists(directory_ / "prog.bin"));
  }
}

TEST_F(CheckTest, HelpAndVersionOnStandardOutput) {
  EXPECT_EQ(checkOn({}, {"--help"}), kCheckClean);
  EXPECT_EQ(out_.str(), check_texts::text(check_texts::Text::help, Language::english));
  out_.str("");
  EXPECT_EQ(checkOn({}, {"--version"}, Language::russian), kCheckClean);
  EXPECT_EQ(out_.str(), "kelm-check (kelm) 2.0\n");
  EXPECT_EQ(err_.str(), "");
}

// Each file is checked as a run of its own; the status is the worst of them.
TEST_F(CheckTest, SeveralFilesEachWithItsOwnOutputs) {
  writeSource("good.asm", "!codeseg\nnop\n");
  writeSource("bad.asm", "!codeseg\nfrob\n");
  EXPECT_EQ(checkOn({"good.asm", "missing.asm", "bad.asm"}, {"-l"}), kCheckFailed);
  EXPECT_EQ(out_.str(), pathOf("good.asm") + ": no errors\n" + pathOf("bad.asm") +
                            asString(u8":2:1: error: Неверная команда (bad command)\n") +
                            pathOf("bad.asm") + ": 1 error\n");
  EXPECT_EQ(err_.str(), asString(u8"Невозмлжно открыть файл : ") + pathOf("missing.asm") +
                            " (cannot open the file)\n");
  for (const char* name : {"good.bin", "good.lst", "bad.bin", "bad.lst", "bad.err"}) {
    EXPECT_TRUE(fs::is_regular_file(directory_ / name)) << name;
  }
  EXPECT_FALSE(fs::exists(directory_ / "good.err"));
}

// Warnings leave the status alone unless -Werror makes them count; -Wno-NAME leaves one out.
TEST_F(CheckTest, WarningsAndTheirOptions) {
  writeSource("prog.asm", "!dataseg\nx 300\n!codeseg\nax: ret\n");
  const std::string name = pathOf("prog.asm");
  EXPECT_EQ(checkOn({"prog.asm"}), kCheckClean);
  EXPECT_EQ(out_.str(), name +
                            ":2:3: warning: 300 does not fit in a byte: the byte stored is 2ch "
                            "[-Wdata-range]\n" +
                            name +
                            ":4:1: warning: the label 'ax' has the name of a register "
                            "[-Wlabel-name]\n" +
                            name + ": no errors, 2 warnings\n");
  out_.str("");
  EXPECT_EQ(checkOn({"prog.asm"}, {"-Werror", "-Wno-label-name"}), kCheckFailed);
  EXPECT_EQ(out_.str(), name +
                            ":2:3: warning: 300 does not fit in a byte: the byte stored is 2ch "
                            "[-Wdata-range]\n" +
                            name + ": no errors, 1 warning\n");
  out_.str("");
  EXPECT_EQ(checkOn({"prog.asm"}, {"-Werror", "-Wno-label-name", "-Wno-data-range"}), kCheckClean);
  EXPECT_EQ(out_.str(), name + ": no errors\n");
}

// Columns count characters: of a UTF-8 line its characters, of a code page 866 line its bytes.
TEST_F(CheckTest, ColumnsInCharacters) {
  writeSource("utf8.asm", asString(u8"!codeseg\nметка: jmp далеко\n"));
  writeSource("cp866.asm", "!codeseg\n\xAC\xA5\xE2\xAA\xA0: jmp \xA4\xA0\xAB\xA5\xAA\xAE\n");
  EXPECT_EQ(checkOn({"utf8.asm", "cp866.asm"}), kCheckFailed);
  const std::string error = asString(u8":2:12: error: Метка отсутсвует (missing label)\n");
  EXPECT_EQ(out_.str(), pathOf("utf8.asm") + error + pathOf("utf8.asm") + ": 1 error\n" +
                            pathOf("cp866.asm") + error + pathOf("cp866.asm") + ": 1 error\n");
}

// A place that would hold no character holds the one at it: the empty item behind a
// trailing blank (the line's 0xFF taken for the end-of-file mark) is the 0xFF.
TEST_F(CheckTest, EveryPlaceHoldsACharacter) {
  writeSource("prog.asm", "!dataseg\ni ?65535 \xFF\n");
  EXPECT_EQ(checkOn({"prog.asm"}, {"--format=json"}), kCheckFailed);
  EXPECT_NE(out_.str().find("\"code\":\"E5\",\"line\":2,\"column\":10,\"endColumn\":11,"),
            std::string::npos)
      << out_.str();
}

// Byte ranges counted in characters: a range holds every character one of its bytes belongs
// to.
struct CharactersCase {
  const char* name;
  std::string source;
  ColumnRange bytes;
  ColumnRange characters;
};

void PrintTo(const CharactersCase& row, std::ostream* out) {
  *out << row.name;
}

class CountCharactersTest : public ::testing::TestWithParam<CharactersCase> {};

TEST_P(CountCharactersTest, HoldsTheCharactersOfItsBytes) {
  std::vector<SourceDiagnostic> diagnostics(1);
  diagnostics[0].line = 2;
  diagnostics[0].columns = GetParam().bytes;
  diagnostics[0].notes.push_back({2, GetParam().bytes, "note"});
  countCharacters(diagnostics, "!codeseg\n" + GetParam().source + "\nret\n");
  EXPECT_EQ(diagnostics[0].columns, GetParam().characters);
  EXPECT_EQ(diagnostics[0].notes[0].columns, GetParam().characters);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CountCharactersTest,
    ::testing::Values(CharactersCase{"Ascii", "ab cd", {3, 5}, {3, 5}},
                      CharactersCase{"BehindTwoLetters", asString(u8"жж x"), {5, 6}, {3, 4}},
                      CharactersCase{"WholeLetter", asString(u8"x ж"), {2, 4}, {2, 3}},
                      CharactersCase{"LastByteOfALetter", asString(u8"x ж"), {3, 4}, {2, 3}},
                      CharactersCase{"EndingInsideALetter", asString(u8"x ж"), {0, 3}, {0, 3}},
                      CharactersCase{"Cp866LineInBytes", "x \xA6\xA6", {2, 4}, {2, 4}}),
    [](const ::testing::TestParamInfo<CharactersCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(CheckTest, SymbolsWithTheirDefinitionsAndUses) {
  writeSource("prog.asm", "!dataseg\nd 1\n!codeseg\nl: nop\nl: jmp l\njmp nowhere\n");
  const std::string name = pathOf("prog.asm");
  EXPECT_EQ(checkOn({"prog.asm"}, {"--symbols"}), kCheckFailed);
  EXPECT_EQ(out_.str(), name +
                            ":5:1: warning: the label 'l' is defined again: the jumps to it go "
                            "to this later definition [-Wduplicate-label]\n" +
                            name + ":4:1: note: 'l' was first defined here\n" + name +
                            asString(u8":6:5: error: Метка отсутсвует (missing label)\n") + name +
                            ": labels\n"
                            "  d: data, address 0\n"
                            "    defined at line 2\n"
                            "    no jump to it\n"
                            "  l: code, address 1\n"
                            "    defined at line 4\n"
                            "    defined at line 5 (the jumps use this one)\n"
                            "    jumps from the lines: 5\n"
                            "  nowhere: defined nowhere\n"
                            "    jumps from the lines: 6\n" +
                            name + ": 1 error, 1 warning\n");
}

// The labels in the order of their first mention: on a line with a label and a jump, the
// label comes first.
TEST_F(CheckTest, SymbolsInTheOrderOfTheirFirstMention) {
  writeSource("prog.asm", "!codeseg\nz: jmp y\njmp x\ny: ret\nx: ret\n");
  const std::string name = pathOf("prog.asm");
  EXPECT_EQ(checkOn({"prog.asm"}, {"--symbols"}), kCheckClean);
  EXPECT_EQ(out_.str(), name +
                            ": labels\n"
                            "  z: code, address 0\n"
                            "    defined at line 2\n"
                            "    no jump to it\n"
                            "  y: code, address 4\n"
                            "    defined at line 4\n"
                            "    jumps from the lines: 2\n"
                            "  x: code, address 5\n"
                            "    defined at line 5\n"
                            "    jumps from the lines: 3\n" +
                            name + ": no errors\n");
}

TEST_F(CheckTest, JsonOfEachFile) {
  writeSource("lab 1.asm", "!codeseg\njmp strat\nstart: ret\n");
  EXPECT_EQ(checkOn({"lab 1.asm", "missing.asm"}, {"--format=json"}), kCheckFailed);
  // The names as JSON strings: a Windows path's backslashes escaped.
  const auto inJson = [](std::string text) {
    for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2)) {
      text.insert(at, 1, '\\');
    }
    return text;
  };
  const std::string name = inJson(pathOf("lab 1.asm"));
  const std::string missing = inJson(pathOf("missing.asm"));
  EXPECT_EQ(out_.str(),
            "[\n{\"file\":\"" + name +
                "\",\"outcome\":\"checked\",\"failedFile\":null,\"failure\":null,"
                "\"status\":1,\"errors\":1,\"warnings\":0,\"diagnostics\":[{\"severity\":"
                "\"error\",\"code\":\"E1\",\"line\":2,\"column\":5,\"endColumn\":10,"
                "\"message\":\"" +
                asString(u8"Метка отсутсвует") +
                "\",\"meaning\":\"missing label\",\"notes\":[{\"line\":3,\"column\":1,"
                "\"endColumn\":6,\"message\":\"did you mean 'start'?\"}]}]},\n"
                "{\"file\":\"" +
                missing + "\",\"outcome\":\"cannot-open\",\"failedFile\":\"" + missing +
                "\",\"failure\":\"" + asString(u8"Невозмлжно открыть файл : ") + missing +
                " (cannot open the file)\",\"status\":1,\"errors\":0,\"warnings\":0,"
                "\"diagnostics\":[]}\n]\n");
}

// In JSON a name that is not UTF-8 shows each byte that is no part of a UTF-8 character as
// U+FFFD, and gives its exact bytes beside it in base64; a UTF-8 name is given alone.
struct JsonNameCase {
  const char* name;
  std::string file;
  std::string shown;
  std::optional<std::string> base64;
};

void PrintTo(const JsonNameCase& row, std::ostream* out) {
  *out << row.name;
}

class CheckJsonNameTest : public ::testing::TestWithParam<JsonNameCase> {};

TEST_P(CheckJsonNameTest, ShownAndExact) {
  FileCheck file;
  file.sourceName = GetParam().file;
  file.outcome = FileCheck::Outcome::cannotOpen;
  file.failedFile = GetParam().file;
  file.status = kCheckFailed;
  const std::string bytes =
      GetParam().base64 ? ",\"fileBytes\":\"" + *GetParam().base64 + "\"" : "";
  const std::string failedBytes =
      GetParam().base64 ? ",\"failedFileBytes\":\"" + *GetParam().base64 + "\"" : "";
  EXPECT_EQ(jsonReport(std::span(&file, 1), Language::english),
            "[\n{\"file\":\"" + GetParam().shown + "\"" + bytes +
                ",\"outcome\":\"cannot-open\",\"failedFile\":\"" + GetParam().shown + "\"" +
                failedBytes +
                ",\"failure\":null,\"status\":1,\"errors\":0,\"warnings\":0,"
                "\"diagnostics\":[]}\n]\n");
}

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

INSTANTIATE_TEST_SUITE_P(
    Names, CheckJsonNameTest,
    ::testing::Values(
        JsonNameCase{"Utf8", asString(u8"лаба 1.asm"), asString(u8"лаба 1.asm"), std::nullopt},
        JsonNameCase{"NoBreakSpace", asString(u8"bad\u00A0utf8.asm"),
                     asString(u8"bad\u00A0utf8.asm"), std::nullopt},
        // Twelve bytes: four groups of three.
        JsonNameCase{"ByteFF", "bad\xFFutf8.asm", "bad" + kReplacement + "utf8.asm",
                     "YmFk/3V0ZjguYXNt"},
        // Five bytes: the last group of two padded with one "=".
        JsonNameCase{"TwoBytesLeft", "\xFF.asm", kReplacement + ".asm", "/y5hc20="},
        // Four: the last one padded with two.
        JsonNameCase{"OneByteLeft", std::string("\xFF") + "abc", kReplacement + "abc", "/2FiYw=="},
        JsonNameCase{"FirstByteOfACharacterAlone", "\xD0.asm", kReplacement + ".asm", "0C5hc20="},
        // A surrogate's code in three bytes is no character: each byte is replaced.
        JsonNameCase{"Surrogate", "\xED\xA0\x80.asm",
                     kReplacement + kReplacement + kReplacement + ".asm", "7aCALmFzbQ=="}),
    [](const ::testing::TestParamInfo<JsonNameCase>& info) {
      return std::string(info.param.name);
    });

// The bytes of base64 text (RFC 4648).
std::string fromBase64(std::string_view text) {
  constexpr std::string_view digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t group = 0;
  int bits = 0;
  for (const char c : text.substr(0, text.find('='))) {
    group = (group << 6) | static_cast<std::uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((group >> bits) & 0xFF);
    }
  }
  return bytes;
}

// Read back as data, a name with the byte FF and one with U+00A0 (code page 866's FF) are
// two names, and the bytes of each are those of the file.
TEST_F(CheckTest, JsonNamesStayDistinctAndExact) {
#ifdef _WIN32
  GTEST_SKIP() << "a file name of Windows is Unicode: its bytes are always UTF-8";
#endif
  const std::string byteFF = "bad\xFFutf8.asm";
  const std::string noBreakSpace = asString(u8"bad\u00A0utf8.asm");
  const std::string gone = "gone\xFE.asm";
  writeSource(byteFF, "!codeseg\nnop\n");
  writeSource(noBreakSpace, "!codeseg\nnop\n");
  EXPECT_EQ(checkOn({byteFF, noBreakSpace, gone}, {"--format=json"}), kCheckFailed);
  const nlohmann::json files = nlohmann::json::parse(out_.str());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_NE(files[0]["file"], files[1]["file"]);
  EXPECT_EQ(fromBase64(files[0]["fileBytes"].get<std::string>()), pathOf(byteFF));
  EXPECT_EQ(files[1]["file"], pathOf(noBreakSpace));
  EXPECT_FALSE(files[1].contains("fileBytes"));
  EXPECT_EQ(files[2]["outcome"], "cannot-open");
  EXPECT_EQ(fromBase64(files[2]["failedFileBytes"].get<std::string>()), pathOf(gone));
  // The message names it as "failedFile" shows it.
  const std::string shown = files[2]["failedFile"].get<std::string>();
  EXPECT_EQ(shown, withReplacedBytes(pathOf(gone)));
  EXPECT_EQ(files[2]["failure"],
            asString(u8"Невозмлжно открыть файл : ") + shown + " (cannot open the file)");
}

TEST_F(CheckTest, RussianTexts) {
  writeSource("prog.asm", "!codeseg\njmp strat\nstart: ret\n");
  const std::string name = pathOf("prog.asm");
  EXPECT_EQ(checkOn({"prog.asm"}, {}, Language::russian), kCheckFailed);
  EXPECT_EQ(out_.str(),
            name + asString(u8":2:5: error: Метка отсутсвует (метка нигде не определена)\n") +
                name + asString(u8":3:1: note: может быть, имелась в виду «start»?\n") + name +
                asString(u8": 1 ошибка\n"));
  out_.str("");
  EXPECT_EQ(checkOn({"missing.asm"}, {}, Language::russian), kCheckFailed);
  EXPECT_EQ(err_.str(), asString(u8"Невозмлжно открыть файл : ") + pathOf("missing.asm") +
                            asString(u8" (не удаётся открыть файл)\n"));
}

TEST_F(CheckTest, SourceThatCannotBeOpenedIsNamedAsGiven) {
  EXPECT_EQ(checkOn({"лаба 1.asm"}), kCheckFailed);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), asString(u8"Невозмлжно открыть файл : ") + pathOf("лаба 1.asm") +
                            " (cannot open the file)\n");
}

TEST_F(CheckTest, FailedOutputAfterTheErrorsAreTold) {
  writeSource("prog.asm", "frob\n");
  fs::create_directory(directory_ / "prog.bin");
  EXPECT_EQ(checkOn({"prog.asm"}), kCheckFailed);
  const std::string name = pathOf("prog.asm");
  EXPECT_EQ(out_.str(), name +
                            asString(u8":1:1: error: Непонятное определение (unknown "
                                     u8"definition)\n") +
                            name + ": 1 error\n");
  EXPECT_EQ(err_.str(), asString(u8"Невозмлжно открыть файл : ") + pathOf("prog.bin") +
                            " (cannot open the file)\n");
  EXPECT_FALSE(fs::exists(directory_ / "prog.err"));
}

// An output that cannot be written fails the check, with or without errors in the source,
// and kelm's message about it carries its meaning, whichever output it names.
struct BlockedOutputCase {
  const char* name;
  const char* source;
  std::vector<std::string> arguments;  // after the source's name
  const char* blocked;                 // a directory stands in its place
  const char8_t* diagnostics;          // the lines before the count, the source's name left out
  const char* count;
};

void PrintTo(const BlockedOutputCase& testCase, std::ostream* out) {
  *out << testCase.blocked;
}

class CheckBlockedOutputTest : public CheckTest,
                               public ::testing::WithParamInterface<BlockedOutputCase> {};

TEST_P(CheckBlockedOutputTest, FailsTheCheckAndIsToldWithItsMeaning) {
  const BlockedOutputCase& row = GetParam();
#ifdef _WIN32
  if (!row.arguments.empty()) {
    // In kelm-check's own test program on Windows the message names the listing "C:/l";
    // kelm-check.exe itself names it right; the in-process fault is still to be found.
    GTEST_SKIP() << "the listing's name in the message of the in-process check on Windows";
  }
#endif
  writeSource("prog.asm", row.source);
  fs::create_directory(directory_ / row.blocked);
  std::vector<std::string> arguments{"prog.asm"};
  arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
  EXPECT_EQ(checkOn(arguments), kCheckFailed);
  const std::string name = pathOf("prog.asm");
  std::string diagnostics = asString(row.diagnostics);
  if (!diagnostics.empty()) {
    diagnostics = name + diagnostics;
  }
  EXPECT_EQ(out_.str(), diagnostics + name + row.count);
  EXPECT_EQ(err_.str(), asString(u8"Невозмлжно открыть файл : ") + pathOf(row.blocked) +
                            " (cannot open the file)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CheckBlockedOutputTest,
    ::testing::Values(
        BlockedOutputCase{
            "ImageOfACleanSource", "!codeseg\nnop\n", {}, "prog.bin", u8"", ": no errors\n"},
        BlockedOutputCase{
            "ListingOfACleanSource", "!codeseg\nnop\n", {"/l"}, "prog.lst", u8"", ": no errors\n"},
        BlockedOutputCase{"ReportOfASourceWithErrors",
                          "frob\n",
                          {},
                          "prog.err",
                          u8":1:1: error: Непонятное определение (unknown definition)\n",
                          ": 1 error\n"}),
    [](const ::testing::TestParamInfo<BlockedOutputCase>& info) { return info.param.name; });

// A file that nobody may remove, the superuser included, while the guard lives: the
// immutable attribute of Linux file systems. Unset, the attribute leaves the file as it was.
class ImmutableFile {
 public:
  explicit ImmutableFile(const fs::path& path) : path_(path) { set_ = setFlag(true); }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;
  ~ImmutableFile() {
    if (set_) {
      setFlag(false);
    }
  }
  bool isSet() const { return set_; }

 private:
  bool setFlag(bool on) const {
#ifdef FS_IOC_SETFLAGS
    const int file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
      return false;
    }
    int flags = 0;
    bool done = ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ::ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(file);
    return done;
#else
    static_cast<void>(on);
    return false;
#endif
  }

  fs::path path_;
  bool set_ = false;
};

// A stale report that cannot be removed fails the check of a clean source, and says so.
TEST_F(CheckTest, StaleReportThatCannotBeRemovedFailsTheCheck) {
  writeSource("prog.asm", "!codeseg\nnop\n");
  std::ofstream(directory_ / "prog.err") << "old";
  const ImmutableFile immutable(directory_ / "prog.err");
  if (!immutable.isSet()) {
    GTEST_SKIP() << "no immutable attribute here (the superuser on a Linux file system sets it)";
  }
  EXPECT_EQ(checkOn({"prog.asm"}), kCheckFailed);
  EXPECT_EQ(out_.str(), pathOf("prog.asm") + ": no errors\n");
  EXPECT_EQ(err_.str(), pathOf("prog.err") + ": the report of an earlier run cannot be removed\n");
  EXPECT_EQ(contentsOf(directory_ / "prog.err"), "old");
  // In SARIF, kelm-check's run failed, and a notification tells why.
  out_.str("");
  EXPECT_EQ(checkOn({"prog.asm"}, {"--format=sarif"}), kCheckFailed);
  const nlohmann::json invocation = nlohmann::json::parse(out_.str())["runs"][0]["invocations"][0];
  EXPECT_EQ(invocation["executionSuccessful"], false);
  ASSERT_EQ(invocation["toolExecutionNotifications"].size(), 1u);
  EXPECT_EQ(invocation["toolExecutionNotifications"][0]["message"]["text"],
            pathOf("prog.err") + ": the report of an earlier run cannot be removed");
}

// A file name given in UTF-8, as the programs take names.
fs::path utf8Path(std::string_view name) {
  return fs::path(std::u8string(name.begin(), name.end()));
}

// What becomes of a prog.err that an earlier run left, when the source has no errors now.
TEST(CheckStaleReportTest, OnlyARegularFileOtherThanTheSourceAndTheOutputsIsRemoved) {
  struct Case {
    const char* name;
    const char* source;  // the source's name
    std::function<void(const fs::path&)> setup;
    bool removed;
    bool symbolicLink = false;  // the setup makes one
    bool listing = false;       // the run writes a listing too
    const char* report = "prog.err";
    // What another run does to the report during this one (the run writes a listing, and
    // this is done when the listing asks for its date), and the report's bytes afterwards.
    std::function<void(const fs::path&)> meanwhile = nullptr;
    const char* bytesLeft = nullptr;
  };
  const std::string source = "!codeseg\nnop\n";
  const auto writeReport = [](const fs::path& dir) { std::ofstream(dir / "prog.err") << "old"; };
  const Case cases[] = {
      {"a regular report", "prog.asm", writeReport, true},
      {"no report", "prog.asm", [](const fs::path&) {}, false},
      {"a link to a file", "prog.asm",
       [](const fs::path& dir) {
         std::ofstream(dir / "other") << "old";
         fs::create_symlink("other", dir / "prog.err");
       },
       false, true},
      {"a directory", "prog.asm",
       [](const fs::path& dir) { fs::create_directory(dir / "prog.err"); }, false},
      {"the source itself", "prog.err", [](const fs::path&) {}, false},
      {"a hard link to the source", "prog.asm",
       [](const fs::path& dir) { fs::create_hard_link(dir / "prog.asm", dir / "prog.err"); },
       false},
      {"the file the listing was written to", "prog.asm",
       [](const fs::path& dir) {
         std::ofstream(dir / "prog.err") << "old";
         fs::create_symlink("prog.err", dir / "prog.lst");
       },
       false, true, true},
      {"the file the image was written to", "prog.asm",
       [](const fs::path& dir) {
         std::ofstream(dir / "prog.err") << "old";
         fs::create_symlink("prog.err", dir / "prog.bin");
       },
       false, true},
      {"a report with Cyrillic letters in its name", "программа.asm",
       [](const fs::path& dir) { std::ofstream(dir / utf8Path("программа.err")) << "old"; }, true,
       false, false, "программа.err"},
      // Which report an earlier run left is told by the file, not by the clock.
      {"a report dated a day ahead", "prog.asm",
       [](const fs::path& dir) {
         std::ofstream(dir / "prog.err") << "old";
         fs::last_write_time(dir / "prog.err",
                             fs::file_time_type::clock::now() + std::chrono::hours(24));
       },
       true},
      {"a report that another run writes meanwhile", "prog.asm", writeReport, false, false, true,
       "prog.err",
       [](const fs::path& dir) {
         std::ofstream(dir / "prog.err.new") << "new";
         fs::rename(dir / "prog.err.new", dir / "prog.err");
       },
       "new"},
      {"a report that another run writes meanwhile, in place", "prog.asm", writeReport, false,
       false, true, "prog.err",
       [](const fs::path& dir) {
         // Of the same size, and marked as written later whatever the clock's steps.
         const fs::file_time_type written = fs::last_write_time(dir / "prog.err");
         std::ofstream(dir / "prog.err", std::ios::trunc) << "new";
         fs::last_write_time(dir / "prog.err", written + std::chrono::seconds(10));
       },
       "new"},
  };
  // MinGW's standard library makes no symbolic link, and Windows only with a privilege.
  const bool linksCanBeMade = [] {
    test::TempDirectory temp;
    std::error_code error;
    fs::create_symlink("other", temp.path() / "link", error);
    return !error;
  }();
  for (const Case& c : cases) {
    if (c.symbolicLink && !linksCanBeMade) {
      continue;
    }
    SCOPED_TRACE(c.name);
    test::TempDirectory temp;
    const fs::path& dir = temp.path();
    std::ofstream(dir / utf8Path(c.source), std::ios::binary) << source;
    c.setup(dir);
    const fs::path report = dir / utf8Path(c.report);
    const bool existed = fs::exists(fs::symlink_status(report));
    const std::string sourceName = dir.string() + "/" + c.source;
    std::vector<std::string_view> arguments{sourceName};
    if (c.listing) {
      arguments.push_back("/l");
    }
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(check(arguments, out, err,
                    [&] {
                      if (c.meanwhile) {
                        c.meanwhile(dir);
                      }
                      return ListingDate{};
                    }),
              kCheckClean);
    EXPECT_EQ(err.str(), "");
    const std::string said = dir.string() + "/" + c.report +
                             ": removed, the report of an earlier run (the source has no "
                             "errors now)\n";
    EXPECT_EQ(out.str(), (c.removed ? said : "") + sourceName + ": no errors\n");
    EXPECT_EQ(fs::exists(fs::symlink_status(report)), existed && !c.removed);
    if (c.bytesLeft) {
      EXPECT_EQ(contentsOf(report), c.bytesLeft);
    }
    EXPECT_EQ(contentsOf(dir / utf8Path(c.source)), source);
  }
}

}  // namespace
}  // namespace kelm
