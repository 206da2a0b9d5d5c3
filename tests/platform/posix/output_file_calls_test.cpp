// Each system call of an output file failed in turn, as a full disk, a late write error, a
// network file system or another process would fail it: the output then either is written
// whole or leaves what had the name as it was, and says which.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/directory_entry.h"
#include "platform/posix/output_file.h"
#include "support/second_user.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::contentsOf;

// How many times a failing call below was called in the test that runs; each test starts it
// at 0.
int callsMade = 0;

std::vector<std::string> namesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ino_t inodeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// What became of the file that had the name.
enum class Outcome {
  replaced,   // written whole to a new file that took the name
  inPlace,    // written whole into the same file
  keptAsWas,  // the output failed or was refused; the file is as it was
};

std::ostream& operator<<(std::ostream& out, Outcome outcome) {
  switch (outcome) {
    case Outcome::replaced:
      return out << "replaced";
    case Outcome::inPlace:
      return out << "in place";
    case Outcome::keptAsWas:
      return out << "kept as it was";
  }
  return out;
}

struct FailedCallCase {
  const char* name;
  void (*fail)(OutputFileCalls& calls);
  Outcome outcome;
};

void PrintTo(const FailedCallCase& row, std::ostream* out) {
  *out << row.name;
}

void failEveryCreate(OutputFileCalls& calls) {
  calls.createAt = [](int, const char*) {
    ++callsMade;
    errno = EEXIST;
    return -1;
  };
}

const FailedCallCase kFailedCalls[] = {
    {"NothingFails", [](OutputFileCalls&) {}, Outcome::replaced},
    // A late write error of a network file system shows only when the file is closed.
    {"CloseOfTheTemporaryFile",
     [](OutputFileCalls& calls) {
       calls.close = [](int fd) {
         ::close(fd);
         errno = EIO;
         return -1;
       };
     },
     Outcome::keptAsWas},
    {"RenameIntoPlace",
     [](OutputFileCalls& calls) {
       calls.rename = [](int, const char*, const char*) {
         errno = EXDEV;
         return -1;
       };
     },
     Outcome::keptAsWas},
    // Another run made a file of the first hidden name chosen: another name is chosen.
    {"FirstHiddenNameTaken",
     [](OutputFileCalls& calls) {
       calls.createAt = [](int directory, const char* name) {
         if (callsMade++ == 0) {
           errno = EEXIST;
           return -1;
         }
         return createNewFileAt(directory, name);
       };
     },
     Outcome::replaced},
    {"HiddenNameTakenAllButLastTime",
     [](OutputFileCalls& calls) {
       calls.createAt = [](int directory, const char* name) {
         if (++callsMade < kHiddenNameAttempts) {
           errno = EEXIST;
           return -1;
         }
         return createNewFileAt(directory, name);
       };
     },
     Outcome::replaced},
    {"EveryHiddenNameTaken", failEveryCreate, Outcome::inPlace},
    // The name became a symbolic link, or went, between the look and the opening: the name
    // is looked at again.
    {"NameALinkWhenOpened",
     [](OutputFileCalls& calls) {
       calls.openExisting = [](int directory, const char* name) {
         if (callsMade++ == 0) {
           errno = ELOOP;
           return -1;
         }
         return openExistingAt(directory, name);
       };
     },
     Outcome::replaced},
    {"NameGoneWhenOpened",
     [](OutputFileCalls& calls) {
       calls.openExisting = [](int directory, const char* name) {
         if (callsMade++ == 0) {
           errno = ENOENT;
           return -1;
         }
         return openExistingAt(directory, name);
       };
     },
     Outcome::replaced},
    {"NameALinkAtEveryLook",
     [](OutputFileCalls& calls) {
       calls.openExisting = [](int, const char*) {
         ++callsMade;
         errno = ELOOP;
         return -1;
       };
     },
     Outcome::keptAsWas},
    {"NameNotWritable",
     [](OutputFileCalls& calls) {
       calls.openExisting = [](int, const char*) {
         errno = EACCES;
         return -1;
       };
     },
     Outcome::keptAsWas},
    // A list of extended attributes that cannot be read may hold an access control list:
    // the file is not replaced by one without it.
    {"AttributeListUnreadable",
     [](OutputFileCalls& calls) {
       calls.flistxattr = [](int, char*, std::size_t) -> ssize_t {
         errno = EIO;
         return -1;
       };
     },
     Outcome::inPlace},
    // A file system without extended attributes has none to carry.
    {"NoAttributesOnTheFileSystem",
     [](OutputFileCalls& calls) {
       calls.flistxattr = [](int, char*, std::size_t) -> ssize_t {
         errno = ENOTSUP;
         return -1;
       };
     },
     Outcome::replaced},
    // A name listed that is gone when its value is read was removed meanwhile.
    {"AttributeRemovedMeanwhile",
     [](OutputFileCalls& calls) {
       calls.flistxattr = [](int, char* names, std::size_t size) -> ssize_t {
         constexpr char kName[] = "user.gone";
         if (size != 0) {
           std::copy(kName, kName + sizeof kName, names);
         }
         return sizeof kName;
       };
     },
     Outcome::replaced},
    {"PermissionsNotSettable",
     [](OutputFileCalls& calls) {
       calls.fchmod = [](int, mode_t) {
         errno = EPERM;
         return -1;
       };
     },
     Outcome::keptAsWas},
};

