#include "driver/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "driver/file_descriptor.h"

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
class OutputFile final : public ByteSink {
 public:
  static std::optional<OutputFile> create(const std::string& name, const FileIdentity& source) {
    // Not truncated on opening: the file is first compared with the source. Opening does
    // not wait for a reader should the name be a pipe: a pipe nobody reads cannot be
    // opened. Once open, writes wait as usual.
    FileDescriptor file(
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.isOpen() || !waitsOnWrites(file)) {
      return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || identityOf(status) == source) {
      return std::nullopt;
    }
    const bool regular = S_ISREG(status.st_mode);
    if (regular && ::ftruncate(file.get(), 0) != 0) {
      return std::nullopt;
    }
    return OutputFile(name, std::move(file), regular, identityOf(status));
  }

  OutputFile(OutputFile&&) = default;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile() override {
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

  [[nodiscard]] bool finish() {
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

 private:
  OutputFile(const std::string& name, FileDescriptor file, bool regular, FileIdentity identity)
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

bool writeOutputFile(const std::string& name, OutputBuffer::Form form, const FileIdentity& source,
                     const std::function<void(OutputBuffer&)>& render) {
  std::optional<OutputFile> file = OutputFile::create(name, source);
  if (!file) {
    return false;
  }
  OutputBuffer out(*file, form);
  render(out);
  out.flush();
  return file->finish();
}

}  // namespace kelm
