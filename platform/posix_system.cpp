// Placeholder until the POSIX backend lands.
#include "platform/host.h"

namespace platform {

Environment& HostEnvironment() {
  Fatal("HostEnvironment: backend not built yet");
}

}  // namespace platform

namespace platform {
Clock& HostClock() { Fatal("HostClock: backend not built yet"); }
std::string ProgramFileName(const char* argv0) { return argv0 ? argv0 : ""; }
}  // namespace platform
