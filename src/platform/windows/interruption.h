#pragma once

#include <windows.h>

#include "platform/interrupts_held.h"

namespace kelm {

// The exit status of a kelm.exe that Ctrl-C, Ctrl-Break, closing the console, a logoff or
// a shutdown ends: Windows' own for a process ended by Ctrl-C, a failure.
inline constexpr UINT kInterruptedStatus = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// What the console's interruptions do once installed: they end the process with
// kInterruptedStatus, but not while an output takes its name (see InterruptsHeld). The
// temporary file of the output being written goes as the process ends (it is marked to
// be deleted when closed).
void installInterruptHandler();

}  // namespace kelm
