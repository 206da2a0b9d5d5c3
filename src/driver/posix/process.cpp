#include <csignal>
#include <cstdio>

#include "driver/platform.h"
#include "driver/posix/interruption.h"

namespace kelm {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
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

bool writeUtf8Text(TextStream stream, std::string_view text) {
  std::FILE* const file = stream == TextStream::error ? stderr : stdout;
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

}  // namespace kelm
