#include <csignal>
#include <cstdio>

#include "driver/platform.h"

namespace kelm {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void prepareProcess() {
  // An output pipe whose reader has gone away is a write that fails, reported as such, not
  // a signal that ends kelm halfway.
  std::signal(SIGPIPE, SIG_IGN);
}

bool writeConsole(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

std::string consoleName(std::string_view name) {
  return std::string(name);
}

}  // namespace kelm
