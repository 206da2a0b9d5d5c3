// kelm's outputs where POSIX systems have their own cases: a source name as long as a file
// name may be (the hidden temporary name beside an output is then longer than that), a
// listing into a pipe whose reader reads only once the pipe is full, the report that
// another run writes while kelm-check is held in its run by such a pipe, an output with
// set-id bits that the superuser replaces, and a source name in a shared directory that
// another user has made a link to the superuser's file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "kelm_process.h"
#include "kelm_under_test.h"
#include "support/second_user.h"
#include "support/temp_directory.h"

namespace kelm::e2e {
namespace {

namespace fs = std::filesystem;

const KelmUnderTest kKelm = kelmUnderTest(KELM_EXECUTABLE);
const fs::path kCheck = KELM_CHECK_EXECUTABLE;
// kelm's message for a file it cannot open, without the file's name (code page 866).
const fs::path kCannotOpen =
    fs::path(KELM_E2E_CASES).parent_path() / "output_failures" / "cannot_open";

constexpr const char* kSource = "!codeseg\nnop\n!endseg\n";
const std::string kImage("s\x80\0d\0\0c\x01\0\0", 10);

class PosixOutputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kKelm.windows) {
      GTEST_SKIP() << "POSIX file names, pipes and modes";
    }
    std::ofstream(work_.path() / "prog.asm") << kSource;
  }

  const test::TempDirectory work_;
};

// 251 characters and ".asm": the outputs' names take 255, the most a name may have.
TEST_F(PosixOutputsTest, SourceNameAsLongAsANameMayBe) {
  const std::string stem(251, 'a');
  fs::rename(work_.path() / "prog.asm", work_.path() / (stem + ".asm"));
  const ProcessResult run = runProcess(kKelm.executable, {stem + ".asm", "/l"}, work_.path(), {});
  EXPECT_EQ(run.status, 0) << run.failure;
  EXPECT_EQ(test::contentsOf(work_.path() / (stem + ".bin")), kImage);
  EXPECT_TRUE(fs::is_regular_file(work_.path() / (stem + ".lst")));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(work_.path())) {
    ++files;
  }
  EXPECT_EQ(files, 3u) << "the source and its two outputs, no temporary file";
}

// Ten thousand lines make a listing of many times what the pipe holds. The reader reads
// nothing until kelm has filled the pipe (or ended): kelm must then wait for it.
TEST_F(PosixOutputsTest, ListingIntoAPipeWhoseReaderStartsLate) {
  std::string source = "!codeseg\n";
  for (int line = 0; line < 10000; ++line) {
    source += "nop\n";
  }
  std::ofstream(work_.path() / "prog.asm", std::ios::trunc) << source;
  const fs::path pipe = work_.path() / "prog.lst";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // A pipe of one page is full at its size whatever the sizes of the writes that fill it.
  const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);

  const pid_t child = ::fork();
  if (child == 0) {
    const int nothing = ::open("/dev/null", O_WRONLY);
    if (::chdir(work_.path().c_str()) != 0 || nothing < 0 || ::dup2(nothing, 1) != 1) {
      ::_exit(126);
    }
    ::execl(kKelm.executable.c_str(), "kelm", "prog.asm", "/l", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  bool ended = false;
  int queued = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ended && queued < capacity && std::chrono::steady_clock::now() < deadline) {
    ::poll(nullptr, 0, 1);  // asks again in a millisecond
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (::ioctl(reader, FIONREAD, &queued) != 0) {
      queued = 0;
    }
  }
  EXPECT_TRUE(ended || queued == capacity) << "kelm neither filled the pipe nor ended";
  // Now the reader reads, waiting for what kelm writes, to the end.
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  std::string listing;
  char buffer[65536];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
    listing.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(reader);
  if (!ended) {
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(listing.size(), static_cast<std::size_t>(capacity));
  // The title, the file's name and the column heads (six lines), each source line, the read
  // that met the end of the file, and the three segment sizes after an empty line.
  std::size_t lines = 0;
  for (const char c : listing) {
    lines += c == '\n';
  }
  EXPECT_EQ(lines, 6u + 10001u + 1u + 4u);
}

// kelm-check of a source without errors, and meanwhile kelm on prog.a, whose outputs share
// their names: the report that kelm renames over the stale one during the check stays. The
// check is held in its run by its listing, a pipe that is read only once kelm has ended.
TEST_F(PosixOutputsTest, ReportThatAnotherRunWritesDuringACheckStays) {
  std::string source = "!codeseg\n";
  for (int line = 0; line < 10000; ++line) {
    source += "nop\n";
  }
  std::ofstream(work_.path() / "prog.asm", std::ios::trunc) << source;
  const fs::path errorReport = fs::path(KELM_E2E_CASES) / "error_report";
  fs::copy_file(errorReport / "input" / "prog.asm", work_.path() / "prog.a");
  std::ofstream(work_.path() / "prog.err") << "old";
  const fs::path pipe = work_.path() / "prog.lst";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);

  const pid_t check = ::fork();
  if (check == 0) {
    if (::chdir(work_.path().c_str()) != 0) {
      ::_exit(126);
    }
    const int said = ::open("check.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (said < 0 || ::dup2(said, 1) != 1) {
      ::_exit(126);
    }
    char* const environment[] = {const_cast<char*>("LC_ALL=C.UTF-8"), nullptr};
    ::execle(kCheck.c_str(), "kelm-check", "-l", "prog.asm", static_cast<char*>(nullptr),
             environment);
    ::_exit(127);
  }
  ASSERT_GT(check, 0);
  int status = 0;
  bool ended = false;
  int queued = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ended && queued < capacity && std::chrono::steady_clock::now() < deadline) {
    ::poll(nullptr, 0, 1);  // asks again in a millisecond
    ended = ::waitpid(check, &status, WNOHANG) == check;
    if (::ioctl(reader, FIONREAD, &queued) != 0) {
      queued = 0;
    }
  }
  EXPECT_FALSE(ended) << "the check did not wait for its listing's reader";
  EXPECT_EQ(queued, capacity);

  const ProcessResult run = runProcess(kKelm.executable, {"prog.a"}, work_.path(), {});
  EXPECT_EQ(run.status, 0) << run.failure;
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  char buffer[65536];
  while (::read(reader, buffer, sizeof buffer) > 0) {
  }
  ::close(reader);
  if (!ended) {
    ASSERT_EQ(::waitpid(check, &status, 0), check);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::contentsOf(work_.path() / "check.out"), "prog.asm: no errors\n");
  EXPECT_EQ(test::contentsOf(work_.path() / "prog.err"),
            test::contentsOf(errorReport / "expected" / "prog.err"));
}

