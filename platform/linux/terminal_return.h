// The terminal handed back on every way out, safely from a signal handler.
//
// While the program has the terminal, the handlers of the signals that end
// it write bytes prepared beforehand (while windows are open: back from the
// alternate screen with the terminal's own settings; a line feed where a
// line is open), put the saved terminal modes back and raise the signal again with its default action.
// Those signals are held while a change is written (TerminalWriteGuard), so
// that no escape sequence is cut in half, except while the terminal takes
// no more output: a write waits for room with them let through. Held off
// there, a Ctrl+C could wait for good, as the terminal throws away its
// pending output on Ctrl+C and may then leave the writer asleep; cut off
// there, the sequence is ended by the escape the handler's bytes begin
// with. A stop (Ctrl+Z) hands the terminal back too; on continuing the
// program takes it again and is told to show its screen anew.
//
// The storage below is the handlers': one terminal per process, written
// only with the held signals blocked.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace platform {

// Writes all bytes to fd; false when they could not all be written. A
// non-blocking fd that takes no more waits for room; with let_through,
// with those signals deliverable meanwhile, and a terminal given back then
// takes no more.
bool WriteAll(int fd, const char* p, size_t n,
              const sigset_t* let_through = nullptr);

// Blocks the signals held over terminal writes for its lifetime.
class TerminalWriteGuard {
 public:
  TerminalWriteGuard();
  ~TerminalWriteGuard();
  // The signal mask from before.
  const sigset_t& Before() const { return old_; }
  TerminalWriteGuard(const TerminalWriteGuard&) = delete;
  TerminalWriteGuard& operator=(const TerminalWriteGuard&) = delete;

 private:
  sigset_t old_;
};

// The descriptor the program writes the terminal through.
int TerminalOutFd();
// Whether the terminal is the program's (taken and not handed back).
bool TerminalTaken();

// Readies the terminal for being taken: out_fd is what it is written
// through; tty_fd (or -1) whose modes are saved, to be set raw for reading
// keys one by one. Installs the handlers of the ending and stopping
// signals (a signal ignored when the program started stays ignored) and of
// a new size, and the hand-back at exit. The terminal stays as it is.
void PrepareTerminal(int out_fd, int tty_fd);
// Takes the prepared terminal: its raw modes, the terminal the program's
// until it is handed back.
void TakeTerminalModes();
// Prepares the terminal and takes it.
void TakeTerminal(int out_fd, int tty_fd);

// The bytes the hand-back writes: the terminal's settings back with the
// cursor where the shell is to go on.
void KeepReturnBytes(std::string_view bytes);

// Hands the terminal back now (at exit, before a fatal message, after a
// question asked as text); the signals are held meanwhile.
void ReturnTerminalAtExit();

// True once after the program was continued from a stop with the terminal
// taken again: its screen is to be shown anew.
bool TakeResumed();
// True once after the terminal's size changed.
bool TakeResized();

}  // namespace platform
