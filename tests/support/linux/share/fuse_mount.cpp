/*
 * Mounts a FUSE file system by starting its server and polling the kernel's mount table until the
 * mount point appears, and takes it down through fusermount3. The table decides in both
 * directions, not what the programs report. Mount and Unmount share mountpoint_: while it is empty
 * there is no mount to remove, and Unmount only stops the server. Mount begins with Unmount, so an
 * object can be used again.
 */
#include "tests/support/linux/share/fuse_mount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/linux/process.h"

namespace platform::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The mount table lists resolved paths, so a name with a link in it would never match. A path that
// cannot be resolved is returned as given.
std::string Absolute(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) != nullptr ? std::string(buf) : path;
}

// A mount point as /proc/self/mountinfo writes it: blanks, tabs, new lines
// and backslashes as three octal digits after a backslash.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // At the last character i + 1 equals the size, which substr allows; it then gives an empty
    // text. "a\040b" becomes "a b": octal 040 is 32, a blank.
    const std::string digits = field.substr(i + 1, 3);
    if (field[i] == '\\' && digits.size() == 3 &&
        digits.find_first_not_of("01234567") == std::string::npos) {
      out += static_cast<char>(std::stoi(digits, nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Words with which the kernel or fusermount3 refuse a mount on a machine
// that does not allow it.
bool RefusedBySystem(const std::string& log) {
  // Matched against the end of the server's log; a hit makes Mount report kRefused instead of
  // kFailed.
  for (const char* words :
       {"Operation not permitted", "Permission denied", "device not found",
        "No such device", "fuse device not found"}) {
    if (log.find(words) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::string FuseUnavailable() {
  struct stat st;
  if (stat("/dev/fuse", &st) != 0 || !S_ISCHR(st.st_mode))
    return "no FUSE on this machine (/dev/fuse is missing)";
  // Really opens the device, since its presence alone does not show that this user may use it.
  const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0)
    return "no permission to use FUSE here (/dev/fuse cannot be opened)";
  close(fd);
  if (FindProgram("fusermount3").empty())
    return "fusermount3 is not installed (Debian package fuse3)";
  return "";
}

bool IsMountPoint(const std::string& path) {
  const std::string target = Absolute(path);
  std::ifstream info("/proc/self/mountinfo");
  for (std::string line; std::getline(info, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    // The mount point is the fifth field; the rest of the line is not needed.
    if (fields >> id >> parent >> device >> root >> point &&
        Unescaped(point) == target) {
      return true;
    }
  }
  return false;
}

MountOutcome FuseMount::Mount(
    const std::string& program, const std::vector<std::string>& args,
    const std::string& mountpoint, const std::string& log,
    const std::vector<std::pair<std::string, std::string>>& env,
    int timeout_ms) {
  Unmount();
  mountpoint_ = Absolute(mountpoint);
  log_ = log;
  why_.clear();
  if (!server_.Start(program, args, log, env)) {
    why_ = program + " could not be started";
    return MountOutcome::kFailed;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!IsMountPoint(mountpoint_)) {
    // Asked only after the mount was not found, so a server that ends early is reported at once
    // instead of at the deadline.
    if (!server_.Running()) {
      const std::string tail = LogTail(log);
      why_ = program + " ended with code " +
             std::to_string(server_.exit_code()) + " before it mounted " +
             mountpoint_ + ":\n" + tail;
      mountpoint_.clear();
      return RefusedBySystem(tail) ? MountOutcome::kRefused
                                   : MountOutcome::kFailed;
    }
    if (Clock::now() >= deadline) {
      server_.Stop();
      why_ = program + " did not mount " + mountpoint_ + " within " +
             std::to_string(timeout_ms) + " ms:\n" + LogTail(log);
      // A mount that outlives its server keeps mountpoint_ set, so that a later Unmount, at the
      // latest the destructor's, tries to remove it.
      const bool mounted = IsMountPoint(mountpoint_);
      if (!mounted) mountpoint_.clear();
      return MountOutcome::kFailed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return MountOutcome::kMounted;
}

bool FuseMount::Unmount() {
  if (mountpoint_.empty()) return server_.Stop();
  // A program that still has a file open there keeps the mount busy for a
  // moment after it ended.
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  // Tries for about 3 seconds with pauses of 50 ms; the exit code of fusermount3 is ignored
  // because the table is read again.
  while (IsMountPoint(mountpoint_) && Clock::now() < deadline) {
    RunProcess("fusermount3", {"-u", "-q", mountpoint_}, {}, 10000);
    if (IsMountPoint(mountpoint_))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // With -z the mount leaves the tree at once, even while files in it are open.
  if (IsMountPoint(mountpoint_))
    RunProcess("fusermount3", {"-u", "-z", "-q", mountpoint_}, {}, 10000);
  const bool gone = !IsMountPoint(mountpoint_);
  // The server ends by itself once its mount is gone.
  if (!server_.WaitEnd(5000)) server_.Stop();
  mountpoint_.clear();
  return gone;
}

}  // namespace platform::testing