TEST_F(PosixOutputsTest, SetIdBitsAndOwnerStayWhenTheSuperuserReplacesAnOutput) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only the superuser may give a file another's owner";
  }
  const fs::path image = work_.path() / "prog.bin";
  std::ofstream(image) << "old";
  ASSERT_EQ(::chown(image.c_str(), 1000, 1000), 0);
  ASSERT_EQ(::chmod(image.c_str(), 06751), 0);
  const ProcessResult run = runProcess(kKelm.executable, {"prog.asm"}, work_.path(), {});
  EXPECT_EQ(run.status, 0) << run.failure;
  EXPECT_EQ(test::contentsOf(image), kImage);
  struct stat status {};
  ASSERT_EQ(::stat(image.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 06751u);
  EXPECT_EQ(status.st_uid, 1000u);
  EXPECT_EQ(status.st_gid, 1000u);
}

// Another user's link, as the source's name in a shared directory, to a file that only the
// superuser may read: read through it, its lines would stand in the listing, which anyone
// may read. Neither kelm nor kelm-check reads it, whatever the kernel's own rule for such
// links (fs.protected_symlinks, which does not cover a directory that only its group may
// write).
struct PlantedSourceCase {
  const char* name;
  bool check;  // run kelm-check rather than kelm
  mode_t directoryMode;
};

void PrintTo(const PlantedSourceCase& row, std::ostream* out) {
  *out << row.name;
}

class PlantedSourceTest : public ::testing::TestWithParam<PlantedSourceCase> {};

TEST_P(PlantedSourceTest, AnothersLinkIsNotReadAsTheSource) {
  if (kKelm.windows) {
    GTEST_SKIP() << "POSIX owners and sticky directories";
  }
  if (const std::string why = test::whyNoSecondUser(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const PlantedSourceCase& row = GetParam();
  const test::TempDirectory work;
  const fs::path secret = work.path() / "secret";
  std::ofstream(secret) << "!codeseg\nthe_superusers_secret: nop\n";
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const fs::path shared = work.path() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), row.directoryMode), 0);
  fs::create_symlink(secret, shared / "prog.asm");
  test::giveToNobody(shared / "prog.asm");

  const ProcessResult run = row.check
                                ? runProcess(kCheck, {"-l", "prog.asm"}, shared, {})
                                : runProcess(kKelm.executable, {"prog.asm", "/l"}, shared, {});
  EXPECT_EQ(run.status, 1) << run.failure;
  // kelm-check tells of the failure on standard error, and of no diagnostics.
  EXPECT_EQ(run.stdoutBytes,
            row.check ? "" : kKelm.consoleText(test::contentsOf(kCannotOpen) + "prog.asm\n"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(shared)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"prog.asm"}) << "no listing, no image";
}

INSTANTIATE_TEST_SUITE_P(
    SharedDirectories, PlantedSourceTest,
    ::testing::Values(PlantedSourceCase{"KelmWhereEveryoneWrites", false, 01777},
                      PlantedSourceCase{"KelmWhereOnlyTheGroupWrites", false, 01770},
                      PlantedSourceCase{"KelmCheckWhereEveryoneWrites", true, 01777},
                      PlantedSourceCase{"KelmCheckWhereOnlyTheGroupWrites", true, 01770}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm::e2e
