#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <new>

#include "driver/platform.h"
#include "driver/windows/wide_text.h"

namespace kelm {

namespace {

struct LocalMemoryRelease {
  void operator()(LPWSTR* memory) const { ::LocalFree(memory); }
};

// The console's line end.
constexpr std::string_view kLineEnd = "\r\n";
// Where a Russian-locale console shows its text from: the code page of kelm's texts.
constexpr unsigned kConsoleCodePage = 866;

}  // namespace

// The arguments as the user typed them, in UTF-16, not as the C runtime's ANSI argv,
// which loses every letter outside the ANSI code page.
std::vector<std::string> commandLineArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  const std::unique_ptr<LPWSTR, LocalMemoryRelease> arguments(
      ::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!arguments) {
    throw std::bad_alloc();
  }
  std::vector<std::string> names;
  for (int i = 1; i < count; ++i) {
    names.push_back(utf8FromWide(arguments.get()[i]));
  }
  return names;
}

void prepareProcess() {
  // A file on a drive without its medium is a file that cannot be opened, not a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

bool writeConsole(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '\n') {
      bytes += kLineEnd;
    } else {
      bytes += c;
    }
  }
  const HANDLE console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (console == nullptr || console == INVALID_HANDLE_VALUE) {
    return bytes.empty();
  }
  std::string_view left = bytes;
  while (!left.empty()) {
    constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
    DWORD written = 0;
    if (::WriteFile(console, left.data(), static_cast<DWORD>(std::min(left.size(), kLargestWrite)),
                    &written, nullptr) == 0 ||
        written == 0) {
      return false;
    }
    left.remove_prefix(written);
  }
  return true;
}

std::string consoleName(std::string_view name) {
  const std::optional<std::wstring> wide = wideFromUtf8(name);
  const std::string shown = wide ? codePageFromWide(*wide, kConsoleCodePage) : std::string();
  // Without the code page on the system the name is shown as it is held.
  return shown.empty() ? std::string(name) : shown;
}

std::string_view directorySeparators() {
  // A drive's colon too: "C:prog.asm" is prog.asm in the current directory of drive C.
  return "/\\:";
}

}  // namespace kelm
