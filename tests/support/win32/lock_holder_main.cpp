// lock_holder FILE OFFSET LENGTH [HOLD_MS]
// lock_holder FILE share [HOLD_MS]
//
// The second process of the Windows tests. Opens FILE for reading and
// writing and either holds an exclusive LockFileEx lock on LENGTH bytes
// from OFFSET (LENGTH 0: every byte a 32-bit lock can name), sharing the
// file with everyone, or ("share") keeps it open sharing nothing, so that
// every other open of it meets a sharing violation. Prints "locked" once it
// holds the file, then lets go after HOLD_MS milliseconds or, without
// HOLD_MS (or with a negative one), when its standard input reaches its
// end; prints "released".
//
// Exit code: 0 held and let go, 1 the open or the lock was refused
// (prints "refused"), 2 bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kExitReleased = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

int Usage() {
  std::fprintf(stderr,
               "usage: lock_holder FILE OFFSET LENGTH [HOLD_MS]\n"
               "       lock_holder FILE share [HOLD_MS]\n");
  return kExitUsage;
}

bool ReadNumber(const char* text, long long* value) {
  char* end = nullptr;
  *value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0';
}

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Returns when standard input has reached its end.
void WaitForEndOfInput() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buf[256];
  DWORD got = 0;
  while (in != nullptr && in != INVALID_HANDLE_VALUE &&
         ReadFile(in, buf, sizeof buf, &got, nullptr) && got > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const bool share = std::strcmp(argv[2], "share") == 0;
  const int first_optional = share ? 3 : 4;
  if (argc < first_optional || argc > first_optional + 1) return Usage();
  long long offset = 0, length = 0, hold_ms = -1;
  if (!share && (!ReadNumber(argv[2], &offset) ||
                 !ReadNumber(argv[3], &length) || offset < 0 || length < 0 ||
                 offset > 0xFFFFFFFFll || length > 0xFFFFFFFFll))
    return Usage();
  if (argc > first_optional && !ReadNumber(argv[first_optional], &hold_ms))
    return Usage();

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
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  const DWORD bytes = length == 0 ? MAXDWORD : static_cast<DWORD>(length);
  if (!share &&
      !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                  bytes, 0, &at)) {
    Say("refused");
    CloseHandle(file);
    return kExitRefused;
  }
  Say("locked");
  if (hold_ms < 0)
    WaitForEndOfInput();
  else
    Sleep(static_cast<DWORD>(hold_ms));
  if (!share) UnlockFileEx(file, 0, bytes, 0, &at);
  CloseHandle(file);
  Say("released");
  return kExitReleased;
}
