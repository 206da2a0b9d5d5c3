#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/platform.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  kelm::prepareProcess();
  const std::vector<std::string> names = kelm::commandLineArguments(argc, argv);
  const std::vector<std::string_view> arguments(names.begin(), names.end());
  std::ostringstream console;
  const int status = kelm::run(arguments, console, kelm::localNow);
  static_cast<void>(kelm::writeConsole(console.str()));
  return status;
}
