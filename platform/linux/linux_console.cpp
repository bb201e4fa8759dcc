// The console of a Linux host: the terminal when standard output is one and
// the controlling terminal can be read, else the plain stand-in that passes
// console text to standard output.
//
// The terminal is taken over once and handed back on every way out: at exit
// (return from main, exit, platform::Exit and platform::Fatal all end in
// exit), and on the signals that end a process, whose handlers write bytes
// prepared beforehand, put the saved terminal modes back and raise the
// signal again with its default action. Those signals are blocked while a
// change is written, so that no escape sequence is cut in half, except while
// the terminal takes no more output: a write waits for room with them let
// through. Held off there, a Ctrl+C could wait for good, as the terminal
// throws away its pending output on Ctrl+C and may then leave the writer
// asleep; cut off there, the sequence is ended by the escape the handler's
// bytes begin with. A stop
// (Ctrl+Z) hands the terminal back too; on continuing the program takes it
// again and shows the whole screen anew.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/host.h"
#include "platform/plain_console.h"
#include "platform/vt/vt_console.h"

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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
// While windows are open: the bytes that show the console lines under them
// and hand the terminal back (used instead of g_return.bytes then).
char g_lines[1 << 18];
size_t g_lines_len = 0;
volatile sig_atomic_t g_resumed = 0;  // continued after a stop: repaint
volatile sig_atomic_t g_resized = 0;  // the terminal's size changed

// False when the bytes could not all be written. A non-blocking fd that
// takes no more waits for room; with let_through, with those signals
// deliverable meanwhile, and a terminal given back then takes no more.
bool WriteAll(int fd, const char* p, size_t n,
              const sigset_t* let_through = nullptr) {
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

// Async-signal-safe: attributes, cursor and mouse reporting back, then the
// terminal's modes.
void ReturnTerminal() {
  if (!g_return.taken) return;
  if (g_lines_len > 0)
    WriteAll(g_return.out_fd, g_lines, g_lines_len);
  else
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

sigset_t GuardedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  return set;
}

// Holds the signals that touch the terminal off for its lifetime.
class SignalGuard {
 public:
  SignalGuard() {
    const sigset_t set = GuardedSignals();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalGuard() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  // The signal mask from before.
  const sigset_t& Before() const { return old_; }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  sigset_t old_;
};

// Installs a handler unless the signal was ignored when the program started
// (as under nohup), which is kept.
void Catch(int sig, void (*handler)(int), int flags) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_mask = GuardedSignals();
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void OnEndSignal(int sig) {
  ReturnTerminal();
  // The handler was reset to the default on entry; the signal is delivered
  // again when the handler returns and ends the process as it would have.
  raise(sig);
}

void OnStop(int) {
  const int saved_errno = errno;
  const bool ours = g_return.taken;
  ReturnTerminal();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stops here until continued
  Catch(SIGTSTP, OnStop, 0);
  if (ours) {
    TakeModes();
    g_resumed = 1;
  }
  errno = saved_errno;
}

void OnResize(int) { g_resized = 1; }

void ReturnTerminalAtExit() {
  SignalGuard guard;
  ReturnTerminal();
}

// A standard stream. A write that fails is remembered, and the next ones
// are still tried: each line that can be written is.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override {
    if (!WriteAll(fd_, bytes.data(), bytes.size())) failed_ = true;
  }
  bool Failed() const override { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

// Writes while the terminal is ours, each write whole.
class TerminalSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override {
    SignalGuard guard;
    if (g_return.taken)
      WriteAll(g_return.out_fd, bytes.data(), bytes.size(), &guard.Before());
  }
};

void TerminalSize(int* cols, int* rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 &&
      ws.ws_row > 0) {
    *cols = ws.ws_col;
    *rows = ws.ws_row;
  } else {
    *cols = 80;
    *rows = 25;
  }
}

