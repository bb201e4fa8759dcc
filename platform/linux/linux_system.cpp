// The Linux environment and clock backends, the program's own file name and
// the pages of memory.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/host.h"

extern char** environ;

namespace platform {

namespace {

// The process environment, read at every lookup.
class LinuxEnvironment : public Environment {
 public:
  bool Get(std::string_view name, std::string* value) override {
    for (char** entry = environ; entry != nullptr && *entry != nullptr;
         ++entry) {
      std::string_view var(*entry);
      size_t eq = var.find('=');
      if (eq == std::string_view::npos) continue;
      if (SameNameIgnoringCase(var.substr(0, eq), name)) {
        value->assign(var.substr(eq + 1));
        return true;
      }
    }
    return false;
  }

  // The name of the effective user in the password database, else what
  // the session says.
  std::string UserName() override {
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr)
      return found->pw_name;
    std::string name;
    if (Get("LOGNAME", &name) || Get("USER", &name)) return name;
    return std::to_string(::geteuid());
  }

  std::string StationName() override {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
  }
};

class LinuxClock : public Clock {
 public:
  int64_t NowMs() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }

  // A signal that interrupts the pause does not shorten it.
  void Sleep(int ms) override {
    if (ms <= 0) return;
    struct timespec left;
    left.tv_sec = ms / 1000;
    left.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  int64_t UtcMicros() override {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }

  LocalTime Local() override {
    time_t now = ::time(nullptr);
    struct tm tm = {};
    ::localtime_r(&now, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour,        tm.tm_min,     tm.tm_sec,
                     tm.tm_wday};
  }

  // A terminal has no speaker: the tone only takes its time.
  void Tone(int /*hz*/, int ms) override { Sleep(ms); }
};

}  // namespace

Environment& HostEnvironment() {
  static LinuxEnvironment env;
  return env;
}

Clock& HostClock() {
  static LinuxClock clock;
  return clock;
}

// The kernel's name of the running program, whatever argument 0 says: a
// program started through a link, or with a made-up argument 0, still finds
// the files beside its own file. Argument 0 only when /proc cannot tell.
std::string ProgramFileName(const char* argv0) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) break;
    if (static_cast<size_t>(n) < buf.size())
      return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
  return argv0 != nullptr ? argv0 : "";
}

// A reader that went away makes the write fail, as it does for the plain
// console's lines, rather than end the program.
bool WriteStandardStream(StandardStream stream, std::string_view cp852) {
  return WriteStandardText(stream, Cp852ToUtf8(cp852));
}

bool WriteStandardText(StandardStream stream, std::string_view utf8) {
  signal(SIGPIPE, SIG_IGN);
  const int fd = stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  const char* p = utf8.data();
  size_t left = utf8.size();
  while (left > 0) {
    const ssize_t done = ::write(fd, p, left);
    if (done < 0 && errno == EINTR) continue;
    // A stream the program was started without takes everything.
    if (done < 0 && errno == EBADF) return true;
    if (done <= 0) return false;
    p += done;
    left -= static_cast<size_t>(done);
  }
  return true;
}

std::vector<std::string> CommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
    args.emplace_back(argv[i]);
  return args;
}

char PathSeparator() { return '/'; }

bool IsPathSeparator(char c) { return c == '/'; }

int LongestRootLength() { return 1; }  // "/"

int MemoryPageSize() {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<int>(size) : 4096;
}

// The first bytes of a small file of the system's (under /sys), read at
// most `size` of them; false when it cannot be read.
static bool ReadSmallFile(const char* path, char* text, size_t size) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t got;
  do {
    got = ::read(fd, text, size);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  return got > 0;
}

// Transparent huge pages: given to a range that asks for them unless the
// system has them switched off ("[never]").
size_t LargePageSize() {
  static const size_t size = [] {
    char mode[128] = {};
    if (!ReadSmallFile("/sys/kernel/mm/transparent_hugepage/enabled", mode, sizeof mode - 1) ||
        std::strstr(mode, "[never]") != nullptr)
      return size_t{0};
    char text[32] = {};
    if (!ReadSmallFile("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", text, sizeof text - 1))
      return size_t{0};
    const unsigned long long bytes = std::strtoull(text, nullptr, 10);
    // A power of two above the ordinary page, or nothing.
    if (bytes <= static_cast<unsigned long long>(MemoryPageSize()) || (bytes & (bytes - 1)) != 0)
      return size_t{0};
    return static_cast<size_t>(bytes);
  }();
  return size;
}

void AdviseLargePages(void* data, size_t bytes) {
  if (data != nullptr && bytes > 0) (void)::madvise(data, bytes, MADV_HUGEPAGE);
}

}  // namespace platform
