// The console of a Linux host: the terminal when the controlling terminal
// can be read and can put the cursor at a cell (its lines on standard
// output when that is not the terminal); the plain lines with the
// questions asked on the terminal as text when it cannot; else the plain
// stand-in that passes console text to standard output.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/host.h"
#include "platform/linux/fd_sink.h"
#include "platform/linux/locale_glyphs.h"
#include "platform/linux/term_caps.h"
#include "platform/linux/term_console.h"
#include "platform/linux/terminal_return.h"
#include "platform/linux/text_term_console.h"
#include "platform/plain_console.h"

namespace platform {

namespace {

// Whether two descriptors write to the same file, pipe or terminal.
bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Where the lines on standard output show, seen from the terminal: there
// when it is a terminal; perhaps there when it is a pipe (tee, a pager).
LinesSeen StandardOutputSeen() {
  if (isatty(STDOUT_FILENO) != 0) return LinesSeen::kHere;
  struct stat st {};
  if (fstat(STDOUT_FILENO, &st) == 0 &&
      (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
    return LinesSeen::kPerhaps;
  return LinesSeen::kElsewhere;
}

// Whether a report on standard error may land where the lines show, so
// that it must not go on an open line of theirs: both streams go to one
// file, pipe or terminal, or standard error is a terminal and the lines
// show on one (a terminal, or a pipe through tee).
bool ReportsMeetLines() {
  return SameFile(STDOUT_FILENO, STDERR_FILENO) ||
         (isatty(STDERR_FILENO) != 0 &&
          StandardOutputSeen() != LinesSeen::kElsewhere);
}

// The controlling terminal, for keys, dialogs and questions: read and
// written through a descriptor of the program's own, not blocking; -1 when
// there is none.
int OpenTerminal() {
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

Console& MakeHostConsole() {
  // The consoles are never destroyed: code that runs while static objects
  // are destroyed, and the exit handler, may still use them.
  //
  // Keys are read from the controlling terminal, so that they come with
  // standard input redirected, and a dialog is shown there too when
  // standard output is not the terminal; then the lines go to standard
  // output as plain lines. A terminal that cannot put the cursor at a cell
  // gets the plain lines too, and its questions as text. Without a
  // terminal nobody could ever answer: then the plain stand-in takes the
  // lines and the reports.
  const bool out_is_terminal = isatty(STDOUT_FILENO) != 0;
  const int tty = OpenTerminal();
  const TermCaps caps = ReadTermCaps(getenv("TERM"));
  const bool cells = tty >= 0 && caps.address_cursor;
  if (!cells || !out_is_terminal) {
    // A reader that went away (the end of a pipe closed) must not end the
    // run between two removals: the write fails, the run goes on, and the
    // failure is told at the end.
    signal(SIGPIPE, SIG_IGN);
  }
  if (!cells) {
    auto* out = new FdSink(STDOUT_FILENO);
    auto* err = new FdSink(STDERR_FILENO);
    if (tty < 0) return *new PlainConsole(out, err, ReportsMeetLines());
    return *new TextTermConsole(out, err, ReportsMeetLines(), tty,
                                StandardOutputSeen());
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
      cols, rows, tty, out_is_terminal ? nullptr : new FdSink(STDOUT_FILENO),
      StandardOutputSeen());
  GlyphTable glyphs;
  if (LocaleGlyphs(&glyphs)) term->SetGlyphs(glyphs);
  // A terminal without colours gets attributes alone.
  term->SetColors(caps.colors);
  term->TakeOver(out_fd);
  return *term;
}

}  // namespace

Console& HostConsole() {
  static Console& console = MakeHostConsole();
  return console;
}

}  // namespace platform
