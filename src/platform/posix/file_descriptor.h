#pragma once

#include <utility>

namespace kelm {

// An open file of the operating system, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  bool isOpen() const { return fd_ >= 0; }
  int get() const { return fd_; }

  // Closes the file now; false when closing reported a failure, as a late write error.
  [[nodiscard]] bool close();
  // close() through the call `closeCall`, which has ::close()'s form.
  [[nodiscard]] bool closeWith(int (*closeCall)(int));

 private:
  int fd_;
};

}  // namespace kelm
