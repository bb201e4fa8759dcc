// The simulated share of tests: latencyfs over a folder of a temporary
// directory, mounted for as long as the object lives.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/support/linux/share/fuse_mount.h"
#include "tests/support/temp_dir.h"

namespace platform::testing {

// Whether the kernel's page cache stands in front of the share.
enum class ShareCache { kDirectIo, kCached };

inline const char* CacheName(ShareCache cache) {
  return cache == ShareCache::kDirectIo ? "direct_io" : "cached";
}
// For the names of parameterised tests.
inline void PrintTo(ShareCache cache, std::ostream* os) { *os << CacheName(cache); }

// Why the simulated share cannot be had here, or "": latencyfs not built
// (no libfuse3 when the build was configured), or no FUSE.
std::string LatencyShareUnavailable(const std::string& latencyfs);

class LatencyShare {
 public:
  // latencyfs: the program (the build's support/latencyfs).
  MountOutcome Start(const std::string& latencyfs, ShareCache cache,
                     int latency_us);

  // A file through the share, and the same file as the server has it.
  std::string Path(std::string_view name) const;
  std::string BackingPath(std::string_view name) const;

  // The requests counted since the start or the last reset, by kind
  // ("read", "write", "lock", ...); empty when they cannot be read.
  std::map<std::string, uint64_t> Counts() const;
  bool ResetCounts() const;

  const std::string& why() const { return mount_.why(); }

 private:
  TempDir dir_;      // the backing folder, the mount point and the log
  FuseMount mount_;  // declared after dir_: unmounted before it goes
};

}  // namespace platform::testing
