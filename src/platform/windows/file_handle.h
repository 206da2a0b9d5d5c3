#pragma once

#include <windows.h>

#include <optional>
#include <utility>

#include "platform/platform.h"

namespace kelm {

// An open file of Windows, closed when it goes.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE)
      : handle_(handle == nullptr ? INVALID_HANDLE_VALUE : handle) {}
  FileHandle(FileHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

  // Closes the file now; false when closing reported a failure.
  [[nodiscard]] bool close();

 private:
  HANDLE handle_;
};

// What Windows tells of the open file: its attributes, its volume and its index there.
std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(HANDLE file);

// Which file it is: the volume's serial number and the file's index on that volume.
FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information);
std::optional<FileIdentity> identityOf(HANDLE file);

}  // namespace kelm
