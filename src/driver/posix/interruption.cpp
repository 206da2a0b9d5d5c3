#include "driver/posix/interruption.h"

#include <unistd.h>

#include <atomic>

namespace kelm {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The one record a signal handler may read: written only while the signals are held.
std::atomic<const char*> temporaryFile{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterrupts) {
    sigaddset(&set, signal);
  }
  return set;
}

void onInterrupt(int signal) {
  if (const char* name = temporaryFile.load()) {
    ::unlink(name);
  }
  // The handler has been reset to the default: the signal, held until this handler
  // returns, then ends the process.
  ::raise(signal);
}

}  // namespace

void installInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_mask = interrupts();
  action.sa_flags = SA_RESETHAND;
  for (const int signal : kInterrupts) {
    struct sigaction previous {};
    // A signal ignored from the start (a background job's interrupt, nohup's hang-up)
    // stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      ::sigaction(signal, &action, nullptr);
    }
  }
}

void removeOnInterrupt(const char* temporaryName) {
  temporaryFile.store(temporaryName);
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t held = interrupts();
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeld::~InterruptsHeld() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kelm
