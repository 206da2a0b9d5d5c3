/*
 * Runs the check with its output and error texts held in memory, then writes the error text and
 * flushes it before the output text goes to the console; the check's status becomes the exit
 * status.
 */
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/check.h"
#include "driver/platform.h"

int main(int argc, char** argv) {
  kelm::prepareProcess();
  const std::vector<std::string> names = kelm::commandLineArguments(argc, argv);
  // These are views into names, which must stay alive and unchanged until the check returns.
  const std::vector<std::string_view> arguments(names.begin(), names.end());
  std::ostringstream out;
  std::ostringstream err;
  const int status = kelm::check(arguments, out, err, kelm::localNow);
  const std::string errText = err.str();
  std::fwrite(errText.data(), 1, errText.size(), stderr);
  std::fflush(stderr);
  static_cast<void>(kelm::writeConsole(out.str()));
  return status;
}
