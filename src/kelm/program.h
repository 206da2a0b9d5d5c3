#pragma once

namespace kelm {

// The whole program, as main() runs it: readies the process, runs the assembler on the
// command line and writes what it says to the console. Gives the exit status: run()'s, or
// 1 when the console cannot be written, or after the out-of-memory message when memory
// runs out anywhere, also before or after the run.
int runProgram(int argc, char** argv);

}  // namespace kelm
