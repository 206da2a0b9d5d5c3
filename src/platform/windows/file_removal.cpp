#include <windows.h>

#include "platform/platform.h"
#include "platform/windows/file_handle.h"
#include "platform/windows/wide_text.h"

namespace kelm {

// A regular file as its name showed it: which file, its size and its last write. It is not
// kept open, so that a run may rename a new file over its name meanwhile; a file's index
// on its volume carries a number that changes when the index is given to another file.
struct SeenFile {
  std::wstring name;
  FileIdentity identity;
  std::uint64_t size = 0;
  FILETIME lastWrite{};
};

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

// The name itself, not what a link or junction leads to, opened with `access`.
FileHandle openName(const std::wstring& name, DWORD access) {
  return FileHandle(::CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr));
}

// The file open as `file` as seen under `name`; none when it is no regular file on a disk.
std::optional<SeenFile> seenAs(const std::wstring& name, HANDLE file) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> information = informationOf(file);
  if (!information || ::GetFileType(file) != FILE_TYPE_DISK ||
      (information->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
          0) {
    return std::nullopt;
  }
  return SeenFile{name, identityOf(*information),
                  (std::uint64_t{information->nFileSizeHigh} << 32) | information->nFileSizeLow,
                  information->ftLastWriteTime};
}

}  // namespace

std::shared_ptr<const SeenFile> seeFile(const std::string& name) {
  const std::optional<std::wstring> wideName = wideFromUtf8(name);
  if (!wideName) {
    return nullptr;
  }
  const FileHandle file = openName(*wideName, FILE_READ_ATTRIBUTES);
  std::optional<SeenFile> seen = file.isOpen() ? seenAs(*wideName, file.get()) : std::nullopt;
  return seen ? std::make_shared<const SeenFile>(std::move(*seen)) : nullptr;
}

Removal removeIfUnchanged(const SeenFile& seen, std::span<const std::string> kept) {
  // Open, the file can be marked for deletion by its handle: the file removed is the one
  // looked at here, whatever takes its name meanwhile.
  FileHandle file = openName(seen.name, DELETE | FILE_READ_ATTRIBUTES);
  if (!file.isOpen()) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Removal::none
                                                                          : Removal::kept;
  }
  const std::optional<SeenFile> now = seenAs(seen.name, file.get());
  if (!now || now->identity != seen.identity || now->size != seen.size ||
      ::CompareFileTime(&now->lastWrite, &seen.lastWrite) != 0) {
    return Removal::none;  // replaced or written since
  }
  for (const std::string& keptName : kept) {
    if (identityOfName(keptName) == seen.identity) {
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
