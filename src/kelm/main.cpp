/*
 * Passes the command line to kelm::runProgram() and returns its result as the exit status.
 */
#include "kelm/program.h"

int main(int argc, char** argv) {
  return kelm::runProgram(argc, argv);
}
