// map_holder FILE [HOLD_MS]
//
// A second process that maps a file into its memory, as an antivirus or an
// indexing service does for a moment right after a file was written: while
// the view is mapped, Windows refuses to cut the file (SetEndOfFile fails
// with ERROR_USER_MAPPED_FILE). Opens FILE for reading, sharing it with
// everyone (reads, writes and deletes), maps a read-only view of the whole
// file and prints "mapped"; unmaps it after HOLD_MS milliseconds or,
// without HOLD_MS (or with a negative one), when its standard input
// reaches its end; prints "released".
//
// Exit code: 0 mapped and let go, 1 the open or the mapping was refused
// (prints "refused"), 2 bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kExitReleased = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

int Refused(const wchar_t* what) {
  std::fprintf(stderr, "map_holder: %ls: error %lu\n", what, GetLastError());
  Say("refused");
  return kExitRefused;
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

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: map_holder FILE [HOLD_MS]\n");
    return kExitUsage;
  }
  long long hold_ms = -1;
  if (argc == 3) {
    wchar_t* end = nullptr;
    hold_ms = std::wcstoll(argv[2], &end, 10);
    if (end == argv[2] || *end != L'\0') {
      std::fprintf(stderr, "usage: map_holder FILE [HOLD_MS]\n");
      return kExitUsage;
    }
  }
  const HANDLE file = CreateFileW(
      argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Refused(argv[1]);
  const HANDLE mapping =
      CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) {
    CloseHandle(file);
    return Refused(L"CreateFileMapping");
  }
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) {
    CloseHandle(mapping);
    CloseHandle(file);
    return Refused(L"MapViewOfFile");
  }
  Say("mapped");
  if (hold_ms < 0)
    WaitForEndOfInput();
  else
    Sleep(static_cast<DWORD>(hold_ms));
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(file);
  Say("released");
  return kExitReleased;
}
