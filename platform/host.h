// The host's own backends, one set per operating system (posix_*.cpp here).
#pragma once

#include "platform/platform.h"

namespace platform {

Vfs& HostVfs();
Environment& HostEnvironment();
Clock& HostClock();
// The terminal when standard output is one and the controlling terminal
// can be read for keys; else the plain stand-in.
Console& HostConsole();

}  // namespace platform
