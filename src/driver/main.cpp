#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "driver/local_clock.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  // An output pipe whose reader has gone away is a write that fails, reported as such, not
  // a signal that ends kelm halfway.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const int status = kelm::run(arguments, std::cout, kelm::localNow);
  std::cout.flush();
  return status;
}