class TermConsole : public VtConsole {
 public:
  TermConsole(int cols, int rows, int tty_fd)
      : VtConsole(cols, rows, &sink_), tty_fd_(tty_fd) {}

  void TakeOver();

  void PushCells(int offset, int count, const Cell* cells) override {
    Resume();
    VtConsole::PushCells(offset, count, cells);
  }
  void ScrollUp(int rows) override {
    Resume();
    VtConsole::ScrollUp(rows);
  }
  void SetCursorPos(int col, int row) override {
    SignalGuard guard;
    Resume();
    VtConsole::SetCursorPos(col, row);
    KeepReturnBytes();
  }
  void SetCursorShape(uint16_t code) override {
    Resume();
    VtConsole::SetCursorShape(code);
  }
  void SetLinesUnderWindows(const Cell* cells, int cols, int rows,
                            int cursor_col, int cursor_row) override {
    const std::string bytes =
        cells != nullptr
            ? writer().LinesBytes(cells, cols, rows, cursor_col, cursor_row)
            : std::string();
    SignalGuard guard;
    g_lines_len = bytes.size() <= sizeof g_lines ? bytes.size() : 0;
    std::memcpy(g_lines, bytes.data(), g_lines_len);
  }

 protected:
  void ReadInput() override;

 private:
  // After a stop: the terminal shows what the shell left; show ours again.
  // A new size: the screen again from the top-left, clipped to it.
  void Resume() {
    if (g_resized) {
      g_resized = 0;
      int cols, rows;
      TerminalSize(&cols, &rows);
      g_resumed = 0;
      writer().Resize(cols, rows);
      KeepReturnBytes();
    }
    if (!g_resumed) return;
    g_resumed = 0;
    writer().Repaint();
  }
  void HangUp();
  int UsedRows();
  // Keeps the bytes the handlers write up to date (the cursor moved).
  void KeepReturnBytes();

  TerminalSink sink_;
  int tty_fd_;
};

void TermConsole::TakeOver() {
  SignalGuard guard;
  // Our own non-blocking descriptor of the terminal on standard output,
  // which leaves the shell's blocking one as it is.
  const char* out_name = ttyname(STDOUT_FILENO);
  const int out_fd =
      out_name != nullptr
          ? open(out_name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)
          : -1;
  if (out_fd >= 0) g_return.out_fd = out_fd;
  g_return.tty_fd = -1;
  if (tcgetattr(tty_fd_, &g_return.saved) == 0) {
    termios raw = g_return.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    g_return.raw = raw;
    g_return.tty_fd = tty_fd_;
  }
  TakeModes();
  Start(UsedRows());
  KeepReturnBytes();
  std::atexit(ReturnTerminalAtExit);
  SetConsoleReturn(ReturnTerminalAtExit);
  for (int sig : kEndSignals) Catch(sig, OnEndSignal, SA_RESETHAND);
  Catch(SIGTSTP, OnStop, 0);
  Catch(SIGWINCH, OnResize, SA_RESTART);
}

// The rows from the top that hold the user's output: the terminal is asked
// where its cursor stands (a row with the cursor past its start counts).
// A terminal that does not answer within a short wait counts as full (-1).
// Keys typed meanwhile are kept.
int TermConsole::UsedRows() {
  constexpr int kAnswerWaitMs = 250;
  const char ask[] = "\x1b[6n";
  if (!WriteAll(g_return.out_fd, ask, sizeof ask - 1)) return -1;
  std::string got;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    const size_t at = got.find("\x1b[");
    if (at != std::string::npos) {
      int row = 0, col = 0, used = 0;
      if (std::sscanf(got.c_str() + at, "\x1b[%d;%dR%n", &row, &col, &used) ==
              2 &&
          used > 0) {
        got.erase(at, static_cast<size_t>(used));
        if (!got.empty()) FeedInput(got);
        return col > 1 ? row : row - 1;
      }
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - start.tv_sec) * 1000 +
                        (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= kAnswerWaitMs) break;
    pollfd pfd{tty_fd_, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(kAnswerWaitMs - waited)) <= 0) continue;
    char buf[64];
    const ssize_t n = read(tty_fd_, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
  }
  if (!got.empty()) FeedInput(got);
  return -1;
}

