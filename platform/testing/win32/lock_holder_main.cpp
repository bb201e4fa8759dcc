// lock_holder FILE share|lock HOLD_MS
//
// The second process of the Windows tests. Opens FILE for reading and
// writing and then
//   share: keeps it open sharing nothing, so that every other open of it
//          meets a sharing violation;
//   lock:  keeps it open sharing everything and holds an exclusive
//          LockFileEx lock on the whole file (every offset a 32-bit lock
//          can name).
// Prints "held" once it holds the file, then lets go after HOLD_MS
// milliseconds (a negative value: only when it is ended) and prints
// "released".
//
// Exit code: 0 held and let go, 1 the open or the lock was refused,
// 2 bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kExitReleased = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

int Usage() {
  std::fprintf(stderr, "usage: lock_holder FILE share|lock HOLD_MS\n");
  return kExitUsage;
}

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const bool share = std::strcmp(argv[2], "share") == 0;
  if (!share && std::strcmp(argv[2], "lock") != 0) return Usage();
  char* end = nullptr;
  const long hold_ms = std::strtol(argv[3], &end, 10);
  if (end == argv[3] || *end != '\0') return Usage();

  const DWORD others = share ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
  const HANDLE file =
      CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, others, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "lock_holder: %s: error %lu\n", argv[1],
                 GetLastError());
    Say("refused");
    return kExitRefused;
  }
  OVERLAPPED whole{};
  if (!share && !LockFileEx(file,
                            LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                            0, MAXDWORD, 0, &whole)) {
    Say("refused");
    CloseHandle(file);
    return kExitRefused;
  }
  Say("held");
  Sleep(hold_ms < 0 ? INFINITE : static_cast<DWORD>(hold_ms));
  if (!share) UnlockFileEx(file, 0, MAXDWORD, 0, &whole);
  CloseHandle(file);
  Say("released");
  return kExitReleased;
}
