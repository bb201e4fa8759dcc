// The console of a Linux host: the terminal when the controlling terminal
// can be read (its lines on standard output when that is not the
// terminal), else the plain stand-in that passes console text to standard
// output.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/host.h"
#include "platform/linux/locale_glyphs.h"
#include "platform/linux/term_caps.h"
#include "platform/linux/term_console.h"
#include "platform/linux/terminal_return.h"
#include "platform/plain_console.h"

namespace platform {

namespace {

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

// Whether two descriptors write to the same file, pipe or terminal.
bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The controlling terminal, for keys and dialogs: read and written through
// a descriptor of the program's own, not blocking; -1 when there is none
// or it cannot put the cursor at a cell.
int OpenTerminal() {
  if (!CanAddressCursor(getenv("TERM"))) return -1;
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

Console& MakeHostConsole() {
  // The consoles are never destroyed: code that runs while static objects
  // are destroyed, and the exit handler, may still use them.
  //
  // Keys are read from the controlling terminal, so that they come with
  // standard input redirected, and a dialog is shown there too when
  // standard output is not the terminal; then the lines go to standard
  // output as plain lines. Without a terminal nobody could ever answer a
  // dialog: then the plain stand-in takes the lines. A terminal that cannot
  // put the cursor at a cell gets the plain lines too.
  const bool out_is_terminal = isatty(STDOUT_FILENO) != 0;
  const int tty = OpenTerminal();
  if (tty < 0 || !out_is_terminal) {
    // A reader that went away (the end of a pipe closed) must not end the
    // run between two removals: the write fails, the run goes on, and the
    // failure is told at the end.
    signal(SIGPIPE, SIG_IGN);
  }
  if (tty < 0) {
    return *new PlainConsole(new FdSink(STDOUT_FILENO),
                             new FdSink(STDERR_FILENO),
                             SameFile(STDOUT_FILENO, STDERR_FILENO));
  }
  int out_fd = tty;
  if (out_is_terminal) {
    // Our own non-blocking descriptor of the terminal on standard output,
    // which leaves the shell's blocking one as it is.
    const char* out_name = ttyname(STDOUT_FILENO);
    const int fd =
        out_name != nullptr
            ? open(out_name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)
            : -1;
    if (fd >= 0) out_fd = fd;
  }
  int cols, rows;
  TerminalSize(out_fd, &cols, &rows);
  auto* term = new TermConsole(
      cols, rows, tty, out_is_terminal ? nullptr : new FdSink(STDOUT_FILENO));
  GlyphTable glyphs;
  if (LocaleGlyphs(&glyphs)) term->SetGlyphs(glyphs);
  term->TakeOver(out_fd);
  return *term;
}

}  // namespace

Console& HostConsole() {
  static Console& console = MakeHostConsole();
  return console;
}

}  // namespace platform
