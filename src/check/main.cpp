/*
 * Passes the command line on; runCheckProgram's result becomes the process's exit status.
 */
#include "check/check.h"

int main(int argc, char** argv) {
  return kelm::runCheckProgram(argc, argv);
}
