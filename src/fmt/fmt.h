#pragma once

#include <span>
#include <string>
#include <string_view>

#include "diagnostics/bilingual_text.h"

namespace kelm {

// Exit statuses of kelm-fmt.
inline constexpr int kFmtDone = 0;    // every source read, and written or laid out already
inline constexpr int kFmtFailed = 1;  // a source not read or not replaced, or not laid out
inline constexpr int kFmtWrongCommandLine = 2;  // the usage text was printed

// What a run of kelm-fmt gives: its status and what goes to standard output and error.
struct FmtOutcome {
  int status = kFmtDone;
  std::string output;         // the sources' layouts, their bytes; or, with --check, names
  bool outputIsText = false;  // the output is text for a person (the names), in UTF-8
  std::string errors;         // UTF-8 text
};

// One run of kelm-fmt on the command line's arguments (the program's name left out). Without
// an option each source's layout goes to the output as its bytes, one source after another;
// with -i each source whose layout differs is replaced by it, through the platform's output
// file (whole or not at all, the file's permissions kept, under the rules of a shared
// directory); with --check nothing is written but the name of each source that is not laid
// out. What fails is told in the errors, in `language`; the status is the worst of the
// files'.
FmtOutcome formatFiles(std::span<const std::string_view> arguments,
                       Language language = Language::english);

// The whole of kelm-fmt, as main() runs it: readies the process, runs formatFiles() and
// writes its texts. Gives its status, or 1 when they cannot be written or memory runs out.
int runFmtProgram(int argc, char** argv);

}  // namespace kelm
