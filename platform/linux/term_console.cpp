#include "platform/linux/term_console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/linux/terminal_return.h"

namespace platform {

void TerminalSink::Write(std::string_view bytes) {
  TerminalWriteGuard guard;
  if (TerminalTaken())
    WriteAll(TerminalOutFd(), bytes.data(), bytes.size(), &guard.Before());
}

void TerminalSize(int fd, int* cols, int* rows) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 &&
      ws.ws_row > 0) {
    *cols = ws.ws_col;
    *rows = ws.ws_row;
  } else {
    *cols = 80;
    *rows = 25;
  }
}

void TermConsole::PushCells(int offset, int count, const Cell* cells) {
  Resume();
  VtConsole::PushCells(offset, count, cells);
}

void TermConsole::ScrollUp(int rows) {
  Resume();
  VtConsole::ScrollUp(rows);
}

void TermConsole::SetCursorPos(int col, int row) {
  TerminalWriteGuard guard;
  Resume();
  VtConsole::SetCursorPos(col, row);
  KeepReturnBytes();
}

void TermConsole::SetCursorShape(uint16_t code) {
  Resume();
  VtConsole::SetCursorShape(code);
}

void TermConsole::WriteAside(std::string_view utf8) {
  TerminalWriteGuard guard;
  Resume();
  VtConsole::WriteAside(utf8);
  KeepReturnBytes();
}

void TermConsole::SetLinesUnderWindows(const Cell* cells, int cols, int rows,
                                       int cursor_col, int cursor_row) {
  TerminalWriteGuard guard;
  Resume();
  VtConsole::SetLinesUnderWindows(cells, cols, rows, cursor_col, cursor_row);
  KeepReturnBytes();
}

void TermConsole::Resume() {
  if (TakeResized()) {
    int cols, rows;
    TerminalSize(TerminalOutFd(), &cols, &rows);
    TakeResumed();
    writer().Resize(cols, rows);
    KeepReturnBytes();
  }
  if (TakeResumed()) writer().Resumed();
}

void TermConsole::TakeOver(int out_fd) {
  TerminalWriteGuard guard;
  TakeTerminal(out_fd, tty_fd_);
  int col = 0, row = Rows() - 1;
  AskCursor(&col, &row);
  StartLines(col, row);
  KeepReturnBytes();
}

// The terminal is asked where its cursor stands. Keys typed meanwhile are
// kept.
bool TermConsole::AskCursor(int* col_out, int* row_out) {
  constexpr int kAnswerWaitMs = 250;
  const char ask[] = "\x1b[6n";
  if (!WriteAll(TerminalOutFd(), ask, sizeof ask - 1)) return false;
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
        *col_out = col - 1;
        *row_out = row - 1;
        return true;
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
  return false;
}

void TermConsole::KeepReturnBytes() {
  platform::KeepReturnBytes(RestoreBytes());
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

}  // namespace platform
