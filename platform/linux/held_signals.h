// The signals that end or stop the process, in one place: the set held over
// work on a file that must not be cut in half (InterruptHold), the part of
// it held over every write of a change to the terminal, and the signals
// whose handlers hand the terminal back.
#pragma once

#include <signal.h>

#include <span>

namespace platform {

// Every signal whose default action ends or stops the process and that a
// program can catch and block: Ctrl+C, Ctrl+\, Ctrl+Z, a hang-up, a request
// to terminate, the user and timer signals, a closed pipe, the CPU and file
// size limits, the power, poll and stack signals, the real-time signals,
// and the stops of a background job that touches its terminal (SIGTTIN,
// SIGTTOU). Signals of the program's own faults (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGTRAP, SIGABRT, SIGSYS) are not among them: blocked, they would
// still end it.
const sigset_t& HeldSignals();

// HeldSignals without the background stops: what is held while a change is
// written to the terminal. A job in the background that writes to or sets
// up its terminal is to stop before it does (the terminal is the shell's
// then), not to go on because the stop waits.
const sigset_t& SignalsHeldOverTerminalWrites();

// The signals of SignalsHeldOverTerminalWrites, each once.
std::span<const int> SignalsOverTerminalWrites();

// Whether a signal's default action stops the process (rather than end it).
bool StopsProcess(int sig);

// Blocks a set; *before gets the mask that was in force.
void BlockSignals(const sigset_t& set, sigset_t* before);

}  // namespace platform
