#pragma once

#include <csignal>

namespace kelm {

// What an interrupting signal (SIGINT, SIGTERM, SIGHUP) does once installed: it removes
// the temporary file of the output being written, if there is one, and then ends the
// process as that signal does by default. One output is written at a time, so there is
// at most one such file.
void installInterruptHandlers();

// Names the temporary file that an interrupting signal removes, or none (nullptr). The
// name must stay valid until it is replaced. Call it only while interrupts are held.
void removeOnInterrupt(const char* temporaryName);

// Holds the interrupting signals back for its lifetime, so that a file and its record come
// into being, or go, together; a signal that arrives meanwhile takes effect afterwards.
class InterruptsHeld {
 public:
  InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld();

 private:
  sigset_t previous_;
};

}  // namespace kelm
