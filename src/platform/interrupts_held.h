#pragma once

#include <bitset>

namespace kelm {

// Holds back, for its lifetime, the interruptions that would end the process (the ending
// signals on POSIX; Ctrl-C, Ctrl-Break, closing the console, a logoff or a shutdown on
// Windows), so that what is done meanwhile is done whole: an output takes its name, a
// temporary file and its record come into being or go together. An interruption that comes
// meanwhile takes effect afterwards. The platform layer makes and ends it.
class InterruptsHeld {
 public:
  InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld();

 private:
  // On POSIX: the signals, by number, that this hold blocked, being unblocked before; its end
  // unblocks them again. Windows holds a lock instead and keeps nothing here.
  std::bitset<128> blocked_;
};

}  // namespace kelm
