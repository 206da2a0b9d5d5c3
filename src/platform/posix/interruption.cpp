#include "platform/posix/interruption.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace kelm {

namespace {

// The signals whose default action ends the process, but for the real-time ones (see
// endingSignals()) and those that cannot be caught.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// The one record a signal handler may read: written only while the signals are held.
std::atomic<const TemporaryFile*> temporaryFile{nullptr};
static_assert(std::atomic<const TemporaryFile*>::is_always_lock_free);

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) {
    sigaddset(&set, signal);
  }
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    sigaddset(&set, signal);
  }
#endif
  return set;
}

void onInterrupt(int signal) {
  removeTemporaryFile();
  // The handler has been reset to the default: the signal, held until this handler
  // returns, then ends the process. A fault (SIGSEGV, ...) comes again at once.
  ::raise(signal);
}

}  // namespace

void installInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_mask = endingSignals();
  action.sa_flags = SA_RESETHAND;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&action.sa_mask, signal) != 1) {
      continue;
    }
    struct sigaction previous {};
    // A signal ignored from the start (a background job's interrupt, nohup's hang-up) stays
    // ignored; one that is caught already (by a sanitizer) stays caught.
    if (::sigaction(signal, nullptr, &previous) == 0 && (previous.sa_flags & SA_SIGINFO) == 0 &&
        previous.sa_handler == SIG_DFL) {
      ::sigaction(signal, &action, nullptr);
    }
  }
}

void removeOnInterrupt(const TemporaryFile* temporary) {
  temporaryFile.store(temporary);
}

void removeTemporaryFile() {
  if (const TemporaryFile* temporary = temporaryFile.load()) {
    ::unlinkat(temporary->directory, temporary->name, 0);
  }
}

#ifdef NSIG
static_assert(NSIG <= 128, "every signal has its place in a hold's record");
#endif

InterruptsHeld::InterruptsHeld() {
  const sigset_t held = endingSignals();
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &held, &previous);
  for (int signal = 1; signal < static_cast<int>(blocked_.size()); ++signal) {
    if (sigismember(&held, signal) == 1 && sigismember(&previous, signal) == 0) {
      blocked_.set(static_cast<std::size_t>(signal));
    }
  }
}

InterruptsHeld::~InterruptsHeld() {
  sigset_t unblocked;
  sigemptyset(&unblocked);
  for (int signal = 1; signal < static_cast<int>(blocked_.size()); ++signal) {
    if (blocked_.test(static_cast<std::size_t>(signal))) {
      sigaddset(&unblocked, signal);
    }
  }
  ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
}

}  // namespace kelm
