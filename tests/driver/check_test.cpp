/*
 * Runs the whole check over real files in temporary directories, then compares the code it
 * returns, the text it puts in the two streams and the files it leaves. In the fixture's tests
 * checkOn makes the call, and out_ and err_ collect what is said. A parameterised suite puts a
 * directory in the place of one output per row. The last two tests start with what may stand under
 * the report's name before the run: one makes that file immutable, the other walks a table of
 * setups, each in a fresh directory.
 */
#include "driver/check.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/cp866_text.h"
#include "driver/check_texts.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;

// A u8 literal has the type char8_t, which does not join with std::string. The cast keeps its
// UTF-8 bytes as they are, so expected messages can be put together with +.
std::string asString(const char8_t* utf8) {
  return reinterpret_cast<const char*>(utf8);
}

// Whole checks in a directory of their own, with the clock pinned.
class CheckTest : public ::testing::Test {
 protected:
  // Binary mode keeps each \n a single byte on every platform. The temporary stream closes at the
  // end of the statement, so the file is complete before a check opens it.
  void writeSource(const std::string& name, const std::string& text) {
    std::ofstream(directory_ / name, std::ios::binary) << text;
  }
  std::string pathOf(const std::string& name) const { return (directory_ / name).string(); }

  // Only the first argument becomes a path in the test's directory; options pass unchanged. An
  // empty list stays empty, which is how the usage test gives no arguments at all.
  int checkOn(std::vector<std::string> arguments) {
    if (!arguments.empty()) {
      arguments.front() = pathOf(arguments.front());
    }
    // The views point into arguments, so they are made after its first element is replaced, and
    // arguments has to outlive the call.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return check(views, out_, err_, [] { return ListingDate{7, 3, 1994, 9, 5, 41}; });
  }

  // Has to stay above directory_: members are initialised in the order of declaration, and
  // directory_ refers to the path that temp_ holds.
  test::TempDirectory temp_;
  const fs::path& directory_ = temp_.path();
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(CheckTest, ErrorsInLineOrderThenTheirCountAndKelmsOutputs) {
  writeSource("prog.asm", "!codeseg\njmp nowhere\nfrob\n!endseg\n");
  EXPECT_EQ(checkOn({"prog.asm", "/L"}), kCheckFailed);
  const std::string name = pathOf("prog.asm");
  EXPECT_EQ(out_.str(), name + asString(u8":2: error: Метка отсутсвует (missing label)\n") + name +
                            asString(u8":3: error: Неверная команда (bad command)\n") + name +
                            ": 2 errors\n");
  EXPECT_EQ(err_.str(), "");

  // The jump to a label defined nowhere takes the displacement to address 0: fe.
  EXPECT_EQ(contentsOf(directory_ / "prog.bin"), std::string("s\x80\0d\0\0c\x02\0\xc0\xfe", 11));
  // The report file has the same two errors in the same order, but without the source's name, the
  // meaning in brackets or the count line. Its lines end with three tabs and \r\n.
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
  // The length 10 is given because the literal holds zero bytes: without it std::string would stop
  // at the first one, after two characters. The nop is the last byte, 00, and the 01 before the
  // last two zeros is 02 in the test above, where the code takes two bytes.
  EXPECT_EQ(contentsOf(directory_ / "prog.bin"), std::string("s\x80\0d\0\0c\x01\0\0", 10));
  EXPECT_FALSE(fs::exists(directory_ / "prog.lst"));
}

TEST_F(CheckTest, WrongCommandLineGivesTheUsage) {
  // Neither no arguments nor three are accepted; the trace shows 0 or 3 for the round that failed.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"prog.asm", "/l", "/l"}}) {
    SCOPED_TRACE(arguments.size());
    // The source exists, so it cannot be what stops the run. With one argument the same text gets
    // as far as opening prog.bin, so the absence of that file shows that nothing was assembled.
    writeSource("prog.asm", "frob\n");
    // Both rounds share the fixture's streams, and the usage left by the first would otherwise be
    // counted in the second.
    out_.str("");
    err_.str("");
    EXPECT_EQ(checkOn(arguments), kCheckWrongCommandLine);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), check_texts::usage);
    EXPECT_FALSE(fs::exists(directory_ / "prog.bin"));
  }
}

