#include "platform/posix/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/held_file.h"
#include "platform/posix/interruption.h"

namespace kelm {

namespace {

// As many symbolic links in a row as the system itself follows.
constexpr int kMostLinksFollowed = 40;
// A temporary name keeps at most this much of the final file's name, so that it stays
// within the longest file name a directory takes.
constexpr std::size_t kMostNameKept = 128;
// Attempts at a name for a temporary file, should earlier ones be taken.
constexpr int kTemporaryNameAttempts = 100;
// Attempts at opening a name whose file another process replaces meanwhile.
constexpr int kLookAttempts = 8;
// Attempts at reading a list or a value that another process changes meanwhile.
constexpr int kReadAttempts = 8;

#ifdef O_PATH
// A directory opened only to look names up in it.
constexpr int kLookUp = O_PATH;
#else
constexpr int kLookUp = O_RDONLY;
#endif

bool isTaken(std::span<const FileIdentity> taken, const struct stat& status) {
  return std::find(taken.begin(), taken.end(), identityOf(status)) != taken.end();
}

// The directory part of a name, with its last "/"; empty for a name without one.
std::string directoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A directory that an output's name passes through, open for looking names up in it, so
// that nothing that happens to its path meanwhile changes which directory it is.
struct Directory {
  std::string path;  // as the name gives it, with its last "/"; empty for the current one
  FileDescriptor file;
  struct stat status {};

  // Sticky and writable by others than its owner, as /tmp: the names in it may have been
  // made by another user.
  bool isShared() const {
    return (status.st_mode & S_ISVTX) != 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  }
  // Whether the entry of `entry` may be followed or written: in a shared directory only
  // when it belongs to the user or to the directory's owner, elsewhere always.
  bool trusts(const struct stat& entry) const {
    return !isShared() || entry.st_uid == ::geteuid() || entry.st_uid == status.st_uid;
  }
};

std::optional<Directory> openDirectory(std::string path) {
  Directory directory;
  directory.file =
      FileDescriptor(::open(path.empty() ? "." : path.c_str(), kLookUp | O_DIRECTORY | O_CLOEXEC));
  if (!directory.file.isOpen() || ::fstat(directory.file.get(), &directory.status) != 0) {
    return std::nullopt;
  }
  directory.path = std::move(path);
  return directory;
}

// Reads what `fill` gives into `bytes`: `fill(buffer, size)` gives the length it wrote, or
// with a size of 0 the length it needs; negative with errno on failure.
template <typename Fill>
bool readGrowing(std::string& bytes, Fill&& fill) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    const ssize_t needed = fill(nullptr, 0);
    if (needed < 0) {
      return false;
    }
    bytes.resize(static_cast<std::size_t>(needed) + 1);
    const ssize_t length = fill(bytes.data(), bytes.size());
    if (length >= 0) {
      bytes.resize(static_cast<std::size_t>(length));
      return true;
    }
    if (errno != ERANGE) {
      return false;
    }
  }
  return false;
}

std::optional<std::string> linkTargetAt(int directory, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(directory, name.c_str(), target.data(), target.size());
    if (length < 0) {
      return std::nullopt;
    }
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Where an output goes: the file's name in its directory once the symbolic links of the
// name's last part are followed, and what has that name now.
struct Destination {
  Directory directory;
  std::string name;
  std::optional<struct stat> existing;  // none when nothing has the name
};

// None when the name cannot lead to a file: its directory is missing, a link cannot be
// read or goes round in circles, or a link lies in a shared directory and belongs neither
// to the user nor to the directory's owner (another user's link is never followed there).
std::optional<Destination> destinationOf(std::string name) {
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    std::optional<Directory> directory = openDirectory(directoryOf(name));
    if (!directory) {
      return std::nullopt;
    }
    std::string entry = name.substr(directory->path.size());
    struct stat status {};
    if (entry.empty()) {
      return std::nullopt;  // a name that ends in "/" names a directory
    }
    if (::fstatat(directory->file.get(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        return std::nullopt;
      }
      return Destination{std::move(*directory), std::move(entry), std::nullopt};
    }
    if (!S_ISLNK(status.st_mode)) {
      return Destination{std::move(*directory), std::move(entry), status};
    }
    if (!directory->trusts(status)) {
      return std::nullopt;
    }
    std::optional<std::string> target = linkTargetAt(directory->file.get(), entry);
    if (!target || target->empty()) {
      return std::nullopt;
    }
    name = target->front() == '/' ? std::move(*target) : directory->path + *target;
  }
  return std::nullopt;
}

// Six different characters in place of the last six of `name`.
void makeUnique(std::string& name) {
  constexpr std::string_view kCharacters =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // Without the system's random source: the clock, which differs at each attempt.
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    auto mixed = static_cast<unsigned long long>(now.tv_nsec) ^
                 (static_cast<unsigned long long>(::getpid()) << 20);
    for (unsigned char& byte : random) {
      byte = static_cast<unsigned char>(mixed);
      mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
    }
  }
  for (std::size_t i = 0; i < sizeof random; ++i) {
    name[name.size() - sizeof random + i] = kCharacters[random[i] % kCharacters.size()];
  }
}

