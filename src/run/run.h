#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assembly/assembly.h"
#include "output/listing_writer.h"
#include "run/command_line.h"

namespace kelm {

// How a run of kelm ended, as data: the console text and the exit status are rendered from
// it.
struct RunOutcome {
  enum class Kind : std::uint8_t {
    success,      // every output was written (errors in the source included)
    usage,        // the command line has not one or two arguments
    cannotOpen,   // a file could not be read or written: `name`
    outOfMemory,  // memory ran out
  };

  Kind kind = Kind::success;
  std::string name;  // of cannotOpen: the file's name as given or formed
  // The number of the source's errors that the run tells: set once the image is written,
  // 0 before.
  std::uint64_t errorCount = 0;

  bool operator==(const RunOutcome&) const = default;
};

// What the run of a command line gave: its outcome and, when it was wanted and the source
// was read, the source's bytes as read with their assembly, for a front end to read more of
// it than the outputs.
struct RunResult {
  RunOutcome outcome;
  std::string source;                          // empty unless the assembly is kept
  std::unique_ptr<AssembledSource> assembled;  // made of `source`
};

// Assembles the source of the command line and writes its outputs: the listing when asked
// for, the image, and the error report when there were errors, in this order, each through
// the platform layer. A file that cannot be read or written ends the run there; memory that
// runs out ends it as out of memory, every output being written removed. `now` gives the
// listing's date, asked for once its file is open. With `keepAssembly`, the result holds the
// source and its assembly, also when an output could not be written.
RunResult runCommandLine(const CommandLine& commandLine, const std::function<ListingDate()>& now,
                         bool keepAssembly = false);

// kelm's console text of an outcome, in code page 866.
std::string consoleText(const RunOutcome& outcome);

// kelm's exit status of an outcome: 1 after the usage text, a file that cannot be read or
// written, or a lack of memory; 0 otherwise, also when the source has errors.
int exitStatus(const RunOutcome& outcome);

// One run of the assembler on the command line's arguments (the program's name left out):
// runCommandLine() on them, its console text written to `console`. Gives the exit status.
int run(std::span<const std::string_view> arguments, std::ostream& console,
        const std::function<ListingDate()>& now);

}  // namespace kelm
