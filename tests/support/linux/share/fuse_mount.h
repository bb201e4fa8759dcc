// FUSE file systems of tests: whether the machine can mount them, and one
// mounted by its server for as long as the object lives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/linux/share/daemon.h"

namespace platform::testing {

// Why this machine cannot mount a FUSE file system, or "" when it may try:
// no /dev/fuse, no permission to open it, or no fusermount3 to unmount.
std::string FuseUnavailable();

// Whether a mount has path (made absolute, links resolved) as its mount
// point now.
bool IsMountPoint(const std::string& path);

// How a mount went.
enum class MountOutcome {
  kMounted,
  // The system would not mount it (no permission, no FUSE in the kernel):
  // something this machine cannot do.
  kRefused,
  // Anything else: a fault.
  kFailed,
};

// A FUSE file system run by its server in the foreground, unmounted and
// ended with the object.
class FuseMount {
 public:
  FuseMount() = default;
  ~FuseMount() { Unmount(); }
  FuseMount(const FuseMount&) = delete;
  FuseMount& operator=(const FuseMount&) = delete;

  // Starts the server and waits up to timeout_ms for the mount at
  // mountpoint; why() tells what went wrong.
  MountOutcome Mount(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& mountpoint, const std::string& log,
                     const std::vector<std::pair<std::string, std::string>>& env = {},
                     int timeout_ms = 20000);
  // fusermount3 -u, tried again while the mount is busy and lazily at the
  // last, then the server's end. True when the mount is gone.
  bool Unmount();

  const std::string& why() const { return why_; }
  Daemon& server() { return server_; }

 private:
  Daemon server_;
  std::string mountpoint_;
  std::string log_;
  std::string why_;
};

}  // namespace platform::testing
