// How a Windows console program ends on Ctrl+C, Ctrl+Break and the closing
// of its console window: the console control handler.
//
// Outside a hold (platform::InterruptHold) the handler puts the console
// back and ends the process at once with the code Windows gives a program
// ended by Ctrl+C. While a hold lives, the request waits: Ctrl+C and
// Ctrl+Break are remembered and end the process when the last hold goes.
// A closing window, a logoff and a shutdown keep the handler waiting
// (Windows ends the process as soon as the handler returns), so that the
// work under the hold goes on for as long as Windows lets the process
// live: about 5 s after a closing window, and it may end it sooner at a
// logoff or a shutdown. What is not done by then is left to the journal
// of the removal, which the next run finishes.
//
// The handler runs on a thread of its own. Console writes take the ending
// lock (ConsoleWriteGuard), so the console is never put back, nor the
// process ended, in the middle of a write.
#pragma once

#include <cstdint>

namespace platform {

// Exit code of a process ended by one of these requests (the status
// Windows reports for a Ctrl+C).
constexpr uint32_t kInterruptedExitCode = 0xC000013A;

// Installs the handler; later calls do nothing.
void InstallEndingHandler();

// What the handler does with a console control event (CTRL_C_EVENT, ...):
// false for one it leaves to the next handler. Runs on the thread that
// asks; it may end the process, or, for a closing window during a hold,
// never return.
bool OnEndingRequest(uint32_t type);

// What puts the console back before the process ends (nullptr: nothing).
// It runs with the ending lock held, on whichever thread ends the process.
void SetConsoleRestore(void (*restore)());

// Whether a request to end has come (it may wait for the last hold to go,
// or be ending the process now).
bool EndingRequested();

// Holds the ending lock for its lifetime; guards nest.
class ConsoleWriteGuard {
 public:
  ConsoleWriteGuard();
  ~ConsoleWriteGuard();
  ConsoleWriteGuard(const ConsoleWriteGuard&) = delete;
  ConsoleWriteGuard& operator=(const ConsoleWriteGuard&) = delete;
};

}  // namespace platform
