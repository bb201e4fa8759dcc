// Runs a program in this console and works its console input while it
// runs, step by step, as a person at the console would: waits for texts
// on the console's window, clicks the mouse, types keys, asks to end. For
// tests of the Windows console under a console that gives no mouse events
// of its own (wine's on a terminal).
//
//   console_feed STEP... -- PROGRAM [ARGUMENT...]
//
// Steps, in order, once the program has started:
//   wait=TEXT      until the window shows TEXT somewhere
//   gone=TEXT      until the window no longer shows TEXT
//   click=X,Y      left button pressed and released at the window's cell
//                  X, Y (0-based); click=X,Y,2 the right button
//   key=VK,SCAN,CH,STATE   a key pressed and released: the virtual key, scan
//                  code, UTF-16 character and control-key state, in hex
//   break          Ctrl+Break for the console's programs
//   size=COLS,ROWS the console's active buffer and its window made that
//                  large, as a person dragging the window's edge does (the
//                  console tells its programs with a size event)
// Ends with the program's exit code once it has ended; with 98 when a wait
// did not come true within 30 seconds or a size was refused (the program
// is ended then), 97 when
// the program could not be started, 96 for a step it does not know.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitMs = 30000;
constexpr DWORD kLookMs = 20;

HANDLE g_in;

// The console's active buffer (a program may show one of its own).
struct ActiveBuffer {
  ActiveBuffer()
      : h(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr)) {}
  ~ActiveBuffer() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  HANDLE h;
};

// What the console's window shows, row by row.
std::vector<std::wstring> Window() {
  const ActiveBuffer active;
  const HANDLE out = active.h;
  CONSOLE_SCREEN_BUFFER_INFO info;
  std::vector<std::wstring> rows;
  if (!GetConsoleScreenBufferInfo(out, &info)) return rows;
  const SHORT cols = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  std::vector<CHAR_INFO> cells(cols);
  for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
    SMALL_RECT rect{info.srWindow.Left, y, info.srWindow.Right, y};
    std::wstring row(cols, L' ');
    if (ReadConsoleOutputW(out, cells.data(), COORD{cols, 1}, COORD{0, 0},
                           &rect))
      for (SHORT x = 0; x < cols; ++x)
        if (cells[x].Char.UnicodeChar != 0) row[x] = cells[x].Char.UnicodeChar;
    rows.push_back(row);
  }
  return rows;
}

bool Shows(const std::wstring& text) {
  for (const std::wstring& row : Window())
    if (row.find(text) != std::wstring::npos) return true;
  return false;
}

bool WaitUntil(const std::wstring& text, bool shown) {
  for (DWORD waited = 0; waited < kWaitMs; waited += kLookMs) {
    if (Shows(text) == shown) return true;
    Sleep(kLookMs);
  }
  return false;
}

// The active buffer COLS x ROWS with a window as large: the window first
// where it must shrink before the buffer can, then the buffer, then the
// window again where it grows.
bool Resize(int cols, int rows) {
  const ActiveBuffer buffer;
  const HANDLE active = buffer.h;
  if (active == INVALID_HANDLE_VALUE) return false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(active, &info);
  const SHORT w = static_cast<SHORT>(cols), h = static_cast<SHORT>(rows);
  SMALL_RECT smaller{0, 0,
                     static_cast<SHORT>(std::min<int>(w, info.dwSize.X) - 1),
                     static_cast<SHORT>(std::min<int>(h, info.dwSize.Y) - 1)};
  SMALL_RECT whole{0, 0, static_cast<SHORT>(w - 1), static_cast<SHORT>(h - 1)};
  const bool ok = SetConsoleWindowInfo(active, TRUE, &smaller) &&
                  SetConsoleScreenBufferSize(active, COORD{w, h}) &&
                  SetConsoleWindowInfo(active, TRUE, &whole);
  return ok;
}

void Write(const INPUT_RECORD& r) {
  DWORD done = 0;
  WriteConsoleInputW(g_in, &r, 1, &done);
}

void Click(int x, int y, DWORD button) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(ActiveBuffer().h, &info);
  INPUT_RECORD r{};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwMousePosition =
      COORD{static_cast<SHORT>(info.srWindow.Left + x),
            static_cast<SHORT>(info.srWindow.Top + y)};
  r.Event.MouseEvent.dwButtonState = button;
  Write(r);
  r.Event.MouseEvent.dwButtonState = 0;
  Write(r);
}

void Key(WORD vk, WORD scan, WCHAR ch, DWORD state) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = TRUE;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.wVirtualScanCode = scan;
  r.Event.KeyEvent.uChar.UnicodeChar = ch;
  r.Event.KeyEvent.dwControlKeyState = state;
  Write(r);
  r.Event.KeyEvent.bKeyDown = FALSE;
  Write(r);
}

// The steps take no part in the console's requests to end.
BOOL WINAPI IgnoreEnding(DWORD) { return TRUE; }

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

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  int split = 1;
  while (split < argc && std::wcscmp(argv[split], L"--") != 0) ++split;
  if (split + 1 >= argc) {
    std::fprintf(stderr, "usage: console_feed STEP... -- PROGRAM [ARG...]\n");
    return 96;
  }
  g_in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
  SetConsoleCtrlHandler(IgnoreEnding, TRUE);

  std::wstring command;
  for (int i = split + 1; i < argc; ++i)
    command += (command.empty() ? L"" : L" ") + Quoted(argv[i]);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "console_feed: cannot start the program (%lu)\n",
                 GetLastError());
    return 97;
  }

  for (int i = 1; i < split; ++i) {
    const std::wstring step = argv[i];
    const size_t eq = step.find(L'=');
    const std::wstring name = step.substr(0, eq);
    const std::wstring value = eq == std::wstring::npos ? L"" : step.substr(eq + 1);
    bool ok = true;
    if (name == L"wait" || name == L"gone") {
      ok = WaitUntil(value, name == L"wait");
    } else if (name == L"click") {
      int x = 0, y = 0, b = 1;
      std::swscanf(value.c_str(), L"%d,%d,%d", &x, &y, &b);
      Click(x, y, b == 2 ? RIGHTMOST_BUTTON_PRESSED : FROM_LEFT_1ST_BUTTON_PRESSED);
    } else if (name == L"key") {
      unsigned vk = 0, scan = 0, ch = 0, state = 0;
      std::swscanf(value.c_str(), L"%x,%x,%x,%x", &vk, &scan, &ch, &state);
      Key(static_cast<WORD>(vk), static_cast<WORD>(scan),
          static_cast<WCHAR>(ch), state);
    } else if (name == L"size") {
      int cols = 0, rows = 0;
      std::swscanf(value.c_str(), L"%d,%d", &cols, &rows);
      ok = cols > 0 && rows > 0 && Resize(cols, rows);
    } else if (name == L"break") {
      GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0);
    } else {
      std::fprintf(stderr, "console_feed: no step %ls\n", step.c_str());
      TerminateProcess(pi.hProcess, 96);
      return 96;
    }
    if (!ok) {
      std::fprintf(stderr, "console_feed: %ls did not come\n", step.c_str());
      TerminateProcess(pi.hProcess, 98);
      return 98;
    }
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  return static_cast<int>(code);
}
