#include "platform/linux/text_term_console.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/linux/terminal_return.h"

namespace platform {

TextTermConsole::TextTermConsole(ByteSink* out, ByteSink* report,
                                 bool report_shares_out, int tty_fd,
                                 LinesSeen lines_seen)
    : PlainConsole(out, report, report_shares_out),
      tty_fd_(tty_fd),
      terminal_(tty_fd) {
  SetTerminal(&terminal_, lines_seen);
}

bool TextTermConsole::AskAsText(std::string_view prompt, KeyEntry* key) {
  if (!prepared_) {
    PrepareTerminal(tty_fd_, tty_fd_);
    prepared_ = true;
  }
  TakeTerminalModes();
  // What was typed before the question answers nothing: the terminal's
  // queue (a line not yet ended among it) and the decoder's go. The next
  // key of a question asked already keeps what came after its last one.
  bool open = true;
  if (!prompt.empty()) {
    tcflush(tty_fd_, TCIFLUSH);
    open = ReadInput();
    keys_.Discard(NowMs());
  }
  // Ended while it waits, the run leaves the shell a line of its own.
  KeepReturnBytes("\r\n");
  WriteAside(prompt);
  open = open && WaitForKey(key);
  KeepReturnBytes("");
  ReturnTerminalAtExit();
  return open;
}

bool TextTermConsole::ReadInput() {
  char buf[256];
  int empty_reads = 0;
  for (;;) {
    const ssize_t got = read(tty_fd_, buf, sizeof buf);
    if (got > 0) {
      keys_.Feed(std::string_view(buf, static_cast<size_t>(got)), NowMs());
      empty_reads = 0;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == EAGAIN;  // EIO after a hang-up
    // In raw modes a read without input gives 0 as the end of the input
    // does; a poll tells the two apart (input that came just after the
    // read is read once more).
    pollfd pfd{tty_fd_, POLLIN, 0};
    const int ready = poll(&pfd, 1, 0);
    if (ready <= 0) return true;
    if ((pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
    if (++empty_reads >= 2) return false;
  }
}

bool TextTermConsole::WaitForKey(KeyEntry* key) {
  for (;;) {
    if (keys_.PollKey(NowMs(), key)) return true;
    // A lone Esc is known once the rest of a longer key has not come
    // within its wait: the poll wakes that often.
    pollfd pfd{tty_fd_, POLLIN, 0};
    const int ready = poll(&pfd, 1, VtKeyDecoder::kEscWaitMs);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (pfd.revents & POLLIN) == 0) return false;  // hung up
    if (ready > 0 && !ReadInput()) return false;
  }
}

}  // namespace platform
