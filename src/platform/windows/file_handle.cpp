#include "platform/windows/file_handle.h"

namespace kelm {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    static_cast<void>(close());
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
  }
  return *this;
}

FileHandle::~FileHandle() {
  static_cast<void>(close());
}

bool FileHandle::close() {
  if (!isOpen()) {
    return true;
  }
  return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
}

std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(file, &information) == 0) {
    return std::nullopt;
  }
  return information;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return FileIdentity{information.dwVolumeSerialNumber,
                      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow,
                      nullptr};
}

std::optional<FileIdentity> identityOf(HANDLE file) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> information = informationOf(file);
  if (!information) {
    return std::nullopt;
  }
  return identityOf(*information);
}

}  // namespace kelm
