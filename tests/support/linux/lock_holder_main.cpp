// lock_holder FILE OFFSET LENGTH classic|ofd HOLD_MS
//
// Opens FILE for reading and writing and takes a non-blocking write lock on
// LENGTH bytes from OFFSET (LENGTH 0: to the end of the file and beyond),
// either a classic per-process fcntl lock or an open-file-description lock.
// Prints "locked" once it holds the lock, then releases it after HOLD_MS
// milliseconds (a negative value: never by time) or as soon as its standard
// input reaches its end, whichever comes first, and prints "released".
//
// Exit code: 0 the lock was held and released, 1 the lock was refused
// (prints "refused"), 2 bad arguments or the file could not be opened.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr int kExitReleased = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

bool ReadLong(const char* text, long long* value) {
  char* end = nullptr;
  errno = 0;
  *value = std::strtoll(text, &end, 10);
  return errno == 0 && end != text && *end == '\0';
}

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Waits until hold_ms have passed or standard input has ended.
void Hold(long long hold_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(hold_ms);
  for (;;) {
    int timeout = -1;
    if (hold_ms >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - Clock::now())
                            .count();
      if (left <= 0) return;
      timeout = static_cast<int>(left);
    }
    pollfd in{0, POLLIN, 0};
    const int ready = poll(&in, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return;
    if (ready == 0) continue;
    char buf[256];
    const ssize_t n = read(0, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EINTR)) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  long long offset = 0;
  long long length = 0;
  long long hold_ms = 0;
  if (argc != 6 || !ReadLong(argv[2], &offset) || !ReadLong(argv[3], &length) ||
      !ReadLong(argv[5], &hold_ms)) {
    std::fprintf(stderr,
                 "usage: lock_holder FILE OFFSET LENGTH classic|ofd HOLD_MS\n");
    return kExitUsage;
  }
  const std::string_view kind = argv[4];
  int command = 0;
  if (kind == "classic") {
    command = F_SETLK;
  } else if (kind == "ofd") {
    command = F_OFD_SETLK;
  } else {
    std::fprintf(stderr, "lock_holder: lock kind must be classic or ofd\n");
    return kExitUsage;
  }

  const int fd = open(argv[1], O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "lock_holder: %s: %s\n", argv[1],
                 std::strerror(errno));
    return kExitUsage;
  }
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);  // l_pid must be 0 for OFD locks
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  if (fcntl(fd, command, &lock) != 0) {
    Say("refused");
    close(fd);
    return kExitRefused;
  }
  Say("locked");
  Hold(hold_ms);
  lock.l_type = F_UNLCK;
  fcntl(fd, command, &lock);
  close(fd);
  Say("released");
  return kExitReleased;
}
