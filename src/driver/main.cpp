/*
 * Runs the assembler on the command line's arguments, collecting its messages in memory and
 * writing them to the console in one go at the end.
 */
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts.h"
#include "driver/platform.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  constexpr int kFailure = 1;
  try {
    kelm::prepareProcess();
    const std::vector<std::string> names = kelm::commandLineArguments(argc, argv);
    // These views point into names, which must outlive the run.
    const std::vector<std::string_view> arguments(names.begin(), names.end());
    std::ostringstream console;
    const int status = kelm::run(arguments, console, kelm::localNow);
    // Messages that do not reach the console are a failure of the run.
    return kelm::writeConsole(console.str()) ? status : kFailure;
  } catch (const std::bad_alloc&) {
    // The result is ignored because the status is a failure either way.
    static_cast<void>(kelm::writeConsole(kelm::texts::outOfMemory.view()));
    return kFailure;
  }
}