// The file is never written. Its name has Cyrillic letters and a space, and must come back in the
// message byte for byte; no count line follows, as nothing was checked.
TEST_F(CheckTest, SourceThatCannotBeOpenedIsNamedAsGiven) {
  EXPECT_EQ(checkOn({"лаба 1.asm"}), kCheckFailed);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), asString(u8"Невозмлжно открыть файл : ") + pathOf("лаба 1.asm") +
                            " (cannot open the file)\n");
}

TEST_F(CheckTest, FailedOutputAfterTheErrorsAreTold) {
  writeSource("prog.asm", "frob\n");
  // A directory cannot be opened for writing even by the superuser, whom permission bits would not
  // stop.
  fs::create_directory(directory_ / "prog.bin");
  EXPECT_EQ(checkOn({"prog.asm"}), kCheckFailed);
  const std::string name = pathOf("prog.asm");
  // Outside a segment frob is an unknown definition, while after !codeseg it is a bad command. The
  // error and its count are still told although the image fails, and a single error is counted
  // without the plural s.
  EXPECT_EQ(out_.str(), name +
                            asString(u8":1: error: Непонятное определение (unknown "
                                     u8"definition)\n") +
                            name + ": 1 error\n");
  EXPECT_EQ(err_.str(), asString(u8"Невозмлжно открыть файл : ") + pathOf("prog.bin") +
                            " (cannot open the file)\n");
  // Once the image has failed, the report is not written either.
  EXPECT_FALSE(fs::exists(directory_ / "prog.err"));
}

// An output that cannot be written fails the check, with or without errors in the source,
// and kelm's message about it carries its meaning, whichever output it names.
struct BlockedOutputCase {
  // Becomes the end of the test's name, so it has to be unique among the rows and made of letters,
  // digits or underscores.
  const char* name;
  const char* source;
  std::vector<std::string> arguments;  // after the source's name
  const char* blocked;                 // a directory stands in its place
  const char8_t* diagnostics;          // the lines before the count, the source's name left out
  const char* count;
};

// GoogleTest finds this through the parameter's namespace, so it has to stay beside the struct.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const BlockedOutputCase& testCase, std::ostream* out) {
  *out << testCase.blocked;
}

// WithParamInterface adds only GetParam. TestWithParam would bring in ::testing::Test a second
// time, beside the one CheckTest already has.
class CheckBlockedOutputTest : public CheckTest,
                               public ::testing::WithParamInterface<BlockedOutputCase> {};

TEST_P(CheckBlockedOutputTest, FailsTheCheckAndIsToldWithItsMeaning) {
  const BlockedOutputCase& row = GetParam();
  writeSource("prog.asm", row.source);
  fs::create_directory(directory_ / row.blocked);
  std::vector<std::string> arguments{"prog.asm"};
  arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
  EXPECT_EQ(checkOn(arguments), kCheckFailed);
  const std::string name = pathOf("prog.asm");
  std::string diagnostics = asString(row.diagnostics);
  // A clean source has no diagnostics, and the name must not be added to nothing. The name goes in
  // front once, so a row can hold one line of diagnostics at most: ":1: error: ..." becomes the
  // path followed by that text.
  if (!diagnostics.empty()) {
    diagnostics = name + diagnostics;
  }
  EXPECT_EQ(out_.str(), diagnostics + name + row.count);
  EXPECT_EQ(err_.str(), asString(u8"Невозмлжно открыть файл : ") + pathOf(row.blocked) +
                            " (cannot open the file)\n");
}

// The report's row needs a source with errors: for a clean one, a directory named prog.err does
// not fail the check, as the table of stale reports below shows.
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
                          u8":1: error: Непонятное определение (unknown definition)\n",
                          ": 1 error\n"}),
    [](const ::testing::TestParamInfo<BlockedOutputCase>& info) { return info.param.name; });

// A file that nobody may remove, the superuser included, while the guard lives: the
// immutable attribute of Linux file systems. Unset, the attribute leaves the file as it was.
class ImmutableFile {
 public:
  // A refusal is not thrown but kept in set_, so the test has to ask isSet before it relies on the
  // file staying.
  explicit ImmutableFile(const fs::path& path) : path_(path) { set_ = setFlag(true); }
  // With a copy, the first of the two guards to go would clear the attribute while the other still
  // counted on it.
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;
  // Clears the attribute only if this guard set it. That has to happen before the temporary
  // directory is deleted, or the file could not be removed with it.
  ~ImmutableFile() {
    if (set_) {
      setFlag(false);
    }
  }
  bool isSet() const { return set_; }

