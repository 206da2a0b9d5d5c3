/*
 * Passes the command line on and returns the server's exit status.
 */
#include "lsp/program.h"

int main(int argc, char** argv) {
  return kelm::lsp::runLspProgram(argc, argv);
}
