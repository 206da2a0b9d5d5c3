/*
 * Passes the command line to kelm::runFmtProgram() and returns its result as the exit status.
 */
#include "fmt/fmt.h"

int main(int argc, char** argv) {
  return kelm::runFmtProgram(argc, argv);
}
