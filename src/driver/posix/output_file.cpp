#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "driver/platform.h"
#include "driver/posix/file_descriptor.h"

namespace kelm {

namespace {

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool waitsOnWrites(const FileDescriptor& file) {
  const int flags = ::fcntl(file.get(), F_GETFL);
  return flags != -1 && ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != -1;
}

// An output file being written. Until it is finished, it can be abandoned: a regular file
// is then removed, or emptied when its name is a link to it, so that no incomplete output
// looks complete.
class PosixOutputFile final : public OutputFile {
 public:
  static std::unique_ptr<PosixOutputFile> create(const std::string& name,
                                                 std::span<const FileIdentity> taken) {
    // Not truncated on opening: the file is first compared with the source. Opening does
    // not wait for a reader should the name be a pipe: a pipe nobody reads cannot be
    // opened. Once open, writes wait as usual.
    FileDescriptor file(
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.isOpen() || !waitsOnWrites(file)) {
      return nullptr;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 ||
        std::find(taken.begin(), taken.end(), identityOf(status)) != taken.end()) {
      return nullptr;
    }
    const bool regular = S_ISREG(status.st_mode);
    if (regular && ::ftruncate(file.get(), 0) != 0) {
      return nullptr;
    }
    return std::unique_ptr<PosixOutputFile>(
        new PosixOutputFile(name, std::move(file), regular, identityOf(status)));
  }

  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;
  ~PosixOutputFile() override {
    if (file_.isOpen()) {
      abandon();
    }
  }

  void write(std::string_view bytes) override {
    while (!failed_ && !bytes.empty()) {
      const ssize_t written = ::write(file_.get(), bytes.data(), bytes.size());
      if (written < 0) {
        failed_ = errno != EINTR;
        continue;
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  [[nodiscard]] bool finish() override {
    if (failed_) {
      abandon();
      return false;
    }
    if (!file_.close()) {
      removeIncomplete();
      return false;
    }
    return true;
  }

  FileIdentity identity() const override { return identity_; }

 private:
  PosixOutputFile(const std::string& name, FileDescriptor file, bool regular, FileIdentity identity)
      : name_(name), file_(std::move(file)), regular_(regular), identity_(identity) {}

  void abandon() {
    removeIncomplete();
    static_cast<void>(file_.close());
  }

  void removeIncomplete() {
    if (!regular_) {
      return;
    }
    struct stat status {};
    if (::lstat(name_.c_str(), &status) == 0 && identityOf(status) == identity_) {
      ::unlink(name_.c_str());
    } else if (file_.isOpen()) {
      static_cast<void>(::ftruncate(file_.get(), 0));
    }
  }

  std::string name_;
  FileDescriptor file_;
  bool regular_;
  FileIdentity identity_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<OutputFile> createOutputFile(const std::string& name,
                                             std::span<const FileIdentity> taken) {
  return PosixOutputFile::create(name, taken);
}

}  // namespace kelm
