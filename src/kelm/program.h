#pragma once

#include <string_view>

#include "check/check_texts.h"

namespace kelm {

// kelm-check's console message for a lack of memory: kelm's, in UTF-8 with its meaning in
// the language. Made without allocating memory, which may have run out from the start; it
// stays valid for the whole run.
std::string_view checkOutOfMemoryMessage(check_texts::Language language);

// The whole program, as main() runs it: readies the process, runs the assembler on the
// command line and writes what it says to the console. Gives the exit status: run()'s, or
// 1 when the console cannot be written, or after the out-of-memory message when memory
// runs out anywhere, also before or after the run.
int runProgram(int argc, char** argv);

}  // namespace kelm
