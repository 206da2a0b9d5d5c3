#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/posix/interruption.h"

namespace kelm {

namespace {

// The last words of the process (see setLastWords()): set once, at its start.
std::atomic<const char*> lastWords{nullptr};
std::atomic<std::size_t> lastWordsSize{0};
std::atomic<int> lastWordsStream{STDOUT_FILENO};

[[noreturn]] void sayLastWords() {
  removeTemporaryFile();
  const char* left = lastWords.load();
  std::size_t size = lastWordsSize.load();
  while (left != nullptr && size > 0) {
    const ssize_t written = ::write(lastWordsStream.load(), left, size);
    if (written <= 0) {
      break;
    }
    left += written;
    size -= static_cast<std::size_t>(written);
  }
  ::_exit(1);
}

}  // namespace

void setLastWords(std::string_view message, ConsoleStream stream) {
  lastWords.store(message.data());
  lastWordsSize.store(message.size());
  lastWordsStream.store(stream == ConsoleStream::output ? STDOUT_FILENO : STDERR_FILENO);
  std::set_terminate(sayLastWords);
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> currentDirectory() {
  std::string name(256, '\0');
  while (::getcwd(name.data(), name.size()) == nullptr) {
    if (errno != ERANGE) {
      return std::nullopt;
    }
    name.resize(name.size() * 2);
  }
  name.resize(name.find('\0'));
  // Linux names a directory outside the process's root "(unreachable)/...".
  if (!name.starts_with('/')) {
    return std::nullopt;
  }
  return name;
}

void prepareProcess() {
  // An output pipe whose reader has gone away, and a write past the file-size limit, are
  // writes that fail, reported as such, not signals that end kelm halfway.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
  installInterruptHandlers();
}

bool writeConsole(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

std::string consoleName(std::string_view name) {
  return std::string(name);
}

bool writeUtf8Text(ConsoleStream stream, std::string_view text) {
  std::FILE* const file = stream == ConsoleStream::error ? stderr : stdout;
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

std::string userLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return value;
    }
  }
  return {};
}

std::string_view directorySeparators() {
  return "/";
}

}  // namespace kelm