class FailedCallTest : public ::testing::TestWithParam<FailedCallCase> {
 protected:
  void SetUp() override { callsMade = 0; }

  test::TempDirectory temp_;
  const fs::path image_ = temp_.path() / "prog.bin";
};

TEST_P(FailedCallTest, OutputIsWholeOrTheFileStaysAsItWas) {
  const FailedCallCase& row = GetParam();
  std::ofstream(image_) << "previous";
  const ino_t before = inodeOf(image_);
  OutputFileCalls calls;
  row.fail(calls);
  bool finished = false;
  if (const std::unique_ptr<OutputFile> file = createOutputFile(image_.string(), {}, calls)) {
    file->write("image");
    finished = file->finish();
  }
  EXPECT_EQ(finished, row.outcome != Outcome::keptAsWas);
  EXPECT_EQ(contentsOf(image_), row.outcome == Outcome::keptAsWas ? "previous" : "image");
  if (row.outcome != Outcome::replaced) {
    EXPECT_EQ(inodeOf(image_), before) << row.outcome;
  } else {
    EXPECT_NE(inodeOf(image_), before) << row.outcome;
  }
  EXPECT_EQ(namesIn(temp_.path()), std::vector<std::string>{"prog.bin"});
}

INSTANTIATE_TEST_SUITE_P(Calls, FailedCallTest, ::testing::ValuesIn(kFailedCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// A hidden name taken at every try is given up at last, not tried forever.
TEST(FailedCallAttemptsTest, EveryHiddenNameIsTriedThenTheFileIsWrittenInPlace) {
  test::TempDirectory temp;
  std::ofstream(temp.path() / "prog.bin") << "previous";
  callsMade = 0;
  OutputFileCalls calls;
  failEveryCreate(calls);
  const std::unique_ptr<OutputFile> file =
      createOutputFile((temp.path() / "prog.bin").string(), {}, calls);
  ASSERT_TRUE(file);
  EXPECT_EQ(callsMade, kHiddenNameAttempts);
}

// The set-user and set-group bits of a replaced file go only with the owner they were set
// for: a file whose owner cannot be given keeps its permissions without them.
struct SetIdCase {
  const char* name;
  bool ownerGiven;  // whether the owner can be given to the new file (the superuser)
  mode_t replaced;
  mode_t expected;
};

void PrintTo(const SetIdCase& row, std::ostream* out) {
  *out << row.name;
}

class SetIdTest : public ::testing::TestWithParam<SetIdCase> {
 protected:
  test::TempDirectory temp_;
  const fs::path image_ = temp_.path() / "prog.bin";
};

TEST_P(SetIdTest, SetIdBitsGoOnlyWithTheirOwner) {
  const SetIdCase& row = GetParam();
  if (row.ownerGiven && ::geteuid() != 0) {
    GTEST_SKIP() << "only the superuser can give the new file the replaced file's owner";
  }
  std::ofstream(image_) << "previous";
  ASSERT_EQ(::chmod(image_.c_str(), row.replaced), 0);
  OutputFileCalls calls;
  if (!row.ownerGiven) {
    calls.fchown = [](int, uid_t, gid_t) {
      errno = EPERM;
      return -1;
    };
  }
  const std::unique_ptr<OutputFile> file = createOutputFile(image_.string(), {}, calls);
  ASSERT_TRUE(file);
  file->write("image");
  ASSERT_TRUE(file->finish());
  EXPECT_EQ(modeOf(image_), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, SetIdTest,
                         ::testing::Values(SetIdCase{"SetUserKept", true, 04755, 04755},
                                           SetIdCase{"SetGroupKept", true, 02750, 02750},
                                           SetIdCase{"StickyKept", true, 01644, 01644},
                                           SetIdCase{"SetUserDropped", false, 04755, 0755},
                                           SetIdCase{"SetGroupDropped", false, 02750, 0750},
                                           SetIdCase{"AllDropped", false, 07777, 0777}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another user than the superuser who replaces a set-user-id file that others may write
// gives the new file, which is theirs, none of its set-id bits.
TEST(SetIdSecondUserTest, UserWhoIsNotTheSuperuserNeverMakesASetIdFile) {
  if (const std::string why = test::whyNoSecondUser(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  test::TempDirectory temp;
  const fs::path directory = temp.path() / "nobodys";
  fs::create_directory(directory);
  test::giveToNobody(directory);
  const fs::path image = directory / "prog.bin";
  std::ofstream(image) << "previous";
  ASSERT_EQ(::chmod(image.c_str(), 06777), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (::setgid(test::kNoGroup) != 0 || ::setuid(test::kNobody) != 0) {
      ::_exit(2);
    }
    const std::unique_ptr<OutputFile> file = createOutputFile(image.string(), {});
    if (!file) {
      ::_exit(3);
    }
    file->write("image");
    ::_exit(file->finish() ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  struct stat written {};
  ASSERT_EQ(::lstat(image.c_str(), &written), 0);
  EXPECT_EQ(written.st_uid, test::kNobody);
  // Nor the group's rights: the new file is in nobody's group, not the replaced file's.
  EXPECT_EQ(written.st_mode & 07777, 0707u);
  EXPECT_EQ(contentsOf(image), "image");
}

// A file written in place whose output fails goes, or is emptied; a file that took the
// name meanwhile is another's and stays.
struct IncompleteCase {
  const char* name;
  bool nameTakenMeanwhile;
};

void PrintTo(const IncompleteCase& row, std::ostream* out) {
  *out << row.name;
}

class IncompleteInPlaceTest : public ::testing::TestWithParam<IncompleteCase> {
 protected:
  test::TempDirectory temp_;
  const fs::path image_ = temp_.path() / "prog.bin";
};

TEST_P(IncompleteInPlaceTest, OnlyTheFileWrittenGoes) {
  const IncompleteCase& row = GetParam();
  std::ofstream(image_) << "previous";
  OutputFileCalls calls;
  calls.createAt = [](int, const char*) {
    errno = ENOSPC;
    return -1;
  };
  calls.write = [](int, const void*, std::size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  const std::unique_ptr<OutputFile> file = createOutputFile(image_.string(), {}, calls);
  ASSERT_TRUE(file);
  if (row.nameTakenMeanwhile) {
    std::ofstream(temp_.path() / "newcomer") << "another's";
    fs::rename(temp_.path() / "newcomer", image_);
  }
  file->write("image");
  EXPECT_FALSE(file->finish());
  if (row.nameTakenMeanwhile) {
    EXPECT_EQ(contentsOf(image_), "another's");
  } else {
    EXPECT_FALSE(fs::exists(image_));
  }
}

INSTANTIATE_TEST_SUITE_P(Names, IncompleteInPlaceTest,
                         ::testing::Values(IncompleteCase{"NameKept", false},
                                           IncompleteCase{"NameTakenMeanwhile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A symbolic link is followed whatever the length of its target, on both sides of the
// first buffer that reads it.
class LongLinkTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  test::TempDirectory temp_;
};

TEST_P(LongLinkTest, OutputGoesWhereTheLinkLeads) {
  const std::size_t length = GetParam();
  const std::string name = "prog.bin";
  std::string target;
  while (target.size() + 2 + name.size() <= length) {
    target += "./";
  }
  target += std::string(length - target.size() - name.size(), '/') + name;
  // "//" after "./" is one separator: the target still names "prog.bin" beside the link.
  ASSERT_EQ(target.size(), length);
  fs::create_symlink(target, temp_.path() / "link.bin");
  const std::unique_ptr<OutputFile> file =
      createOutputFile((temp_.path() / "link.bin").string(), {});
  ASSERT_TRUE(file);
  file->write("image");
  ASSERT_TRUE(file->finish());
  EXPECT_EQ(contentsOf(temp_.path() / "prog.bin"), "image");
  EXPECT_TRUE(fs::is_symlink(temp_.path() / "link.bin"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongLinkTest,
                         ::testing::Values(std::size_t{255}, std::size_t{256}, std::size_t{257},
                                           std::size_t{511}, std::size_t{512}, std::size_t{1000}),
                         [](const auto& info) { return "Target" + std::to_string(info.param); });

}  // namespace
}  // namespace kelm
