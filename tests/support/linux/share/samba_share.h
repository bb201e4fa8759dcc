// A real file server for tests: Samba's smbd on 127.0.0.1 with its own
// configuration, state and password database in a temporary directory,
// sharing one folder there, and smbnetfs (FUSE over libsmbclient) as the
// client that mounts it (unless the test plays its stations with an SMB2
// client of its own, SmbStation). Both run for as long as the object
// lives.
//
// The share enforces byte-range locks on every read and write (strict
// locking), and counts the locks that other programs on the server take
// on its files with fcntl as its own (posix locking): a process on the
// server side that holds such a lock over a record makes the server
// refuse reads and writes of that record, as a Windows server does, and
// the stations' locks are fcntl locks that the server's other programs
// meet in their turn.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/linux/share/daemon.h"
#include "tests/support/linux/share/fuse_mount.h"
#include "tests/support/temp_dir.h"

namespace platform::testing {

// Why the server alone cannot be had here, or "": not root (smbd changes
// to the user it serves), Samba not installed.
std::string SambaServerUnavailable();

// Why the server and its client cannot be had here, or "": as above, or
// smbnetfs not installed, no FUSE.
std::string SambaShareUnavailable();

struct SambaOptions {
  // smbnetfs mounts the share (ClientPath); without it only the server
  // runs, for stations that log in themselves.
  bool mount_client = true;
  // The server holds a station's oplock as a lease of the system
  // (kernel oplocks): another program's open of the file makes the
  // server ask the station to give it up, and waits while it does.
  // Without it (Samba's default) the server's other programs never break
  // an oplock.
  bool kernel_oplocks = false;
};

class SambaShare {
 public:
  SambaShare() = default;
  ~SambaShare();
  SambaShare(const SambaShare&) = delete;
  SambaShare& operator=(const SambaShare&) = delete;

  // Starts the server, waits until it listens, mounts the client (when
  // asked) and waits until the share answers through it.
  MountOutcome Start(const SambaOptions& options = {});

  // A file as the server has it on its disk, and the same file through the
  // client.
  std::string ServerPath(std::string_view name) const;
  std::string ClientPath(std::string_view name) const;

  // What a station logs in with: the server's port on 127.0.0.1, the
  // share's name, the user and password.
  int port() const { return port_; }
  static const char* ShareName();
  static std::string User();
  static const char* Password();

  const std::string& why() const { return why_; }

 private:
  bool StartServer(const SambaOptions& options);
  void Stop();

  TempDir dir_;
  int port_ = 0;
  Daemon server_;
  FuseMount client_;  // declared after the server's: unmounted first
  std::string why_;
};

}  // namespace platform::testing
