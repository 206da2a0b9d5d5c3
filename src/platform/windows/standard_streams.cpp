/*
 * Moves raw bytes through the process's standard streams, with no change of line ends or encoding.
 * Each function asks for its handle anew and keeps no state between calls. A read may return less
 * than the buffer holds, while a write goes on until all is out or a piece fails.
 */
#include <windows.h>

#include <algorithm>

#include "platform/platform.h"

namespace kelm {

namespace {

// Keeps a size within the DWORD the system takes: cast uncut, 4 GiB would become 0.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

}  // namespace

// 0 stands alike for the end, a missing handle and a failed read.
std::size_t readStandardInput(std::span<char> buffer) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return 0;
  }
  DWORD count = 0;
  // A pipe whose writer has closed it fails with ERROR_BROKEN_PIPE: the end of the input.
  if (::ReadFile(input, buffer.data(),
                 static_cast<DWORD>(std::min(buffer.size(), kLargestTransfer)), &count,
                 nullptr) == 0) {
    return 0;
  }
  return count;
}

bool standardInputWaiting() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return false;
  }
  switch (::GetFileType(input)) {
    // A read from a file does not wait for input, even at its end.
    case FILE_TYPE_DISK:
      return true;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) == 0) {
        // A pipe whose writer has closed it: its end is read at once.
        return ::GetLastError() == ERROR_BROKEN_PIPE;
      }
      return available > 0;
    }
    default:
      return false;
  }
}

bool writeStandardOutput(std::string_view bytes) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    return false;
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    if (::WriteFile(output, bytes.data(),
                    static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer)), &written,
                    nullptr) == 0 ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace kelm
