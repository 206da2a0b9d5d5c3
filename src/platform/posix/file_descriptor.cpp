#include "platform/posix/file_descriptor.h"

#include <unistd.h>

namespace kelm {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    static_cast<void>(close());
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  static_cast<void>(close());
}

bool FileDescriptor::close() {
  return closeWith(::close);
}

bool FileDescriptor::closeWith(int (*closeCall)(int)) {
  if (fd_ < 0) {
    return true;
  }
  // The file is closed even when close() fails; trying again could close another file.
  const bool closed = closeCall(std::exchange(fd_, -1)) == 0;
  return closed;
}

}  // namespace kelm
