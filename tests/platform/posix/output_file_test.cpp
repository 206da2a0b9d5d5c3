#include "platform/posix/output_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>

#include "platform/posix/held_file.h"
#include "support/second_user.h"
#include "support/temp_directory.h"

namespace kelm {
namespace {

namespace fs = std::filesystem;

using test::giveToNobody;
using test::kNobody;
using test::kNoGroup;
using test::whyNoSecondUser;

// The names in a directory.
std::vector<std::string> namesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PosixOutputFileTest : public ::testing::Test {
 protected:
  test::TempDirectory temp_;
  const fs::path& directory_ = temp_.path();
};

TEST_F(PosixOutputFileTest, WriteThatWritesNothingIsAFailureNotALoop) {
  OutputFileCalls calls;
  calls.write = [](int, const void*, std::size_t) -> ssize_t { return 0; };
  const fs::path image = directory_ / "prog.bin";
  std::ofstream(image) << "previous";
  const std::unique_ptr<OutputFile> file = createOutputFile(image.string(), {}, calls);
  ASSERT_TRUE(file);
  file->write("image");
  EXPECT_FALSE(file->finish());
  EXPECT_EQ(test::contentsOf(image), "previous");
  EXPECT_EQ(namesIn(directory_), std::vector<std::string>{"prog.bin"});
}

TEST_F(PosixOutputFileTest, InterruptedWriteIsTriedAgain) {
  OutputFileCalls calls;
  calls.write = [](int fd, const void* bytes, std::size_t size) -> ssize_t {
    static bool interrupted = false;  // every other call is interrupted
    interrupted = !interrupted;
    if (interrupted) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, bytes, std::min<std::size_t>(size, 2));
  };
  const fs::path image = directory_ / "prog.bin";
  const std::unique_ptr<OutputFile> file = createOutputFile(image.string(), {}, calls);
  ASSERT_TRUE(file);
  file->write("image");
  EXPECT_TRUE(file->finish());
  EXPECT_EQ(test::contentsOf(image), "image");
}

// A failure once the file was made, before anything was written to it.
TEST_F(PosixOutputFileTest, FailureAfterTheOpenLeavesNoNewFile) {
  OutputFileCalls calls;
  calls.fchmod = [](int, mode_t) {
    errno = EPERM;
    return -1;
  };
  EXPECT_FALSE(createOutputFile((directory_ / "prog.bin").string(), {}, calls));
  EXPECT_TRUE(fs::is_empty(directory_));

  std::ofstream(directory_ / "prog.lst") << "previous";
  EXPECT_FALSE(createOutputFile((directory_ / "prog.lst").string(), {}, calls));
  EXPECT_EQ(namesIn(directory_), std::vector<std::string>{"prog.lst"});
  EXPECT_EQ(test::contentsOf(directory_ / "prog.lst"), "previous");
}

// Writes `bytes` as the output `name` with `calls`; false when the output is refused or fails.
bool writeWith(const fs::path& name, std::string_view bytes, const OutputFileCalls& calls = {},
               std::span<const FileIdentity> taken = {}) {
  const std::unique_ptr<OutputFile> file = createOutputFile(name.string(), taken, calls);
  if (!file) {
    return false;
  }
  file->write(bytes);
  return file->finish();
}

ino_t inodeOf(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// An entry that another user (or the user) has put in a directory shared as /tmp is:
// sticky and writable by everyone, or otherwise. The same entries are planted as an output
// and as the source: a link is followed for either only when the user or the directory's
// owner made it, and another user's file is not written, though it is read as a source.
struct SharedCase {
  const char* name;
  mode_t directoryMode;    // of the directory "shared"
  bool directoryOfNobody;  // owned by nobody rather than by the user
  // Puts the entry `entry` in "shared" (and what it leads to beside it) and gives the file
  // whose bytes tell what became of the output or what the source is.
  std::function<fs::path(const fs::path& base, const fs::path& entry)> plant;
  bool written;  // whether the output goes to that file
  bool read;     // whether that file is read as the source
};

void PrintTo(const SharedCase& row, std::ostream* out) {
  *out << row.name;
}

fs::path plantFile(const fs::path& path, bool ofNobody) {
  std::ofstream(path) << "previous";
  fs::permissions(
      path, ofNobody ? fs::perms::all &
                           ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)
                     : fs::perms::owner_read | fs::perms::owner_write);
  if (ofNobody) {
    giveToNobody(path);
  }
  return path;
}

// A link `link` to `target`, nobody's or the user's.
void plantLink(const fs::path& target, const fs::path& link, bool ofNobody) {
  fs::create_symlink(target, link);
  if (ofNobody) {
    giveToNobody(link);
  }
}

// With the kernel's own rule for links in sticky directories that everyone may write
// (fs.protected_symlinks=1), the system may refuse the rows of another's link in 01777
// itself; it has no such rule where only the group may write (01770), nor where it is off.
const SharedCase kSharedCases[] = {
    {"AnothersLinkToARootOnlyFile", 01777, false,
     [](const fs::path& base, const fs::path& entry) {
       const fs::path secret = plantFile(base / "secret", false);
       plantLink(secret, entry, true);
       return secret;
     },
     false, false},
    {"AnothersLinkToARootOnlyFileWhereOnlyTheGroupWrites", 01770, false,
     [](const fs::path& base, const fs::path& entry) {
       const fs::path secret = plantFile(base / "secret", false);
       plantLink(secret, entry, true);
       return secret;
     },
     false, false},
    {"AnothersLinkToAnothersFile", 01777, false,
     [](const fs::path& base, const fs::path& entry) {
       const fs::path theirs = plantFile(base / "theirs", true);
       plantLink(theirs, entry, true);
       return theirs;
     },
     false, false},
    {"AnothersFile", 01777, false,
     [](const fs::path&, const fs::path& entry) { return plantFile(entry, true); }, false, true},
    {"AnothersFileInAStickyDirectoryOnlyItsGroupWrites", 01770, false,
     [](const fs::path&, const fs::path& entry) { return plantFile(entry, true); }, false, true},
    {"AnothersLinkOnTheWayFromTheUsersOwn", 01777, false,
     [](const fs::path& base, const fs::path& entry) {
       const fs::path secret = plantFile(base / "secret", false);
       plantLink(secret, entry.parent_path() / "hop", true);
       plantLink("hop", entry, false);
       return secret;
     },
     false, false},
    {"UsersOwnLink", 01777, false,
     [](const fs::path& base, const fs::path& entry) {
       const fs::path secret = plantFile(base / "secret", false);
       plantLink(secret, entry, false);
       return secret;
     },
     true, true},
    {"UsersOwnFile", 01777, false,
     [](const fs::path&, const fs::path& entry) { return plantFile(entry, false); }, true, true},
    {"LinkOfTheDirectorysOwner", 01777, true,
     [](const fs::path& base, const fs::path& entry) {
       const fs::path mine = plantFile(base / "mine", false);
       plantLink(mine, entry, true);
       return mine;
     },
     true, true},
    {"AnothersLinkInADirectoryThatIsNotSticky", 0777, false,
     [](const fs::path& base, const fs::path& entry) {
       const fs::path mine = plantFile(base / "mine", false);
       plantLink(mine, entry, true);
       return mine;
     },
     true, true},
};

class SharedDirectoryTest : public ::testing::TestWithParam<SharedCase> {
 protected:
  void SetUp() override {
    if (const std::string why = whyNoSecondUser(); !why.empty()) {
      GTEST_SKIP() << why;
    }
    fs::permissions(temp_.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory(shared_);
    ASSERT_EQ(::chmod(shared_.c_str(), GetParam().directoryMode), 0);
    if (GetParam().directoryOfNobody) {
      giveToNobody(shared_);
    }
  }

  test::TempDirectory temp_;
  const fs::path shared_ = temp_.path() / "shared";
};

TEST_P(SharedDirectoryTest, OutputGoesOnlyWhereTheUserOrTheDirectorysOwnerLeadsIt) {
  const SharedCase& row = GetParam();
  const fs::path receiving = row.plant(temp_.path(), shared_ / "prog.bin");
  struct stat before {};
  ASSERT_EQ(::stat(receiving.c_str(), &before), 0);
  EXPECT_EQ(writeWith(shared_ / "prog.bin", "image"), row.written);
  struct stat after {};
  ASSERT_EQ(::stat(receiving.c_str(), &after), 0);
  EXPECT_EQ(test::contentsOf(receiving), row.written ? "image" : "previous");
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_mode, before.st_mode);
  if (!row.written) {
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
  }
}

// The source is only read, but read through another's link it would give away what the
// file it leads to holds (in the listing, say).
TEST_P(SharedDirectoryTest, SourceIsReadOnlyThroughTheLinksOfTheUserOrTheDirectorysOwner) {
  const SharedCase& row = GetParam();
  const fs::path file = row.plant(temp_.path(), shared_ / "prog.asm");
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const std::optional<SourceFile> source = readSourceFile((shared_ / "prog.asm").string());
  ASSERT_EQ(source.has_value(), row.read);
  if (source) {
    EXPECT_EQ(source->bytes(), "previous");
    EXPECT_EQ(source->identity, identityOf(before));
  }
}

INSTANTIATE_TEST_SUITE_P(Planted, SharedDirectoryTest, ::testing::ValuesIn(kSharedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another user's pipe, with that user reading it: nothing of the output reaches them.
TEST(SharedDirectoryPipeTest, AnothersPipeIsNotWritten) {
  if (const std::string why = whyNoSecondUser(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const test::TempDirectory temp;
  ASSERT_EQ(::chmod(temp.path().c_str(), 01777), 0);
  const fs::path listing = temp.path() / "prog.lst";
  ASSERT_EQ(::mkfifo(listing.c_str(), 0666), 0);
  giveToNobody(listing);
  const int reader = ::open(listing.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(writeWith(listing, "the listing of a secret source"));
  char received[64];
  EXPECT_LE(::read(reader, received, sizeof received), 0);
  ::close(reader);
  EXPECT_EQ(fs::symlink_status(listing).type(), fs::file_type::fifo);
}

// A loop device that holds no file, which takes no byte even if it were opened.
std::optional<dev_t> idleBlockDevice() {
  for (int loop = 0; loop < 8; ++loop) {
    const std::string name = "loop" + std::to_string(loop);
    struct stat status {};
    if (test::contentsOf("/sys/block/" + name + "/size") == "0\n" &&
        ::stat(("/dev/" + name).c_str(), &status) == 0 && S_ISBLK(status.st_mode)) {
      return status.st_rdev;
    }
  }
  return std::nullopt;
}

TEST(BlockDeviceTest, BlockDeviceIsNeverWritten) {
  const std::optional<dev_t> device = idleBlockDevice();
  if (!device) {
    GTEST_SKIP() << "no idle loop device to make a block device of";
  }
  const test::TempDirectory temp;
  const fs::path disk = temp.path() / "disk";
  if (::mknod(disk.c_str(), S_IFBLK | 0666, *device) != 0) {
    GTEST_SKIP() << "no block device can be made here";
  }
  // One that may be opened: the refusal is kelm's, not the system's.
  const int opened = ::open(disk.c_str(), O_WRONLY | O_NONBLOCK);
  if (opened < 0) {
    GTEST_SKIP() << "the block device cannot be opened here";
  }
  ::close(opened);
  fs::create_symlink(disk, temp.path() / "prog.bin");
  EXPECT_FALSE(createOutputFile(disk.string(), {}, {}));
  EXPECT_FALSE(createOutputFile((temp.path() / "prog.bin").string(), {}, {}));
}

// Where no temporary file can be made, only the user's own file with no other name is
// written in place.
struct NoTemporaryCase {
  const char* name;
  bool exists;
  bool secondName;  // a hard link beside it
  bool ofNobody;    // the file belongs to another user (needs the superuser)
  bool written;
};

void PrintTo(const NoTemporaryCase& row, std::ostream* out) {
  *out << row.name;
}

class NoTemporaryFileTest : public ::testing::TestWithParam<NoTemporaryCase> {
 protected:
  test::TempDirectory temp_;
  const fs::path image_ = temp_.path() / "prog.bin";
};

TEST_P(NoTemporaryFileTest, OnlyTheUsersOwnSingleFileIsWrittenInPlace) {
  const NoTemporaryCase& row = GetParam();
  if (row.ofNobody) {
    if (const std::string why = whyNoSecondUser(); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
  if (row.exists) {
    std::ofstream(image_) << "previous";
    if (row.ofNobody) {
      ASSERT_EQ(::chmod(image_.c_str(), 0666), 0);
      giveToNobody(image_);
    }
    if (row.secondName) {
      fs::create_hard_link(image_, temp_.path() / "other");
    }
  }
  const ino_t before = inodeOf(image_);
  OutputFileCalls calls;
  calls.createAt = [](int, const char*) {
    errno = ENOSPC;  // no inode left
    return -1;
  };
  EXPECT_EQ(writeWith(image_, "image", calls), row.written);
  if (row.exists) {
    EXPECT_EQ(inodeOf(image_), before);
    EXPECT_EQ(test::contentsOf(image_), row.written ? "image" : "previous");
  }
  if (row.secondName) {
    EXPECT_EQ(test::contentsOf(temp_.path() / "other"), "previous");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, NoTemporaryFileTest,
    ::testing::Values(NoTemporaryCase{"UsersOwnFile", true, false, false, true},
                      NoTemporaryCase{"NoFile", false, false, false, false},
                      NoTemporaryCase{"FileWithASecondName", true, true, false, false},
                      NoTemporaryCase{"AnothersFile", true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another user replaces root's file, which their group may not own: the group that the new
// file has instead gains nothing.
TEST(ReplacedGroupTest, NewFileInAnotherGroupGivesItsGroupNoRights) {
  if (const std::string why = whyNoSecondUser(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const test::TempDirectory temp;
  ASSERT_EQ(::chmod(temp.path().c_str(), 0777), 0);
  const fs::path image = temp.path() / "prog.bin";
  std::ofstream(image) << "previous";
  ASSERT_EQ(::chown(image.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(image.c_str(), 0666), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(2);
    }
    ::_exit(writeWith(image, "image") ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  struct stat written {};
  ASSERT_EQ(::stat(image.c_str(), &written), 0);
  EXPECT_EQ(test::contentsOf(image), "image");
  EXPECT_EQ(written.st_uid, kNobody);
  EXPECT_EQ(written.st_gid, kNoGroup);
  EXPECT_EQ(written.st_mode & 07777, 0606u);
}

// The extended attributes of a file, with their values.
std::map<std::string, std::string> attributesOf(const fs::path& path) {
  std::map<std::string, std::string> attributes;
  std::string names(65536, '\0');
  const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
  names.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
  for (std::size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
    const std::string name = names.c_str() + start;
    std::string value(65536, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    attributes[name] = value;
  }
  return attributes;
}

// Runs a command of the acl or attr tools on `path`; false when it is missing or fails.
bool runTool(const std::string& command, const fs::path& path) {
  return std::system((command + " '" + path.string() + "' 2>/dev/null").c_str()) == 0;
}

class ExtendedAttributeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(image_) << "previous";
    if (!runTool("setfattr -n user.origin -v 'made by hand'", image_)) {
      GTEST_SKIP() << "setfattr (package attr) is missing, or the file system has no user "
                      "attributes";
    }
    // The group may read; the named user, through the mask, also write.
    if (!runTool("setfacl -m u:nobody:rw-,g::r--,m::rw-", image_)) {
      GTEST_SKIP() << "setfacl (package acl) is missing, or the file system has no lists";
    }
  }

  test::TempDirectory temp_;
  const fs::path image_ = temp_.path() / "prog.bin";
};

TEST_F(ExtendedAttributeTest, ReplacedFileKeepsItsAttributesAndAccessList) {
  const std::map<std::string, std::string> before = attributesOf(image_);
  ASSERT_TRUE(before.contains("system.posix_acl_access"));
  struct stat previous {};
  ASSERT_EQ(::stat(image_.c_str(), &previous), 0);
  ASSERT_TRUE(writeWith(image_, "image"));
  EXPECT_NE(inodeOf(image_), previous.st_ino);
  EXPECT_EQ(test::contentsOf(image_), "image");
  EXPECT_EQ(attributesOf(image_), before);
  struct stat status {};
  ASSERT_EQ(::stat(image_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode, previous.st_mode);
}

// Attributes that cannot be given to a new file: the user's own file is written in place,
// keeping them, rather than replaced without them.
TEST_F(ExtendedAttributeTest, AttributesThatCannotBeCarriedOverKeepTheFile) {
  const std::map<std::string, std::string> before = attributesOf(image_);
  const ino_t inode = inodeOf(image_);
  OutputFileCalls calls;
  calls.fsetxattr = [](int, const char*, const void*, std::size_t, int) {
    errno = EPERM;
    return -1;
  };
  ASSERT_TRUE(writeWith(image_, "image", calls));
  EXPECT_EQ(inodeOf(image_), inode);
  EXPECT_EQ(test::contentsOf(image_), "image");
  EXPECT_EQ(attributesOf(image_), before);
  EXPECT_EQ(namesIn(temp_.path()), std::vector<std::string>{"prog.bin"});
}

// A directory's default list is for new files: a replaced file keeps the access it had.
TEST(ExtendedAttributeListTest, ReplacedFileDoesNotTakeTheDirectorysDefaultList) {
  const test::TempDirectory temp;
  const fs::path image = temp.path() / "prog.bin";
  std::ofstream(image) << "previous";
  if (!runTool("setfacl -d -m u:nobody:rwx", temp.path())) {
    GTEST_SKIP() << "setfacl (package acl) is missing, or the file system has no lists";
  }
  ASSERT_FALSE(attributesOf(image).contains("system.posix_acl_access"));
  ASSERT_TRUE(writeWith(image, "image"));
  EXPECT_FALSE(attributesOf(image).contains("system.posix_acl_access"));
}

}  // namespace
}  // namespace kelm
