// new_console [--hidden] --until=TEXT -- PROGRAM [ARGUMENT...]
//
// Runs PROGRAM in a console made for it alone, as Explorer does for a
// double click (CREATE_NEW_CONSOLE), or with --hidden in one without a
// window, as a service starting a console program does (CREATE_NO_WINDOW).
// Its standard output is a pipe whose lines are copied here as they come.
// Once a line holding TEXT has come, the program is past its start and
// this one joins its console, to see whether the program waits for a key
// before its console goes: when the console shows "Nacisnij dowolny
// klawisz", prints "waits for a key: <that row>" and types Space into the
// console; when the program ends first, prints "ended without waiting".
// Last it prints "exit N" with the program's exit code and ends with it.
//
// Ends with 98 when neither came within 30 seconds (the program is ended
// then), 97 when the program could not be started, 96 for bad arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD kWaitMs = 30000;
constexpr DWORD kLookMs = 20;
constexpr wchar_t kPrompt[] = L"Nacisnij dowolny klawisz";

std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
    return arg;
  std::wstring q = L"\"";
  for (wchar_t c : arg) {
    if (c == L'"') q += L'\\';
    q += c;
  }
  return q + L"\"";
}

// The row of the console's window that holds the prompt; empty when none
// does.
std::wstring PromptRow() {
  const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return L"";
  CONSOLE_SCREEN_BUFFER_INFO info{};
  std::wstring found;
  if (GetConsoleScreenBufferInfo(out, &info)) {
    const SHORT cols = info.dwSize.X;
    std::wstring row(cols, L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y && found.empty(); ++y) {
      DWORD got = 0;
      ReadConsoleOutputCharacterW(out, row.data(), cols, COORD{0, y}, &got);
      if (row.find(kPrompt) != std::wstring::npos) {
        found = row;
        while (!found.empty() && (found.back() == L' ' || found.back() == 0))
          found.pop_back();
      }
    }
  }
  CloseHandle(out);
  return found;
}

void TypeSpace() {
  const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD r[2] = {};
  for (int i = 0; i < 2; ++i) {
    r[i].EventType = KEY_EVENT;
    r[i].Event.KeyEvent.bKeyDown = i == 0;
    r[i].Event.KeyEvent.wRepeatCount = 1;
    r[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
    r[i].Event.KeyEvent.wVirtualScanCode = 0x39;
    r[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
  }
  DWORD done = 0;
  WriteConsoleInputW(in, r, 2, &done);
  CloseHandle(in);
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 0x80 ? static_cast<char>(c) : '?';
  return s;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  bool hidden = false;
  std::string until;
  int i = 1;
  for (; i < argc && std::wcscmp(argv[i], L"--") != 0; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--hidden") {
      hidden = true;
    } else if (a.rfind(L"--until=", 0) == 0) {
      until = Narrow(a.substr(8));
    } else {
      break;
    }
  }
  if (i + 1 >= argc || std::wcscmp(argv[i], L"--") != 0 || until.empty()) {
    std::fprintf(stderr,
                 "usage: new_console [--hidden] --until=TEXT -- PROGRAM [ARG...]\n");
    return 96;
  }
  std::wstring command;
  for (int k = i + 1; k < argc; ++k)
    command += (command.empty() ? L"" : L" ") + Quoted(argv[k]);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE from_child = nullptr, child_out = nullptr;
  CreatePipe(&from_child, &child_out, &inherit, 0);
  SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = child_out;
  si.hStdError = child_out;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                      hidden ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE, nullptr,
                      nullptr, &si, &pi)) {
    std::fprintf(stderr, "new_console: cannot start the program (%lu)\n",
                 GetLastError());
    return 97;
  }
  CloseHandle(child_out);

  // The program's lines until the one that shows it is past its start.
  std::string line;
  bool seen = false;
  for (char c; !seen;) {
    DWORD got = 0;
    if (!ReadFile(from_child, &c, 1, &got, nullptr) || got == 0) break;
    if (c == '\r') continue;
    if (c != '\n') {
      line += c;
      continue;
    }
    Say(line);
    seen = line.find(until) != std::string::npos;
    line.clear();
  }

  FreeConsole();
  const bool joined = AttachConsole(pi.dwProcessId) != 0;
  int result = -1;
  for (DWORD waited = 0; waited < kWaitMs && result < 0; waited += kLookMs) {
    const std::wstring row = joined ? PromptRow() : L"";
    if (!row.empty()) {
      Say("waits for a key: " + Narrow(row));
      TypeSpace();
      result = 0;
    } else if (WaitForSingleObject(pi.hProcess, kLookMs) == WAIT_OBJECT_0) {
      Say("ended without waiting");
      result = 0;
    }
  }
  if (result < 0) {
    Say("neither a prompt nor the end came");
    TerminateProcess(pi.hProcess, 98);
    return 98;
  }
  // Its end; then the rest of its lines, as far as they have come: the
  // console's own process may hold the pipe open after it.
  WaitForSingleObject(pi.hProcess, kWaitMs);
  FreeConsole();
  for (char c;;) {
    DWORD ready = 0, got = 0;
    if (!PeekNamedPipe(from_child, nullptr, 0, nullptr, &ready, nullptr) ||
        ready == 0 || !ReadFile(from_child, &c, 1, &got, nullptr) || got == 0)
      break;
    if (c == '\r') continue;
    if (c == '\n') {
      Say(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) Say(line);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  Say("exit " + std::to_string(code));
  return static_cast<int>(code);
}
