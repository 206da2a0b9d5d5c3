#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <utility>

namespace kelm::test {

// A pipe made under `path` with a reader that goes away when the test says so. SIGPIPE is
// ignored meanwhile, as kelm ignores it, so that a write after the reader left fails
// instead of ending the test.
class PipeReader {
 public:
  explicit PipeReader(const std::filesystem::path& path) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous_);
    if (::mkfifo(path.c_str(), 0666) == 0) {
      reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  ~PipeReader() {
    leave();
    ::sigaction(SIGPIPE, &previous_, nullptr);
  }

  // Whether the reader is there: made and not yet gone.
  bool isOpen() const { return reader_ >= 0; }
  // The reader goes.
  void leave() {
    if (reader_ >= 0) {
      ::close(std::exchange(reader_, -1));
    }
  }

 private:
  int reader_ = -1;
  struct sigaction previous_ {};
};

}  // namespace kelm::test
