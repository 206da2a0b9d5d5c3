#include "driver/posix/output_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "driver/posix/file_descriptor.h"
#include "driver/posix/interruption.h"

namespace kelm {

namespace {

// As many symbolic links in a row as the system itself follows.
constexpr int kMostLinksFollowed = 40;
// A temporary name keeps at most this much of the final file's name, so that it stays
// within the longest file name a directory takes.
constexpr std::size_t kMostNameKept = 128;

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool isTaken(std::span<const FileIdentity> taken, const struct stat& status) {
  return std::find(taken.begin(), taken.end(), identityOf(status)) != taken.end();
}

// The directory part of a name, with its last "/"; empty for a name without one.
std::string directoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::optional<std::string> linkTarget(const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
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

// The name of the file that `name` leads to once the symbolic links of its last part are
// followed: the file to replace, and the directory to make the temporary file in. The
// name itself when it is no link (or a link that cannot be read: opening reports it).
std::string followLinks(std::string name) {
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      break;
    }
    std::optional<std::string> target = linkTarget(name);
    if (!target || target->empty()) {
      break;
    }
    name = target->front() == '/' ? std::move(*target) : directoryOf(name) + *target;
  }
  return name;
}

// The pattern of a temporary file beside `target`: hidden, and named after it.
std::string temporaryPattern(const std::string& target) {
  const std::string directory = directoryOf(target);
  const std::string fileName = target.substr(directory.size());
  return directory + "." + fileName.substr(0, kMostNameKept) + ".kelm-XXXXXX";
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

class PosixOutputFile final : public OutputFile {
 public:
  // Written to a new temporary file beside `target`, which replaces `target` when
  // finished; `replaced` is the file of that name, if there is one. None when no file can
  // be made there (`madeNone` then tells so) or when it fails at once (removed again).
  static std::unique_ptr<PosixOutputFile> replacing(const std::string& target,
                                                    const std::optional<struct stat>& replaced,
                                                    const OutputFileCalls& calls, bool& madeNone) {
    // Everything that may run out of memory comes before the file is made, or after it
    // is recorded for removal.
    std::unique_ptr<PosixOutputFile> output(new PosixOutputFile(target, calls));
    output->temporaryName_ = temporaryPattern(target);
    output->identities_.reserve(2);
    {
      const InterruptsHeld held;
      output->file_ = FileDescriptor(::mkstemp(output->temporaryName_.data()));
      if (!output->file_.isOpen()) {
        output->temporaryName_.clear();
        madeNone = true;
        return nullptr;
      }
      removeOnInterrupt(output->temporaryName_.c_str());
    }
    struct stat status {};
    if (::fstat(output->file_.get(), &status) != 0 || !output->takeOver(replaced)) {
      return nullptr;
    }
    output->identities_.push_back(identityOf(status));
    if (replaced) {
      output->identities_.push_back(identityOf(*replaced));
    }
    return output;
  }

  // Written in place into the open file `file`, whose status is `status`.
  static std::unique_ptr<PosixOutputFile> inPlace(const std::string& target, FileDescriptor file,
                                                  const struct stat& status,
                                                  const OutputFileCalls& calls) {
    // Allocated before the file is emptied, so that a lack of memory leaves it as it was.
    std::unique_ptr<PosixOutputFile> output(new PosixOutputFile(target, calls));
    output->identities_.push_back(identityOf(status));
    if (!waitsOnWrites(file) || (S_ISREG(status.st_mode) && ::ftruncate(file.get(), 0) != 0)) {
      output->finished_ = true;  // nothing of it was written: nothing to remove
      return nullptr;
    }
    output->file_ = std::move(file);
    output->regularInPlace_ = S_ISREG(status.st_mode);
    return output;
  }

  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;
  ~PosixOutputFile() override {
    if (!finished_) {
      abandon();
    }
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
      if (::rename(temporaryName_.c_str(), target_.c_str()) != 0) {
        abandon();
        return false;
      }
      removeOnInterrupt(nullptr);
    }
    finished_ = true;
    return true;
  }

  std::vector<FileIdentity> identities() const override { return identities_; }

 private:
  PosixOutputFile(const std::string& target, const OutputFileCalls& calls)
      : target_(target), calls_(calls) {}

  // Gives the temporary file the permission bits (and, for the superuser, the owner) of
  // the file it replaces, or those of a file newly created.
  bool takeOver(const std::optional<struct stat>& replaced) {
    if (!replaced) {
      return calls_.fchmod(file_.get(), 0666 & ~creationMask()) == 0;
    }
    // Set-user and set-group bits only go with the owner and group they were set for.
    const bool owned =
        ::geteuid() == 0 && ::fchown(file_.get(), replaced->st_uid, replaced->st_gid) == 0;
    return calls_.fchmod(file_.get(), replaced->st_mode & (owned ? 07777 : 0777)) == 0;
  }

  void abandon() {
    if (!temporaryName_.empty()) {
      const InterruptsHeld held;
      ::unlink(temporaryName_.c_str());
      removeOnInterrupt(nullptr);
      temporaryName_.clear();
    } else if (regularInPlace_) {
      removeIncomplete();
    }
    static_cast<void>(file_.close());
    finished_ = true;
  }

  // An incomplete file written in place goes, or is emptied when it cannot go.
  void removeIncomplete() {
    struct stat status {};
    if (::lstat(target_.c_str(), &status) == 0 && identityOf(status) == identities_.front() &&
        ::unlink(target_.c_str()) == 0) {
      return;
    }
    if (file_.isOpen()) {
      static_cast<void>(::ftruncate(file_.get(), 0));
    }
  }

  std::string target_;
  OutputFileCalls calls_;
  FileDescriptor file_;
  std::string temporaryName_;  // empty when written in place or once renamed
  bool regularInPlace_ = false;
  std::vector<FileIdentity> identities_;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken,
                                             const OutputFileCalls& calls) {
  const std::string target = followLinks(name);
  // Opening for writing neither creates nor changes the file: it shows whether the user
  // may write it. It does not wait for a reader should the name be a pipe: a pipe nobody
  // reads cannot be opened.
  FileDescriptor existing(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  std::optional<struct stat> replaced;
  if (existing.isOpen()) {
    struct stat status {};
    if (::fstat(existing.get(), &status) != 0 || isTaken(taken, status)) {
      return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
      return PosixOutputFile::inPlace(target, std::move(existing), status, calls);
    }
    replaced = status;
  } else if (errno != ENOENT) {
    return nullptr;
  }
  bool madeNone = false;
  if (std::unique_ptr<OutputFile> output =
          PosixOutputFile::replacing(target, replaced, calls, madeNone);
      output || !madeNone) {
    return output;
  }
  // No file can be made beside the target: an existing one is written in place.
  if (!replaced) {
    return nullptr;
  }
  return PosixOutputFile::inPlace(target, std::move(existing), *replaced, calls);
}

std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken) {
  return createOutputFile(name, taken, OutputFileCalls{});
}

}  // namespace kelm
