// The one set of held signals: what an interrupt hold holds, what a write
// to the terminal holds.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "platform/linux/held_signals.h"
#include "platform/platform.h"

namespace platform {
namespace {

volatile sig_atomic_t g_delivered = 0;
void Count(int) { g_delivered = g_delivered + 1; }

// Each signal that would end or stop the process waits while a hold lives
// and comes when it goes; signals of faults and those that end nothing are
// not held.
TEST(HeldSignalsTest, AHoldKeepsEveryEndingAndStoppingSignalUntilItGoes) {
  std::vector<int> held = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGTSTP,
                           SIGTTIN, SIGTTOU, SIGUSR1, SIGUSR2, SIGALRM,
                           SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU, SIGXFSZ,
                           SIGPOLL, SIGPWR, SIGRTMIN, SIGRTMAX};
  for (int sig : held) {
    SCOPED_TRACE(std::string(strsignal(sig)));
    struct sigaction count {}, old {};
    count.sa_handler = Count;
    ASSERT_EQ(sigaction(sig, &count, &old), 0);
    g_delivered = 0;
    {
      const InterruptHold hold;
      raise(sig);
      EXPECT_EQ(g_delivered, 0);
    }
    EXPECT_EQ(g_delivered, 1);
    sigaction(sig, &old, nullptr);
  }
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGCHLD, SIGWINCH,
                  SIGCONT, SIGURG})
    EXPECT_FALSE(sigismember(&HeldSignals(), sig)) << strsignal(sig);
}

TEST(HeldSignalsTest, TerminalWritesHoldAllButTheBackgroundStops) {
  const sigset_t& writes = SignalsHeldOverTerminalWrites();
  for (int sig : SignalsOverTerminalWrites()) {
    EXPECT_TRUE(sigismember(&writes, sig)) << strsignal(sig);
    EXPECT_TRUE(sigismember(&HeldSignals(), sig)) << strsignal(sig);
  }
  EXPECT_FALSE(sigismember(&writes, SIGTTOU));
  EXPECT_FALSE(sigismember(&writes, SIGTTIN));
  EXPECT_TRUE(sigismember(&writes, SIGTSTP));
}

// The seam's state is one value: what a test changes comes back whole.
TEST(PlatformStateTest, SavedAndPutBackAsOneValue) {
  const PlatformState saved = CurrentPlatformState();
  {
    const InterruptHold hold;
    EXPECT_EQ(CurrentPlatformState().interrupt_holds, 1);
  }
  ResetPlatformState();
  EXPECT_EQ(CurrentPlatformState().console, nullptr);
  EXPECT_EQ(CurrentPlatformState().interrupt_holds, 0);
  CurrentPlatformState() = saved;
  EXPECT_EQ(CurrentPlatformState().clock, saved.clock);
}

}  // namespace
}  // namespace platform
