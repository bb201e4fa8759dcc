/*
 * Runs latencyfs over two folders of one temporary directory and reads or resets its request
 * counts through a control file inside the mounted share. Start has to succeed first, since Counts
 * and ResetCounts reach that file by way of the mount.
 */
#include "tests/support/linux/share/latency_share.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform::testing {

namespace {

constexpr std::string_view kControl = ".latencyfs";

}  // namespace

std::string LatencyShareUnavailable(const std::string& latencyfs) {
  if (access(latencyfs.c_str(), X_OK) != 0)
    return "latencyfs was not built: libfuse3 (Debian libfuse3-dev) was not "
           "found when the build was configured";
  return FuseUnavailable();
}

MountOutcome LatencyShare::Start(const std::string& latencyfs,
                                 ShareCache cache, int latency_us) {
  // Both folders must exist before the server starts; create_directory accepts one that is already
  // there.
  std::filesystem::create_directory(dir_.Path("backing"));
  std::filesystem::create_directory(dir_.Path("share"));
  std::vector<std::string> args = {dir_.Path("backing"), dir_.Path("share"),
                                   "--latency-us=" + std::to_string(latency_us)};
  if (cache == ShareCache::kDirectIo) args.push_back("--direct-io");
  return mount_.Mount(latencyfs, args, dir_.Path("share"),
                      dir_.Path("latencyfs.log"));
}

std::string LatencyShare::Path(std::string_view name) const {
  return dir_.Path("share") + "/" + std::string(name);
}

// This path lies outside the mount, so using it sends no request to the server.
std::string LatencyShare::BackingPath(std::string_view name) const {
  return dir_.Path("backing") + "/" + std::string(name);
}

std::map<std::string, uint64_t> LatencyShare::Counts() const {
  // Reads pairs of name and number, such as "read 12", and stops at the first that does not fit.
  std::map<std::string, uint64_t> counts;
  std::ifstream in(Path(kControl));
  std::string name;
  uint64_t count = 0;
  while (in >> name >> count) counts[name] = count;
  return counts;
}

bool LatencyShare::ResetCounts() const {
  std::ofstream out(Path(kControl), std::ios::trunc);
  // Flushed before the stream is tested; otherwise a failed write would surface only in the
  // destructor and be lost.
  return static_cast<bool>(out << "0\n" << std::flush);
}

}  // namespace platform::testing