 private:
  bool setFlag(bool on) const {
#ifdef FS_IOC_SETFLAGS
    // Opened for reading only, since an immutable file refuses to be opened for writing and the
    // attribute could then not be cleared.
    const int file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
      return false;
    }
    int flags = 0;
    bool done = ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      // The present flags are read first so that the file's other attributes survive. With
      // FS_IMMUTABLE_FL as 0x10, flags of 0x80000 become 0x80010 and later go back to 0x80000.
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ::ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(file);
    return done;
#else
    // Without the ioctl the attribute cannot be set; the answer false makes the test skip itself.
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
  // Made after the old report is written and closed, since nothing can be written to it
  // afterwards. As a local it goes before the fixture's temp_ does.
  const ImmutableFile immutable(directory_ / "prog.err");
  if (!immutable.isSet()) {
    GTEST_SKIP() << "no immutable attribute here (the superuser on a Linux file system sets it)";
  }
  EXPECT_EQ(checkOn({"prog.asm"}), kCheckFailed);
  // The source itself is still told to have no errors; only the returned code and the line in err_
  // show the failure.
  EXPECT_EQ(out_.str(), pathOf("prog.asm") + ": no errors\n");
  EXPECT_EQ(err_.str(), pathOf("prog.err") + ": the report of an earlier run cannot be removed\n");
  EXPECT_EQ(contentsOf(directory_ / "prog.err"), "old");
}

// A file name given in UTF-8, as the driver takes names.
fs::path utf8Path(std::string_view name) {
  // A path made from char8_t text is read as UTF-8 everywhere, while plain char text would be read
  // in the system's own encoding, which on Windows need not be UTF-8.
  return fs::path(std::u8string(name.begin(), name.end()));
}

// What becomes of a prog.err that an earlier run left, when the source has no errors now.
TEST(CheckStaleReportTest, OnlyARegularFileOtherThanTheSourceAndTheOutputsIsRemoved) {
  // Each row gives a setup, run after the source is written because one of them links to it, and
  // whether the run then removes the report and says so.
  struct Case {
    const char* name;
    const char* source;  // the source's name
    std::function<void(const fs::path&)> setup;
    bool removed;
    bool symbolicLink = false;  // the setup makes one
    bool listing = false;       // the run writes a listing too
    const char* report = "prog.err";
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
         // The listing goes through the link into prog.err, so that name now holds an output of
         // this very run and must stay. The image's row does the same through prog.bin.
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
  };
  // MinGW's standard library makes no symbolic link, and Windows only with a privilege.
  const bool linksCanBeMade = [] {
    // Tries a link in a directory of its own. The target need not exist, and the error_code form
    // reports a refusal instead of throwing.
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
    // Taken after the setup and before the check. symlink_status looks at the link itself rather
    // than at what it leads to, so a link counts as present in its own right.
    const bool existed = fs::exists(fs::symlink_status(report));
    // Joined with "/" by hand so that the expected messages have the same characters on every
    // platform. The argument list only views this string, so it has to live until the check
    // returns.
    const std::string sourceName = dir.string() + "/" + c.source;
    std::vector<std::string_view> arguments{sourceName};
    if (c.listing) {
      arguments.push_back("/l");
    }
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(check(arguments, out, err, [] { return ListingDate{}; }), kCheckClean);
    EXPECT_EQ(err.str(), "");
    const std::string said = dir.string() + "/" + c.report +
                             ": removed, the report of an earlier run (the source has no "
                             "errors now)\n";
    EXPECT_EQ(out.str(), (c.removed ? said : "") + sourceName + ": no errors\n");
    // A regular report existed and is removed, so it must be gone; a directory existed and is not
    // removed, so it must remain; where there was none, none may appear.
    EXPECT_EQ(fs::exists(fs::symlink_status(report)), existed && !c.removed);
    // Matters most where the report's name is the source or a hard link to it: removing or
    // rewriting that file must not cost the user the source.
    EXPECT_EQ(contentsOf(dir / utf8Path(c.source)), source);
  }
}

}  // namespace
}  // namespace kelm