bool waitsOnWrites(const FileDescriptor& file) {
  const int flags = ::fcntl(file.get(), F_GETFL);
  return flags != -1 && ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != -1;
}

mode_t creationMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The names of the extended attributes of the open file, each ended by a NUL byte. A
// file system without them has none.
std::optional<std::string> attributeNames(int file) {
  std::string names;
  if (readGrowing(names, [&](char* buffer, std::size_t size) {
        return ::flistxattr(file, buffer, size);
      })) {
    return names;
  }
  return errno == ENOTSUP ? std::optional<std::string>(std::string()) : std::nullopt;
}

template <typename Each>
void forEachName(std::string_view names, Each&& each) {
  while (!names.empty()) {
    const std::size_t end = std::min(names.find('\0'), names.size());
    each(std::string(names.substr(0, end)));
    names.remove_prefix(std::min(end + 1, names.size()));
  }
}

// Gives `to` exactly the extended attributes of `from`, its access control list among
// them: those `to` has of its own (such as a directory's default list) go. False when one
// of them cannot be read, set or removed.
bool copyExtendedAttributes(int from, int to, const OutputFileCalls& calls) {
  const std::optional<std::string> kept = attributeNames(from);
  const std::optional<std::string> own = attributeNames(to);
  if (!kept || !own) {
    return false;
  }
  bool copied = true;
  forEachName(*own, [&](const std::string& name) {
    if (copied && ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) {
      copied = false;
    }
  });
  forEachName(*kept, [&](const std::string& name) {
    std::string value;
    if (!copied) {
      return;
    }
    if (!readGrowing(value, [&](char* buffer, std::size_t size) {
          return ::fgetxattr(from, name.c_str(), buffer, size);
        })) {
      copied = errno == ENODATA;  // removed meanwhile
      return;
    }
    copied = calls.fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0;
  });
  return copied;
}

