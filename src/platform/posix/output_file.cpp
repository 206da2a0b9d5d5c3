#include "platform/posix/output_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/posix/directory_entry.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/held_file.h"
#include "platform/posix/interruption.h"

namespace kelm {

namespace {

// Attempts at opening a name whose file another process replaces meanwhile.
constexpr int kLookAttempts = 8;
// Attempts at reading a list or a value that another process changes meanwhile.
constexpr int kReadAttempts = 8;

bool isTaken(std::span<const FileIdentity> taken, const struct stat& status) {
  return std::find(taken.begin(), taken.end(), identityOf(status)) != taken.end();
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
std::optional<std::string> attributeNames(int file, const OutputFileCalls& calls) {
  std::string names;
  if (readGrowing(names, [&](char* buffer, std::size_t size) {
        return calls.flistxattr(file, buffer, size);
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
  const std::optional<std::string> kept = attributeNames(from, calls);
  const std::optional<std::string> own = attributeNames(to, calls);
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

  PosixOutputFile(DirectoryEntry destination, const OutputFileCalls& calls)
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
    temporaryName_ = hiddenNameFor(name_);
    identities_.reserve(2);
    const auto writtenHeld = std::make_shared<HeldFile>();
    const auto replacedHeld = std::make_shared<HeldFile>();
    {
      const InterruptsHeld held;
      int made = -1;
      for (int attempt = 0; made < 0 && attempt < kHiddenNameAttempts; ++attempt) {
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
    if (failed_ || !file_.closeWith(calls_.close)) {
      abandon();
      return false;
    }
    if (!temporaryName_.empty()) {
      const InterruptsHeld held;
      if (calls_.rename(directory_.file.get(), temporaryName_.c_str(), name_.c_str()) != 0) {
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
        ::geteuid() == 0 && calls_.fchown(file_.get(), replaced->st_uid, replaced->st_gid) == 0;
    const bool sameGroup =
        owned || status.st_gid == replaced->st_gid ||
        calls_.fchown(file_.get(), static_cast<uid_t>(-1), replaced->st_gid) == 0;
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

int openExistingAt(int directory, const char* name) {
  return ::openat(directory, name, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
}

int renameInDirectory(int directory, const char* from, const char* to) {
  return ::renameat(directory, from, directory, to);
}

int createNewFileAt(int directory, const char* name) {
  return ::openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken,
                                             const OutputFileCalls& calls) {
  std::optional<DirectoryEntry> destination;
  FileDescriptor existing;
  std::optional<struct stat> replaced;
  // Another process may replace or remove the file between the look and the opening (a
  // run of another source whose outputs share the names): the name is looked at again.
  for (int attempt = 0;; ++attempt) {
    if (attempt == kLookAttempts) {
      return nullptr;
    }
    destination = entryOf(name);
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
    existing = FileDescriptor(
        calls.openExisting(destination->directory.file.get(), destination->name.c_str()));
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
