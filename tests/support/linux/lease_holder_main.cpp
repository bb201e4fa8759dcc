// lease_holder FILE read|write HOLD_MS
//
// A second process that holds a lease on FILE, as a file server holds an
// oplock or a delegation for a client: a read lease (FILE opened for
// reading) or a write lease (FILE opened for reading and writing, with no
// other open of it anywhere). Prints "leased" once it holds the lease.
// When another process opens FILE in a way the lease excludes, the system
// asks this one to let go (SIGIO) and refuses the other's open meanwhile
// (EAGAIN to an open that does not wait); this one prints "asked", keeps
// the lease HOLD_MS milliseconds more, gives it up and prints "released".
// It gives the lease up as well when its standard input reaches its end.
//
// Exit code: 0 the lease was held and given up, 1 the lease was refused
// (prints "refused", the reason on standard error), 2 bad arguments or the
// file could not be opened.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

constexpr int kExitReleased = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

volatile sig_atomic_t g_asked = 0;

void OnBreak(int) { g_asked = 1; }

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Waits until the lease is to be broken or standard input has ended.
void WaitForBreak() {
  while (g_asked == 0) {
    pollfd in{0, POLLIN, 0};
    const int ready = poll(&in, 1, 50);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0) {
      char buf[256];
      const ssize_t n = read(0, buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR)) return;
    }
  }
}

void Pause(long ms) {
  timespec left{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long hold_ms = argc == 4 ? std::strtol(argv[3], &end, 10) : -1;
  const std::string_view kind = argc == 4 ? argv[2] : "";
  if (argc != 4 || end == argv[3] || *end != '\0' || hold_ms < 0 ||
      (kind != "read" && kind != "write")) {
    std::fprintf(stderr, "usage: lease_holder FILE read|write HOLD_MS\n");
    return kExitUsage;
  }
  struct sigaction sa {};
  sa.sa_handler = OnBreak;
  sigaction(SIGIO, &sa, nullptr);
  const bool write = kind == "write";
  const int fd = open(argv[1], (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "lease_holder: %s: %s\n", argv[1], std::strerror(errno));
    return kExitUsage;
  }
  if (fcntl(fd, F_SETLEASE, write ? F_WRLCK : F_RDLCK) != 0) {
    std::fprintf(stderr, "lease_holder: F_SETLEASE: %s\n", std::strerror(errno));
    Say("refused");
    close(fd);
    return kExitRefused;
  }
  Say("leased");
  WaitForBreak();
  if (g_asked != 0) {
    Say("asked");
    Pause(hold_ms);
  }
  fcntl(fd, F_SETLEASE, F_UNLCK);
  Say("released");
  close(fd);
  return kExitReleased;
}
