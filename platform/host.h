// The host's own backends, one set per operating system (platform/linux/,
// platform/win32/); each host also defines InstallHostBackends and
// InterruptHold of platform.h.
#pragma once

#include "platform/platform.h"

namespace platform {

Vfs& HostVfs();
Environment& HostEnvironment();
Clock& HostClock();
// The terminal when standard output is one and the controlling terminal
// can be read for keys; else the plain stand-in.
Console& HostConsole();

// The routine that hands the console back (its settings, and the console
// lines when windows are open); Fatal calls it before it writes its
// message, so that the message stays on the screen. nullptr for none.
void SetConsoleReturn(void (*hand_back)());

// Holds back (true) or lets through again (false) the signals that end or
// stop the process; calls do not nest.
void HostHoldInterrupts(bool hold);

}  // namespace platform
