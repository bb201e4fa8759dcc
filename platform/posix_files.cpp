// Placeholder until the POSIX backend lands.
#include "platform/host.h"

namespace platform {

Vfs& HostVfs() {
  Fatal("HostVfs: backend not built yet");
}

}  // namespace platform
