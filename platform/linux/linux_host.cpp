// The Linux host's backends installed as the current instances, and the
// nesting of interrupt holds over the host's signal mask.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.h"

namespace platform {

namespace {

// Descriptors 0, 1 and 2 that the program was started without are opened
// on /dev/null, as daemons and the core utilities do: otherwise the first
// file opened would get the number, and console text or reports written to
// the standard stream would go into it (a data file).
void OpenStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null_fd = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free number is taken, and the lower ones are open by now.
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

}  // namespace

void InstallHostBackends() {
  // Before anything opens a file.
  OpenStandardStreams();
  SetVfs(&HostVfs());
  SetEnvironment(&HostEnvironment());
  SetClock(&HostClock());
  SetConsole(&HostConsole());
}

}  // namespace platform
