#include <windows.h>

#include "platform/platform.h"
#include "platform/windows/file_handle.h"
#include "platform/windows/wide_text.h"

namespace kelm {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The identity of the file that `name` leads to, links followed; none when it leads to none.
std::optional<FileIdentity> identityOfName(const std::string& name) {
  const std::optional<std::wstring> wideName = wideFromUtf8(name);
  if (!wideName) {
    return std::nullopt;
  }
  const FileHandle file(::CreateFileW(wideName->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.isOpen() ? identityOf(file.get()) : std::nullopt;
}

}  // namespace

Removal removeFileUnlessKept(const std::string& name, std::span<const std::string> kept) {
  const std::optional<std::wstring> wideName = wideFromUtf8(name);
  if (!wideName) {
    return Removal::none;
  }
  // The name itself, not what a link or junction leads to.
  FileHandle file(::CreateFileW(
      wideName->c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.isOpen()) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Removal::none
                                                                          : Removal::kept;
  }
  const std::optional<BY_HANDLE_FILE_INFORMATION> information = informationOf(file.get());
  if (!information || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
      (information->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
          0) {
    return Removal::none;
  }
  const FileIdentity identity = identityOf(*information);
  for (const std::string& keptName : kept) {
    if (identityOfName(keptName) == identity) {
      return Removal::none;
    }
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                   sizeof disposition) == 0) {
    return Removal::kept;
  }
  return file.close() ? Removal::removed : Removal::kept;
}

}  // namespace kelm
