#include "platform/linux/terminal_return.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/linux/held_signals.h"

namespace platform {

namespace {

// What the signal handlers need, in storage they may touch.
struct TerminalReturn {
  volatile sig_atomic_t taken = 0;  // the terminal is ours
  int out_fd = STDOUT_FILENO;
  int tty_fd = -1;  // whose modes to put back; -1 when they were not read
  termios saved{};
  termios raw{};
  char bytes[96] = {};
  size_t len = 0;
};
TerminalReturn g_return;
volatile sig_atomic_t g_resumed = 0;  // continued after a stop: repaint
volatile sig_atomic_t g_resized = 0;  // the terminal's size changed

// Async-signal-safe: the terminal's settings back, then its modes.
void ReturnTerminal() {
  if (!g_return.taken) return;
  WriteAll(g_return.out_fd, g_return.bytes, g_return.len);
  if (g_return.tty_fd >= 0)
    tcsetattr(g_return.tty_fd, TCSANOW, &g_return.saved);
  g_return.taken = 0;
}

void TakeModes() {
  if (g_return.tty_fd >= 0)
    tcsetattr(g_return.tty_fd, TCSANOW, &g_return.raw);
  g_return.taken = 1;
}

// Installs a handler unless the signal was ignored when the program started
// (as under nohup), which is kept.
void Catch(int sig, void (*handler)(int), int flags) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_mask = SignalsHeldOverTerminalWrites();
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void OnEndSignal(int sig) {
  ReturnTerminal();
  // The handler was reset to the default on entry; the signal is delivered
  // again when the handler returns and ends the process as it would have.
  raise(sig);
}

void OnStop(int sig) {
  const int saved_errno = errno;
  const bool ours = g_return.taken;
  ReturnTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stops here until continued
  Catch(sig, OnStop, 0);
  if (ours) {
    TakeModes();
    g_resumed = 1;
  }
  errno = saved_errno;
}

void OnResize(int) { g_resized = 1; }

}  // namespace

bool WriteAll(int fd, const char* p, size_t n, const sigset_t* let_through) {
  while (n > 0) {
    const ssize_t done = write(fd, p, n);
    if (done > 0) {
      p += done;
      n -= static_cast<size_t>(done);
    } else if (done < 0 && errno == EINTR) {
      continue;
    } else if (done < 0 && errno == EAGAIN) {
      pollfd pfd{fd, POLLOUT, 0};
      if (let_through == nullptr) {
        poll(&pfd, 1, 100);
        continue;
      }
      ppoll(&pfd, 1, nullptr, let_through);
      // A handler gave the terminal back meanwhile and its signal waits for
      // the end of the write: the rest would land after the handler's bytes.
      if (!g_return.taken) return false;
    } else {
      return false;
    }
  }
  return true;
}

TerminalWriteGuard::TerminalWriteGuard() {
  BlockSignals(SignalsHeldOverTerminalWrites(), &old_);
}

TerminalWriteGuard::~TerminalWriteGuard() {
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}

int TerminalOutFd() { return g_return.out_fd; }

bool TerminalTaken() { return g_return.taken != 0; }

void PrepareTerminal(int out_fd, int tty_fd) {
  TerminalWriteGuard guard;
  if (out_fd >= 0) g_return.out_fd = out_fd;
  g_return.tty_fd = -1;
  if (tty_fd >= 0 && tcgetattr(tty_fd, &g_return.saved) == 0) {
    termios raw = g_return.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    // A line feed of the lines starts a line of its own.
    raw.c_oflag |= static_cast<tcflag_t>(OPOST | ONLCR);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    g_return.raw = raw;
    g_return.tty_fd = tty_fd;
  }
  std::atexit(ReturnTerminalAtExit);
  SetConsoleReturn(ReturnTerminalAtExit);
  for (int sig : SignalsOverTerminalWrites()) {
    if (StopsProcess(sig))
      Catch(sig, OnStop, 0);
    else
      Catch(sig, OnEndSignal, SA_RESETHAND);
  }
  Catch(SIGWINCH, OnResize, SA_RESTART);
}

void TakeTerminalModes() {
  TerminalWriteGuard guard;
  TakeModes();
}

void TakeTerminal(int out_fd, int tty_fd) {
  PrepareTerminal(out_fd, tty_fd);
  TakeTerminalModes();
}

void KeepReturnBytes(std::string_view bytes) {
  TerminalWriteGuard guard;
  const size_t len = std::min(bytes.size(), sizeof g_return.bytes);
  std::memcpy(g_return.bytes, bytes.data(), len);
  g_return.len = len;
}

void ReturnTerminalAtExit() {
  TerminalWriteGuard guard;
  ReturnTerminal();
}

bool TakeResumed() {
  if (!g_resumed) return false;
  g_resumed = 0;
  return true;
}

bool TakeResized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

}  // namespace platform
