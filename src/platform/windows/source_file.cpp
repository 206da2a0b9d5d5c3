#include <windows.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/windows/file_handle.h"
#include "platform/windows/wide_text.h"

namespace kelm {

std::optional<SourceFile> readSourceFile(const std::string& name) {
  const std::optional<std::wstring> wideName = wideFromUtf8(name);
  if (!wideName) {
    return std::nullopt;
  }
  // Others may go on reading, writing, renaming or deleting it: kelm has read it whole
  // before it writes anything.
  const FileHandle file(::CreateFileW(wideName->c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A directory does not open this way; a device or a pipe is never read.
  if (!file.isOpen() || ::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  const std::optional<FileIdentity> identity = identityOf(file.get());
  LARGE_INTEGER size{};
  if (!identity || ::GetFileSizeEx(file.get(), &size) == 0) {
    return std::nullopt;
  }
  SourceFile source;
  source.identity = *identity;
  // The size is a hint only: the file is read to its end whatever it says.
  source.makeRoom(static_cast<std::size_t>(std::max<LONGLONG>(size.QuadPart, 0)) + 1);
  for (;;) {
    if (source.size == source.room) {
      source.makeRoom(source.room * 2);
    }
    constexpr std::size_t kLargestRead = std::size_t{1} << 30;
    const auto wanted = static_cast<DWORD>(std::min(source.room - source.size, kLargestRead));
    DWORD got = 0;
    if (::ReadFile(file.get(), source.block.get() + source.size, wanted, &got, nullptr) == 0) {
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    source.size += got;
  }
  return source;
}

}  // namespace kelm
