// A real file server for tests: Samba's smbd on 127.0.0.1 with its own
// configuration, state and password database in a temporary directory,
// sharing one folder there, and smbnetfs (FUSE over libsmbclient) as the
// client that mounts it. Both run for as long as the object lives.
//
// The share enforces byte-range locks on every read and write (strict
// locking), and counts the locks that other programs on the server take
// on its files with fcntl as its own (posix locking): a process on the
// server side that holds such a lock over a record makes the server
// refuse reads and writes of that record, as a Windows server does.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/linux/share/daemon.h"
#include "tests/support/linux/share/fuse_mount.h"
#include "tests/support/temp_dir.h"

namespace platform::testing {

// Why the server and its client cannot be had here, or "": not root (smbd
// changes to the user it serves), Samba or smbnetfs not installed, no FUSE.
std::string SambaShareUnavailable();

class SambaShare {
 public:
  SambaShare() = default;
  ~SambaShare();
  SambaShare(const SambaShare&) = delete;
  SambaShare& operator=(const SambaShare&) = delete;

  // Starts the server, waits until it listens, mounts the client and waits
  // until the share answers through it.
  MountOutcome Start();

  // A file as the server has it on its disk, and the same file through the
  // client.
  std::string ServerPath(std::string_view name) const;
  std::string ClientPath(std::string_view name) const;

  const std::string& why() const { return why_; }

 private:
  bool StartServer();
  void Stop();

  TempDir dir_;
  int port_ = 0;
  Daemon server_;
  FuseMount client_;  // declared after the server's: unmounted first
  std::string why_;
};

}  // namespace platform::testing