// The identity of the open file `file`, held by another descriptor of it: None when
// there is no descriptor left for it.
std::optional<FileIdentity> heldIdentity(const FileDescriptor& file, const struct stat& status,
                                         const std::shared_ptr<HeldFile>& held) {
  held->file = FileDescriptor(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
  if (!held->file.isOpen()) {
    return std::nullopt;
  }
  return identityOf(status, held);
}

class PosixOutputFile final : public OutputFile {
 public:
  // How an attempt at a temporary file ended.
  enum class Attempt { made, failed, inPlaceInstead };

  PosixOutputFile(Destination destination, const OutputFileCalls& calls)
      : directory_(std::move(destination.directory)),
        name_(std::move(destination.name)),
        calls_(calls) {}

  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;
  ~PosixOutputFile() override {
    if (!finished_) {
      abandon();
    }
  }

  // Writes to a new temporary file beside the destination, which replaces it when
  // finished; `replaced` is the file that has the name, open as `existing`, if there is
  // one. Written in place instead when no file can be made there or when the new one
  // cannot carry what the replaced file carries; failed when it fails at once.
  Attempt writeToTemporary(const FileDescriptor& existing,
                           const std::optional<struct stat>& replaced) {
    // Everything that may run out of memory comes before the file is made, or after it
    // is recorded for removal.
    temporaryName_ = "." + name_.substr(0, kMostNameKept) + ".kelm-XXXXXX";
    identities_.reserve(2);
    const auto writtenHeld = std::make_shared<HeldFile>();
    const auto replacedHeld = std::make_shared<HeldFile>();
    {
      const InterruptsHeld held;
      int made = -1;
      for (int attempt = 0; made < 0 && attempt < kTemporaryNameAttempts; ++attempt) {
        makeUnique(temporaryName_);
        made = calls_.createAt(directory_.file.get(), temporaryName_.c_str());
        if (made < 0 && errno != EEXIST) {
          break;
        }
      }
      if (made < 0) {
        temporaryName_.clear();
        return Attempt::inPlaceInstead;
      }
      file_ = FileDescriptor(made);
      temporary_ = {directory_.file.get(), temporaryName_.c_str()};
      removeOnInterrupt(&temporary_);
    }
    struct stat status {};
    if (::fstat(file_.get(), &status) != 0) {
      return Attempt::failed;
    }
    const Attempt takenOver = takeOver(existing, replaced, status);
    if (takenOver != Attempt::made) {
      return takenOver;
    }
    std::optional<FileIdentity> written = heldIdentity(file_, status, writtenHeld);
    std::optional<FileIdentity> previous =
        replaced ? heldIdentity(existing, *replaced, replacedHeld) : std::nullopt;
    if (!written || (replaced && !previous)) {
      return Attempt::failed;
    }
    identities_.push_back(std::move(*written));
    if (previous) {
      identities_.push_back(std::move(*previous));
    }
    return Attempt::made;
  }

  // Writes in place into the open file `file`, whose status is `status`. False when it
  // cannot be readied (nothing of it is then changed).
  bool writeInPlace(FileDescriptor file, const struct stat& status) {
    // Allocated before the file is emptied, so that a lack of memory leaves it as it was.
    identities_.reserve(1);
    const std::optional<FileIdentity> identity =
        heldIdentity(file, status, std::make_shared<HeldFile>());
    if (!identity || !waitsOnWrites(file) ||
        (S_ISREG(status.st_mode) && ::ftruncate(file.get(), 0) != 0)) {
      finished_ = true;  // nothing of it was written: nothing to remove
      return false;
    }
    identities_.push_back(*identity);
    file_ = std::move(file);
    regularInPlace_ = S_ISREG(status.st_mode);
    return true;
  }

  void write(std::string_view bytes) override {
    while (!failed_ && !bytes.empty()) {
      const ssize_t written = calls_.write(file_.get(), bytes.data(), bytes.size());
      if (written > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(written));
      } else {
        // A write that writes nothing and reports nothing would be tried forever.
        failed_ = !(written < 0 && errno == EINTR);
      }
    }
  }

  [[nodiscard]] bool finish() override {
    if (failed_ || !file_.close()) {
      abandon();
      return false;
    }
    if (!temporaryName_.empty()) {
      const InterruptsHeld held;
      if (::renameat(directory_.file.get(), temporaryName_.c_str(), directory_.file.get(),
                     name_.c_str()) != 0) {
        abandon();
        return false;
      }
      removeOnInterrupt(nullptr);
      temporaryName_.clear();
    }
    finished_ = true;
    return true;
  }

  std::vector<FileIdentity> identities() const override { return identities_; }

  // Drops the temporary file, for the output to be written in place instead.
  void dropTemporary() {
    removeTemporary();
    static_cast<void>(file_.close());
    identities_.clear();
  }

 private:
  // Gives the temporary file, whose status is `status`, what the file it replaces
  // carries, so that nobody gains access by the replacement: its permission bits (and
  // for the superuser its owner), its group when the user may give it, and its extended
  // attributes, its access control list among them. Without a file to replace, the
  // permission bits of a file newly created.
  Attempt takeOver(const FileDescriptor& existing, const std::optional<struct stat>& replaced,
                   const struct stat& status) {
    if (!replaced) {
      return calls_.fchmod(file_.get(), 0666 & ~creationMask()) == 0 ? Attempt::made
                                                                     : Attempt::failed;
    }
    const bool owned =
        ::geteuid() == 0 && ::fchown(file_.get(), replaced->st_uid, replaced->st_gid) == 0;
    const bool sameGroup = owned || status.st_gid == replaced->st_gid ||
                           ::fchown(file_.get(), static_cast<uid_t>(-1), replaced->st_gid) == 0;
    // Set-user and set-group bits only go with the owner and group they were set for.
    const mode_t mode = replaced->st_mode & (owned ? 07777 : 0777);
    if (calls_.fchmod(file_.get(), mode) != 0) {
      return Attempt::failed;
    }
    if (!copyExtendedAttributes(existing.get(), file_.get(), calls_)) {
      return Attempt::inPlaceInstead;
    }
    // In a group other than the replaced file's, the group's rights (and with an access
    // control list, those of every named user and group) are none.
    if (!sameGroup && calls_.fchmod(file_.get(), mode & ~mode_t{S_IRWXG}) != 0) {
      return Attempt::failed;
    }
    return Attempt::made;
  }

  void removeTemporary() {
    if (!temporaryName_.empty()) {
      const InterruptsHeld held;
      ::unlinkat(directory_.file.get(), temporaryName_.c_str(), 0);
      removeOnInterrupt(nullptr);
      temporaryName_.clear();
    }
  }

  void abandon() {
    if (!temporaryName_.empty()) {
      removeTemporary();
    } else if (regularInPlace_) {
      removeIncomplete();
    }
    static_cast<void>(file_.close());
    finished_ = true;
  }

  // An incomplete file written in place goes, or is emptied when it cannot go.
  void removeIncomplete() {
    struct stat status {};
    if (::fstatat(directory_.file.get(), name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        identityOf(status) == identities_.front() &&
        ::unlinkat(directory_.file.get(), name_.c_str(), 0) == 0) {
      return;
    }
    if (file_.isOpen()) {
      static_cast<void>(::ftruncate(file_.get(), 0));
    }
  }

  Directory directory_;
  std::string name_;
  OutputFileCalls calls_;
  FileDescriptor file_;
  std::string temporaryName_;  // empty when written in place or once renamed
  TemporaryFile temporary_;
  bool regularInPlace_ = false;
  std::vector<FileIdentity> identities_;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace

int createNewFileAt(int directory, const char* name) {
  return ::openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken,
                                             const OutputFileCalls& calls) {
  std::optional<Destination> destination;
  FileDescriptor existing;
  std::optional<struct stat> replaced;
  // Another process may replace or remove the file between the look and the opening (a
  // run of another source whose outputs share the names): the name is looked at again.
  for (int attempt = 0;; ++attempt) {
    if (attempt == kLookAttempts) {
      return nullptr;
    }
    destination = destinationOf(name);
    if (!destination) {
      return nullptr;
    }
    const std::optional<struct stat> entry = destination->existing;
    if (!entry) {
      break;
    }
    // Never a disk (a block device), a directory, one of the files taken, nor in a shared
    // directory a pipe or a file of another user than the user and the directory's owner.
    const bool planted = (S_ISFIFO(entry->st_mode) || S_ISREG(entry->st_mode)) &&
                         !destination->directory.trusts(*entry);
    if (S_ISBLK(entry->st_mode) || S_ISDIR(entry->st_mode) || isTaken(taken, *entry) || planted) {
      return nullptr;
    }
    // Opening for writing neither creates nor changes the file: it shows whether the user
    // may write it. It does not wait for a reader should the name be a pipe: a pipe nobody
    // reads cannot be opened.
    existing = FileDescriptor(::openat(destination->directory.file.get(), destination->name.c_str(),
                                       O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    struct stat status {};
    if (!existing.isOpen()) {
      if (errno == ENOENT || errno == ELOOP) {
        continue;  // gone, or a link now
      }
      return nullptr;
    }
    if (::fstat(existing.get(), &status) != 0) {
      return nullptr;
    }
    if (identityOf(status) == identityOf(*entry)) {
      replaced = status;
      break;
    }
  }
  auto output = std::make_unique<PosixOutputFile>(std::move(*destination), calls);
  if (replaced && !S_ISREG(replaced->st_mode)) {
    // A device or a pipe with a reader takes the bytes as they come.
    return output->writeInPlace(std::move(existing), *replaced) ? std::move(output) : nullptr;
  }
  switch (output->writeToTemporary(existing, replaced)) {
    case PosixOutputFile::Attempt::made:
      return output;
    case PosixOutputFile::Attempt::failed:
      return nullptr;
    case PosixOutputFile::Attempt::inPlaceInstead:
      break;
  }
  // No temporary file to replace it: only the user's own file with no other name is
  // written in place; another's, or one that is also another file's name, is not.
  output->dropTemporary();
  if (!replaced || replaced->st_uid != ::geteuid() || replaced->st_nlink != 1) {
    return nullptr;
  }
  return output->writeInPlace(std::move(existing), *replaced) ? std::move(output) : nullptr;
}

std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken) {
  return createOutputFile(name, taken, OutputFileCalls{});
}

}  // namespace kelm
