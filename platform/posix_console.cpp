// Placeholder until the POSIX backend lands.
#include "platform/host.h"

namespace platform {

Console& HostConsole() {
  Fatal("HostConsole: backend not built yet");
}

}  // namespace platform
