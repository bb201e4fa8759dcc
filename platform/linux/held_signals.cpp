/*
 * Builds one list of signals on first use and derives two masks from it; a hold blocks the wider
 * mask on top of the one in force, and its release puts the saved mask back.
 */
#include "platform/linux/held_signals.h"

#include <vector>

#include "platform/host.h"

namespace platform {

namespace {

struct Held {
  std::vector<int> over_writes;  // all but the background stops
  sigset_t all;
  sigset_t writes;
};

const Held& TheHeld() {
  static const Held held = [] {
    Held h;
    h.over_writes = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGTSTP,
                     SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,
                     SIGPIPE, SIGXCPU, SIGXFSZ,   SIGPOLL, SIGPWR,
                     SIGSTKFLT};
    // SIGRTMIN and SIGRTMAX leave out those the C library keeps for itself.
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
      h.over_writes.push_back(sig);
    sigemptyset(&h.writes);
    for (int sig : h.over_writes) sigaddset(&h.writes, sig);
    // Copied once writes is full, so the two masks differ only in the two signals added next.
    h.all = h.writes;
    sigaddset(&h.all, SIGTTIN);
    sigaddset(&h.all, SIGTTOU);
    return h;
  }();
  return held;
}

// Where HostHoldInterrupts keeps the mask from before its hold.
sigset_t g_mask_before_hold;

}  // namespace

const sigset_t& HeldSignals() { return TheHeld().all; }

const sigset_t& SignalsHeldOverTerminalWrites() { return TheHeld().writes; }

std::span<const int> SignalsOverTerminalWrites() {
  return TheHeld().over_writes;
}

bool StopsProcess(int sig) {
  return sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU;
}

void BlockSignals(const sigset_t& set, sigset_t* before) {
  sigprocmask(SIG_BLOCK, &set, before);
}

void HostHoldInterrupts(bool hold) {
  // A second hold before the release would save the already held mask over the first, and the
  // release would then leave these signals blocked.
  if (hold)
    BlockSignals(HeldSignals(), &g_mask_before_hold);
  else
    sigprocmask(SIG_SETMASK, &g_mask_before_hold, nullptr);
}

}  // namespace platform
