// The host's own backends, one set per operating system (platform/posix/,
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

// Holds back (true) or lets through again (false) the signals that end or
// stop the process; calls do not nest.
void HostHoldInterrupts(bool hold);

}  // namespace platform
