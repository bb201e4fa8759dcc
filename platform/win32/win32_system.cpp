// The Windows environment and clock backends, the command line and the
// program's own file name, and the host's file-name facts.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/win32/win32_text.h"

namespace platform {

namespace {

// The process environment, read at every lookup. Windows' own entries for
// the current folder of each drive ("=C:=C:\...") have no name and are
// passed over.
class Win32Environment : public Environment {
 public:
  bool Get(std::string_view name, std::string* value) override {
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) return false;
    bool found = false;
    for (const wchar_t* entry = block; *entry != L'\0' && !found;
         entry += std::wstring_view(entry).size() + 1) {
      const std::string var = Utf8FromWide(entry);
      const size_t eq = var.find('=', 1);
      if (eq == std::string::npos) continue;
      if (SameNameIgnoringCase(std::string_view(var).substr(0, eq), name)) {
        value->assign(var, eq + 1);
        found = true;
      }
    }
    FreeEnvironmentStringsW(block);
    return found;
  }

  // The session's user name (the call that asks the system for it lives
  // in a library the program does not load).
  std::string UserName() override {
    std::string name;
    return Get("USERNAME", &name) ? name : std::string();
  }

  std::string StationName() override {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size)) return {};
    return Utf8FromWide(std::wstring_view(name, size));
  }
};

class Win32Clock : public Clock {
 public:
  // The performance counter: the tick count moves in steps of 10 to 16 ms.
  int64_t NowMs() override {
    static const int64_t frequency = [] {
      LARGE_INTEGER f;
      QueryPerformanceFrequency(&f);
      return static_cast<int64_t>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<int64_t>(now.QuadPart / frequency * 1000 +
                                now.QuadPart % frequency * 1000 / frequency);
  }

  void Sleep(int ms) override {
    if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
  }

  // FILETIME counts 100 ns from 1601-01-01 UTC.
  int64_t UtcMicros() override {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t ticks = (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10) - int64_t{11644473600} * 1000000;
  }

  LocalTime Local() override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return LocalTime{t.wYear, t.wMonth,  t.wDay,      t.wHour,
                     t.wMinute, t.wSecond, t.wDayOfWeek};
  }

  // Beep plays the tone and returns when it has ended; where it returns
  // early (no speaker), the rest of the length is waited for.
  void Tone(int hz, int ms) override {
    if (ms <= 0) return;
    const int64_t start = NowMs();
    if (hz >= 37 && hz <= 32767)
      Beep(static_cast<DWORD>(hz), static_cast<DWORD>(ms));
    const int64_t left = start + ms - NowMs();
    if (left > 0) Sleep(static_cast<int>(left));
  }
};

}  // namespace

Environment& HostEnvironment() {
  static Win32Environment env;
  return env;
}

Clock& HostClock() {
  static Win32Clock clock;
  return clock;
}

// The arguments as Windows gives them, split here (SplitCommandLine); a
// process started with no command line at all gets the C runtime's.
std::vector<std::string> CommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  const wchar_t* line = GetCommandLineW();
  if (line == nullptr || *line == L'\0') {
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
      args.emplace_back(argv[i]);
    return args;
  }
  for (const std::wstring& arg : SplitCommandLine(line))
    args.push_back(Utf8FromWide(arg));
  return args;
}

std::string ProgramFileName(const char* argv0) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return argv0 != nullptr ? argv0 : "";
    if (n < buf.size()) {
      buf.resize(n);
      return Utf8FromWide(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

char PathSeparator() { return '\\'; }

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

int LongestRootLength() { return 3; }  // "C:\"

int MemoryPageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize > 0 ? static_cast<int>(info.dwPageSize) : 4096;
}

// Large pages on Windows need the right to lock pages in memory, which an
// ordinary user does not hold: none are asked for.
size_t LargePageSize() { return 0; }

void AdviseLargePages(void*, size_t) {}

}  // namespace platform
