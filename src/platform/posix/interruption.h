#pragma once

#include "platform/interrupts_held.h"

namespace kelm {

// What a signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGALRM, SIGXCPU, the real-time signals, a fault's SIGSEGV, ...) does once
// installed: it removes the temporary file of the output being written, if there is one,
// and then ends the process as that signal does by default. One output is written at a
// time, so there is at most one such file. A signal that is ignored or handled otherwise
// when they are installed (ignored from the start, or caught by a sanitizer) is left so.
// SIGKILL and SIGSTOP cannot be caught.
void installInterruptHandlers();

// A temporary file: its name in the directory open as `directory`.
struct TemporaryFile {
  int directory = -1;
  const char* name = nullptr;
};

// Names the temporary file that an ending signal removes, or none (nullptr). The record
// must stay valid until it is replaced. Call it only while interrupts are held.
void removeOnInterrupt(const TemporaryFile* temporary);

// Removes the temporary file named by removeOnInterrupt() now, if there is one: for a
// process that ends at once, without running its destructors. Safe in a signal handler.
void removeTemporaryFile();

}  // namespace kelm
