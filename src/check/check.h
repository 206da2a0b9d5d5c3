#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string_view>

#include "check/check_texts.h"
#include "output/listing_writer.h"

namespace kelm {

// Exit statuses of kelm-check.
inline constexpr int kCheckClean = 0;   // the source has no errors, every file was written
inline constexpr int kCheckFailed = 1;  // the source has errors, or a file failed
inline constexpr int kCheckWrongCommandLine = 2;  // the usage text was printed

// One run of kelm-check on the command line's arguments (the program's name left out). For
// each source file given: the run of kelm on it (with "/l" when asked), with the same
// outputs, then the source's errors and warnings in UTF-8 on `out`, in line order, and a
// last line with their counts (or all files in one JSON or SARIF text at the end). kelm's
// console messages of a failure go to `err` in UTF-8. When a source has no errors, the
// error report of an earlier run is removed and `out` says so: the regular file that had
// the report's name when the source's check began, when its run has left it as it was (a
// report that another run writes meanwhile stays), when it is not the source or an output
// the run wrote, and, in a shared directory, when it is the user's own (`err` says so of
// another user's, and the check fails as when the report cannot be removed). The status
// is the worst of the files'. The texts are in `language`.
int check(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
          const std::function<ListingDate()>& now, Language language = Language::english);

// The whole of kelm-check, as main() runs it: readies the process, checks the command
// line's source and writes what it says to standard error and standard output. Gives
// check()'s status, or 1 when either cannot be written, or after the out-of-memory
// message when memory runs out anywhere.
int runCheckProgram(int argc, char** argv);

}  // namespace kelm