void TermConsole::KeepReturnBytes() {
  const std::string bytes = RestoreBytes();
  const size_t len = std::min(bytes.size(), sizeof g_return.bytes);
  std::memcpy(g_return.bytes, bytes.data(), len);
  g_return.len = len;
}

void TermConsole::ReadInput() {
  Resume();
  char buf[256];
  int empty_reads = 0;
  for (;;) {
    const ssize_t got = read(tty_fd_, buf, sizeof buf);
    if (got > 0) {
      FeedInput(std::string_view(buf, static_cast<size_t>(got)));
      empty_reads = 0;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EIO) HangUp();
    if (got == 0) {
      // Without input a read gives 0 as at the end of the input; a poll
      // tells the two apart (input that came just after the read is read
      // once more).
      pollfd pfd{tty_fd_, POLLIN, 0};
      const int ready = poll(&pfd, 1, 0);
      if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        HangUp();
      } else if (ready > 0 && (pfd.revents & POLLIN) != 0) {
        if (++empty_reads < 2) continue;
        HangUp();
      }
    }
    return;
  }
}

// The terminal went away (the end of its input, or EIO, as after a hang-up
// that a wrapper kept from the program): the run ends as a hang-up ends it.
// Where a hang-up was ignored from the start, the run ends with its status
// all the same: nobody can answer a dialog any more.
void TermConsole::HangUp() {
  struct sigaction now {};
  sigaction(SIGHUP, nullptr, &now);
  if (now.sa_handler != SIG_IGN) {
    raise(SIGHUP);  // held back while a removal cuts the file
    return;
  }
  ReturnTerminalAtExit();
  _exit(128 + SIGHUP);
}


