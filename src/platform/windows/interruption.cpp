#include "platform/windows/interruption.h"

namespace kelm {

namespace {

// Held by an output while it takes its name, and by an interruption before it ends the
// process.
SRWLOCK naming = SRWLOCK_INIT;

BOOL WINAPI onInterrupt(DWORD /*event*/) {
  // Every console event ends the process by default; it ends with a failure instead.
  ::AcquireSRWLockExclusive(&naming);
  ::ExitProcess(kInterruptedStatus);
}

}  // namespace

void installInterruptHandler() {
  ::SetConsoleCtrlHandler(onInterrupt, TRUE);
}

InterruptsHeld::InterruptsHeld() {
  ::AcquireSRWLockExclusive(&naming);
}

InterruptsHeld::~InterruptsHeld() {
  ::ReleaseSRWLockExclusive(&naming);
}

}  // namespace kelm
