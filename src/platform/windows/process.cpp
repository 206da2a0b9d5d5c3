#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/windows/interruption.h"
#include "platform/windows/wide_text.h"

namespace kelm {

namespace {

struct LocalMemoryRelease {
  void operator()(LPWSTR* memory) const { ::LocalFree(memory); }
};

// The console's line end.
constexpr std::string_view kLineEnd = "\r\n";
// Where a Russian-locale console shows its text from: the code page of kelm's texts.
constexpr unsigned kConsoleCodePage = 866;

// The last words of the process (see setLastWords()): set once, at its start.
std::atomic<const char*> lastWords{nullptr};
std::atomic<std::size_t> lastWordsSize{0};
std::atomic<DWORD> lastWordsStream{STD_OUTPUT_HANDLE};

// Writes `bytes` whole to `stream`; false when it cannot.
bool writeWhole(HANDLE stream, std::string_view bytes) {
  while (!bytes.empty()) {
    constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
    DWORD written = 0;
    if (::WriteFile(stream, bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kLargestWrite)),
                    &written, nullptr) == 0 ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

[[noreturn]] void sayLastWords() {
  const HANDLE stream = ::GetStdHandle(lastWordsStream.load());
  std::string_view message(lastWords.load(), lastWordsSize.load());
  if (stream != nullptr && stream != INVALID_HANDLE_VALUE) {
    // Its line ends as the console's, without the memory to convert them.
    while (!message.empty()) {
      const std::size_t lineEnd = std::min(message.find('\n'), message.size());
      if (!writeWhole(stream, message.substr(0, lineEnd)) ||
          (lineEnd < message.size() && !writeWhole(stream, kLineEnd))) {
        break;
      }
      message.remove_prefix(std::min(lineEnd + 1, message.size()));
    }
  }
  // The temporary file of an output goes with the process.
  ::ExitProcess(1);
}

}  // namespace

void setLastWords(std::string_view message, ConsoleStream stream) {
  lastWords.store(message.data());
  lastWordsSize.store(message.size());
  lastWordsStream.store(stream == ConsoleStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  std::set_terminate(sayLastWords);
}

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

std::optional<std::string> currentDirectory() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) {
    return std::nullopt;
  }
  std::wstring name(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, name.data());
  // A length beyond the room is that of a directory changed in between.
  if (length == 0 || length >= size) {
    return std::nullopt;
  }
  name.resize(length);
  return utf8FromWide(name);
}

void prepareProcess() {
  // A file on a drive without its medium is a file that cannot be opened, not a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  installInterruptHandler();
}

namespace {

// The text with the console's line ends.
std::string withLineEnds(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '\n') {
      bytes += kLineEnd;
    } else {
      bytes += c;
    }
  }
  return bytes;
}

// Writes the bytes whole to the standard handle; without a handle, only nothing is written.
bool writeBytes(DWORD standardHandle, std::string_view bytes) {
  const HANDLE handle = ::GetStdHandle(standardHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return bytes.empty();
  }
  return writeWhole(handle, bytes);
}

// Writes wide text whole to a console, in pieces that never part a surrogate pair.
bool writeWide(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    constexpr std::size_t kLargestWrite = 8192;
    std::size_t piece = std::min(text.size(), kLargestWrite);
    if (piece < text.size() && text[piece - 1] >= 0xD800 && text[piece - 1] <= 0xDBFF) {
      --piece;
    }
    DWORD written = 0;
    if (::WriteConsoleW(console, text.data(), static_cast<DWORD>(piece), &written, nullptr) == 0 ||
        written == 0) {
      return false;
    }
    text.remove_prefix(std::min<std::size_t>(written, text.size()));
  }
  return true;
}

}  // namespace

bool writeConsole(std::string_view text) {
  return writeBytes(STD_OUTPUT_HANDLE, withLineEnds(text));
}

bool writeUtf8Text(ConsoleStream stream, std::string_view text) {
  const DWORD standardHandle =
      stream == ConsoleStream::error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  const std::string bytes = withLineEnds(text);
  const HANDLE handle = ::GetStdHandle(standardHandle);
  DWORD mode = 0;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
    // A console shows wide text as it is, whatever its code page.
    if (const std::optional<std::wstring> wide = wideFromUtf8(bytes)) {
      return writeWide(handle, *wide);
    }
  }
  return writeBytes(standardHandle, bytes);
}

std::string consoleName(std::string_view name) {
  const std::optional<std::wstring> wide = wideFromUtf8(name);
  const std::string shown = wide ? codePageFromWide(*wide, kConsoleCodePage) : std::string();
  // Without the code page on the system the name is shown as it is held.
  return shown.empty() ? std::string(name) : shown;
}

std::string userLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                         LOCALE_NAME_MAX_LENGTH, 0) == 0) {
    return {};
  }
  return utf8FromWide(name);
}

std::string_view directorySeparators() {
  // A drive's colon too: "C:prog.asm" is prog.asm in the current directory of drive C.
  return "/\\:";
}

}  // namespace kelm