bool ReadWholeFile(const std::string& name, std::string* out) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  out->clear();
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got > 0 && out->size() < (1u << 16)) {
      out->append(buf, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  close(fd);
  return true;
}

// The string capability cursor_address (cup) of a compiled terminfo entry:
// present or not. An entry that cannot be read as one counts as present.
bool EntryHasCup(const std::string& e) {
  constexpr int kCup = 10;  // index of cursor_address among the strings
  auto u16 = [&](size_t at) {
    return static_cast<int>(static_cast<unsigned char>(e[at]) |
                            static_cast<unsigned char>(e[at + 1]) << 8);
  };
  if (e.size() < 12) return true;
  const int magic = u16(0);
  if (magic != 0432 && magic != 01036) return true;
  const size_t names = u16(2), bools = u16(4), nums = u16(6), strs = u16(8);
  size_t at = 12 + names + bools;
  at += at % 2;
  at += nums * (magic == 01036 ? 4 : 2);
  if (strs <= kCup) return false;
  at += 2 * kCup;
  if (at + 2 > e.size()) return true;
  const int offset = u16(at);
  return offset != 0xFFFF && offset != 0xFFFE;
}

// Whether the terminal named by TERM can put the cursor at a cell: false for
// "dumb", for an empty or unset TERM and for a terminfo entry without
// cursor addressing (cup); an entry that cannot be found is taken for a
// terminal that can (terminals of today all can).
bool CanAddressCursor(const char* term) {
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0)
    return false;
  if (std::strchr(term, '/') != nullptr) return true;
  std::vector<std::string> dirs;
  if (const char* t = getenv("TERMINFO"); t != nullptr && *t != '\0')
    dirs.emplace_back(t);
  if (const char* home = getenv("HOME"); home != nullptr && *home != '\0')
    dirs.push_back(std::string(home) + "/.terminfo");
  if (const char* list = getenv("TERMINFO_DIRS"); list != nullptr) {
    std::string all = list;
    size_t from = 0;
    for (;;) {
      const size_t colon = all.find(':', from);
      const std::string dir = all.substr(from, colon - from);
      dirs.push_back(dir.empty() ? "/usr/share/terminfo" : dir);
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  for (const char* d : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    dirs.emplace_back(d);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : dirs) {
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      std::string entry;
      if (ReadWholeFile(dir + "/" + sub + "/" + term, &entry))
        return EntryHasCup(entry);
    }
  }
  return true;
}


// The bytes of each cell character in the character set of the user's
// locale: UTF-8 as it is; another set through iconv, with the near ASCII
// form for a character the set lacks. False for UTF-8 (nothing to change).
bool LocaleGlyphs(std::array<std::string, 256>* glyphs) {
  std::string codeset;
  const char* was = setlocale(LC_CTYPE, nullptr);
  const std::string before = was != nullptr ? was : "C";
  if (setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
  setlocale(LC_CTYPE, before.c_str());
  std::string lower;
  for (char c : codeset)
    if (c != '-' && c != '_') lower.push_back(static_cast<char>(std::tolower(c)));
  if (lower == "utf8") return false;
  iconv_t cd = codeset.empty() ? reinterpret_cast<iconv_t>(-1)
                               : iconv_open(codeset.c_str(), "UTF-8");
  for (int ch = 0; ch < 256; ++ch) {
    const auto byte = static_cast<uint8_t>(ch);
    std::string& out = (*glyphs)[ch];
    out.assign(1, AsciiGlyph(byte));
    const std::string_view utf8 = GlyphUtf8(byte);
    if (cd == reinterpret_cast<iconv_t>(-1) ||
        (utf8.size() == 1 && utf8[0] >= 0x20 && utf8[0] < 0x7F))
      continue;
    char in_buf[8], out_buf[16];
    std::memcpy(in_buf, utf8.data(), std::min(utf8.size(), sizeof in_buf));
    char* in = in_buf;
    char* to = out_buf;
    size_t in_left = std::min(utf8.size(), sizeof in_buf);
    size_t out_left = sizeof out_buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &in_left, &to, &out_left) != static_cast<size_t>(-1) &&
        in_left == 0 &&
        iconv(cd, nullptr, nullptr, &to, &out_left) != static_cast<size_t>(-1))
      out.assign(out_buf, static_cast<size_t>(to - out_buf));
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return true;
}

// Whether two descriptors write to the same file, pipe or terminal.
bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

Console& MakeHostConsole() {
  // The consoles are never destroyed: code that runs while static objects
  // are destroyed, and the exit handler, may still use them.
  //
  // Keys are read from the controlling terminal, so that they come with
  // standard input redirected. Without one nobody could ever answer a
  // dialog on the screen: then the screen is not a display either.
  //
  // A terminal that cannot put the cursor at a cell gets the plain lines
  // too.
  const int tty =
      isatty(STDOUT_FILENO) && CanAddressCursor(getenv("TERM"))
          ? open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)
          : -1;
  if (tty < 0) {
    // A reader that went away (the end of a pipe closed) must not end the
    // run between two removals: the write fails, the run goes on, and the
    // failure is told at the end.
    signal(SIGPIPE, SIG_IGN);
    return *new PlainConsole(new FdSink(STDOUT_FILENO),
                             new FdSink(STDERR_FILENO),
                             SameFile(STDOUT_FILENO, STDERR_FILENO));
  }
  int cols, rows;
  TerminalSize(&cols, &rows);
  auto* term = new TermConsole(cols, rows, tty);
  std::array<std::string, 256> glyphs;
  if (LocaleGlyphs(&glyphs)) term->SetGlyphs(glyphs);
  term->TakeOver();
  return *term;
}

}  // namespace

Console& HostConsole() {
  static Console& console = MakeHostConsole();
  return console;
}

}  // namespace platform
