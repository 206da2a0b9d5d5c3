#include "kelm/program.h"

#include <ios>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts.h"
#include "platform/platform.h"
#include "run/run.h"

namespace kelm {

int runProgram(int argc, char** argv) {
  constexpr int kFailure = 1;
  setLastWords(texts::outOfMemory.view(), ConsoleStream::output);
  try {
    prepareProcess();
    const std::vector<std::string> names = commandLineArguments(argc, argv);
    const std::vector<std::string_view> arguments(names.begin(), names.end());
    std::ostringstream console;
    // A stream keeps its failures to itself unless asked: a lack of memory while it grows
    // must reach the handler below, not cut a message short.
    console.exceptions(std::ios::badbit);
    const int status = run(arguments, console, localNow);
    // Messages that do not reach the console are a failure of the run.
    return writeConsole(console.str()) ? status : kFailure;
  } catch (const std::bad_alloc&) {
    static_cast<void>(writeConsole(texts::outOfMemory.view()));
    return kFailure;
  } catch (const std::ios_base::failure&) {
    // The console text is held in memory: its stream fails only when memory runs out.
    static_cast<void>(writeConsole(texts::outOfMemory.view()));
    return kFailure;
  }
}

}  // namespace kelm
