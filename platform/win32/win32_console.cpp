#include "platform/win32/win32_console.h"

#include <winternl.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/host.h"
#include "platform/words.h"
#include "platform/win32/win32_cells.h"
#include "platform/win32/win32_ending.h"
#include "platform/win32/win32_keys.h"
#include "platform/win32/win32_streams.h"

namespace platform {

namespace {

// Cells per console read or write: older consoles refuse calls of more
// than about 64 KiB.
constexpr int kCellsPerCall = 8000;

// Input records taken from the console input per read.
constexpr DWORD kRecordsPerRead = 64;

SHORT Short(int v) { return static_cast<SHORT>(v); }

}  // namespace

Win32Console::Win32Console(HANDLE out, HANDLE in, ByteSink* lines,
                           ByteSink* reports, bool reports_share_lines)
    : out_(out),
      in_(in),
      lines_(lines),
      reports_(reports),
      reports_share_lines_(reports_share_lines) {}

bool Win32Console::Start() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
  left_ = info.srWindow.Left;
  top_ = info.srWindow.Top;
  cols_ = std::max(info.srWindow.Right - info.srWindow.Left + 1, 0);
  rows_ = std::max(info.srWindow.Bottom - info.srWindow.Top + 1, 0);
  win_cols_ = cols_;
  win_rows_ = rows_;
  buffer_cols_ = info.dwSize.X;
  buffer_rows_ = info.dwSize.Y;
  cursor_col_ =
      std::clamp(info.dwCursorPosition.X - left_, 0, std::max(cols_ - 1, 0));
  cursor_row_ =
      std::clamp(info.dwCursorPosition.Y - top_, 0, std::max(rows_ - 1, 0));

  shown_.assign(static_cast<size_t>(cols_) * rows_, Cell{' ', 0x07});
  const int rows_per_call = std::max(kCellsPerCall / std::max(cols_, 1), 1);
  std::vector<CHAR_INFO> buf;
  for (int first = 0; first < rows_; first += rows_per_call) {
    const int n = std::min(rows_per_call, rows_ - first);
    buf.assign(static_cast<size_t>(cols_) * n, CHAR_INFO{});
    SMALL_RECT rect{Short(left_), Short(top_ + first), Short(left_ + cols_ - 1),
                    Short(top_ + first + n - 1)};
    if (!ReadConsoleOutputW(out_, buf.data(), COORD{Short(cols_), Short(n)},
                            COORD{0, 0}, &rect))
      continue;
    for (size_t i = 0; i < buf.size(); ++i)
      shown_[static_cast<size_t>(first) * cols_ + i] = FromConsoleChar(
          ConsoleChar{static_cast<char16_t>(buf[i].Char.UnicodeChar),
                      buf[i].Attributes});
  }

  if (GetConsoleCursorInfo(out_, &saved_cursor_)) {
    cursor_percent_ = static_cast<int>(saved_cursor_.dwSize);
  } else {
    saved_cursor_ = CONSOLE_CURSOR_INFO{25, TRUE};
  }
  shape_ = ShapeCodeOf(CursorLook{cursor_percent_, saved_cursor_.bVisible != 0},
                       rows_);

  have_out_mode_ = GetConsoleMode(out_, &saved_out_mode_) != 0;
  have_in_mode_ = GetConsoleMode(in_, &saved_in_mode_) != 0;
  // The lines on standard output: nothing is drawn until a window opens.
  draw_ = lines_ != nullptr ? nullptr : out_;
  started_ = true;
  SetInputMode();
  return true;
}

void Win32Console::SetInputMode() {
  if (!have_in_mode_) return;
  // Ctrl+C stays a request to end (the control handler) and size changes
  // are reported. Where windows can be clicked the mouse is reported and
  // quick-edit is off (left out of the extended flags); over redirected
  // lines without windows, the console keeps its own quick-edit.
  DWORD mode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
  if (draw_ != nullptr) {
    mode |= ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;
  } else if (saved_in_mode_ & ENABLE_EXTENDED_FLAGS) {
    mode |= saved_in_mode_ & (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE |
                              ENABLE_INSERT_MODE);
  }
  SetConsoleMode(in_, mode);
}

void Win32Console::SetLinesUnderWindows(const Cell* cells, int cols, int rows,
                                        int cursor_col, int cursor_row) {
  ConsoleWriteGuard guard;
  const bool open = cells != nullptr && cols > 0 && rows > 0;
  if (!open) {
    lines_under_.clear();
  } else {
    lines_under_.assign(cells, cells + static_cast<size_t>(cols) * rows);
    lines_cols_ = cols;
    lines_cursor_col_ = cursor_col;
    lines_cursor_row_ = cursor_row;
  }
  if (!started_ || lines_ == nullptr || open == windows_open_) {
    windows_open_ = open;
    return;
  }
  windows_open_ = open;
  if (open) {
    ShowOwnBuffer();
  } else {
    ShowConsoleBuffer();
  }
}

void Win32Console::ShowOwnBuffer() {
  if (own_ == nullptr) {
    own_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (own_ == INVALID_HANDLE_VALUE) own_ = nullptr;
    if (own_ == nullptr) return;  // the windows are not shown
  }
  // As large as the console's window is now: the screen at its top-left,
  // cut to it, and no rows beside it to scroll to.
  CONSOLE_SCREEN_BUFFER_INFO info;
  int cols = cols_, rows = rows_;
  if (GetConsoleScreenBufferInfo(out_, &info)) {
    cols = std::max(info.srWindow.Right - info.srWindow.Left + 1, 1);
    rows = std::max(info.srWindow.Bottom - info.srWindow.Top + 1, 1);
  }
  SMALL_RECT one{0, 0, 0, 0};
  SetConsoleWindowInfo(own_, TRUE, &one);
  SetConsoleScreenBufferSize(own_, COORD{Short(cols), Short(rows)});
  SMALL_RECT whole{0, 0, Short(cols - 1), Short(rows - 1)};
  SetConsoleWindowInfo(own_, TRUE, &whole);
  DWORD done = 0;
  FillConsoleOutputCharacterW(own_, L' ', static_cast<DWORD>(cols * rows),
                              COORD{0, 0}, &done);
  FillConsoleOutputAttribute(own_, 0x07, static_cast<DWORD>(cols * rows),
                             COORD{0, 0}, &done);
  draw_ = own_;
  if (!ReadWindow()) {
    draw_ = nullptr;
    return;
  }
  WriteRows(0, rows_ - 1);
  ShowCursorShape();
  PlaceCursor();
  SetConsoleActiveScreenBuffer(own_);
  SetInputMode();
}

void Win32Console::ShowConsoleBuffer() {
  if (draw_ == nullptr) return;
  draw_ = nullptr;
  SetConsoleActiveScreenBuffer(out_);
  SetInputMode();
}

bool Win32Console::ReadWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (draw_ == nullptr || !GetConsoleScreenBufferInfo(draw_, &info))
    return false;
  left_ = info.srWindow.Left;
  top_ = info.srWindow.Top;
  win_cols_ = std::max(info.srWindow.Right - info.srWindow.Left + 1, 0);
  win_rows_ = std::max(info.srWindow.Bottom - info.srWindow.Top + 1, 0);
  buffer_cols_ = info.dwSize.X;
  buffer_rows_ = info.dwSize.Y;
  return true;
}

void Win32Console::Refit() {
  ConsoleWriteGuard guard;
  if (!started_ || !ReadWindow()) return;
  WriteRows(0, rows_ - 1);
  PlaceCursor();
}

void Win32Console::Restore() {
  ConsoleWriteGuard guard;
  if (!started_) return;
  if (lines_ != nullptr) {
    // The console's own buffer never showed the lines: it is as it was.
    ShowConsoleBuffer();
    lines_under_.clear();
  } else if (!lines_under_.empty()) {
    // The lines where they stand, cut to the window; the cursor at the
    // start of the line after its own (at it, when it starts a line).
    const int rows = static_cast<int>(lines_under_.size()) / lines_cols_;
    for (int row = 0; row < std::min(rows, rows_); ++row)
      std::copy_n(lines_under_.begin() + static_cast<long>(row) * lines_cols_,
                  std::min(lines_cols_, cols_),
                  shown_.begin() + static_cast<long>(row) * cols_);
    lines_under_.clear();
    WriteRows(0, rows_ - 1);
    const int shown_rows = std::max(std::min(rows_, win_rows_), 1);
    int row = std::max(lines_cursor_row_, 0) + (lines_cursor_col_ > 0 ? 1 : 0);
    if (row >= shown_rows) {
      ScrollUp(row - shown_rows + 1);
      row = shown_rows - 1;
    }
    cursor_col_ = 0;
    cursor_row_ = row;
    PlaceCursor();
  }
  started_ = false;
  if (have_in_mode_) SetConsoleMode(in_, saved_in_mode_);
  if (have_out_mode_) SetConsoleMode(out_, saved_out_mode_);
  SetConsoleCursorInfo(out_, &saved_cursor_);
}

void Win32Console::ReadCells(Cell* out) {
  std::copy(shown_.begin(), shown_.end(), out);
}

void Win32Console::PushCells(int offset, int count, const Cell* cells) {
  int first = 0, last = 0;
  if (!RowsOfRun(offset, count, cols_, rows_, &first, &last)) return;
  const int begin = std::max(offset, 0);
  const int end = std::min(offset + count, cols_ * rows_);
  std::copy(cells + (begin - offset), cells + (end - offset),
            shown_.begin() + begin);
  ConsoleWriteGuard guard;
  WriteRows(first, last);
}

void Win32Console::WriteRows(int first, int last) {
  if (draw_ == nullptr) return;
  const int cols = std::min(cols_, win_cols_);
  last = std::min(last, std::min(rows_, win_rows_) - 1);
  if (cols <= 0 || first > last) return;
  const int rows_per_call = std::max(kCellsPerCall / std::max(cols_, 1), 1);
  std::vector<CHAR_INFO> buf;
  for (int row = first; row <= last; row += rows_per_call) {
    const int n = std::min(rows_per_call, last - row + 1);
    buf.resize(static_cast<size_t>(cols_) * n);
    for (size_t i = 0; i < buf.size(); ++i) {
      const ConsoleChar c =
          ToConsoleChar(shown_[static_cast<size_t>(row) * cols_ + i]);
      buf[i].Char.UnicodeChar = static_cast<WCHAR>(c.ch);
      buf[i].Attributes = c.attr;
    }
    SMALL_RECT rect{Short(left_), Short(top_ + row), Short(left_ + cols - 1),
                    Short(top_ + row + n - 1)};
    WriteConsoleOutputW(draw_, buf.data(), COORD{Short(cols_), Short(n)},
                        COORD{0, 0}, &rect);
  }
}

void Win32Console::ScrollUp(int rows) {
  ConsoleWriteGuard guard;
  if (rows <= 0) return;
  int n = std::min(rows, rows_);
  if (draw_ == out_) {
    // The window moves down the buffer while it has rows below it, so the
    // rows that leave it stay above it; the rest scrolls the buffer.
    const ScrollPlan plan = PlanScroll(rows, top_, win_rows_, buffer_rows_);
    int up = plan.buffer_up;
    if (plan.window_down > 0) {
      SMALL_RECT window{Short(left_), Short(top_ + plan.window_down),
                        Short(left_ + win_cols_ - 1),
                        Short(top_ + plan.window_down + win_rows_ - 1)};
      if (SetConsoleWindowInfo(out_, TRUE, &window)) {
        top_ += plan.window_down;
      } else {
        up += plan.window_down;
      }
    }
    if (up > 0) {
      SMALL_RECT moved{0, Short(up), Short(buffer_cols_ - 1),
                       Short(buffer_rows_ - 1)};
      CHAR_INFO fill{};
      fill.Char.UnicodeChar = L' ';
      fill.Attributes = 0x07;
      ScrollConsoleScreenBufferW(out_, &moved, nullptr, COORD{0, 0}, &fill);
    }
    n = std::min(plan.window_down + plan.buffer_up, rows_);
    if (n <= 0) return;
  }
  std::copy(shown_.begin() + static_cast<long>(n) * cols_, shown_.end(),
            shown_.begin());
  std::fill(shown_.end() - static_cast<long>(n) * cols_, shown_.end(),
            Cell{' ', 0x07});
  if (draw_ == nullptr) return;
  if (draw_ == out_) {
    // The rows that came into the window from below it.
    WriteRows(std::max(std::min(rows_, win_rows_) - n, 0), rows_ - 1);
  } else {
    WriteRows(0, rows_ - 1);
  }
  PlaceCursor();
}

void Win32Console::SetCursorPos(int col, int row) {
  ConsoleWriteGuard guard;
  cursor_col_ = col;
  cursor_row_ = row;
  PlaceCursor();
}

void Win32Console::PlaceCursor() {
  if (draw_ == nullptr) return;
  // Kept inside the window: a cursor outside it would make the console
  // scroll the window to it.
  const int col = std::clamp(cursor_col_, 0, std::max(win_cols_ - 1, 0));
  const int row = std::clamp(cursor_row_, 0, std::max(win_rows_ - 1, 0));
  SetConsoleCursorPosition(draw_, COORD{Short(left_ + col), Short(top_ + row)});
}

void Win32Console::GetCursorPos(int* col, int* row) const {
  *col = cursor_col_;
  *row = cursor_row_;
}

void Win32Console::SetCursorShape(uint16_t code) {
  ConsoleWriteGuard guard;
  const CursorLook look = LookOfShape(code, rows_, cursor_percent_);
  cursor_percent_ = look.percent;
  shape_ = code;
  ShowCursorShape();
}

void Win32Console::ShowCursorShape() {
  if (draw_ == nullptr) return;
  const CursorLook look = LookOfShape(shape_, rows_, cursor_percent_);
  CONSOLE_CURSOR_INFO info{static_cast<DWORD>(look.percent),
                           look.visible ? TRUE : FALSE};
  SetConsoleCursorInfo(draw_, &info);
}

// MessageBeep lives in user32, which a run that shows no box never needs:
// it is loaded with the first bell, not with the program.
void Win32Console::Bell() {
  using BeepCall = BOOL(WINAPI*)(UINT);
  static const BeepCall beep = [] {
    const HMODULE user32 = LoadLibraryW(L"user32.dll");
    const FARPROC found =
        user32 != nullptr ? GetProcAddress(user32, "MessageBeep") : nullptr;
    return reinterpret_cast<BeepCall>(reinterpret_cast<void (*)()>(found));
  }();
  if (beep != nullptr) beep(MB_ICONWARNING);
}

void Win32Console::WritePlain(std::string_view utf8) {
  if (lines_ == nullptr || utf8.empty()) return;
  lines_->Write(utf8);
  line_open_ = utf8.back() != '\n';
}

void Win32Console::WriteReport(std::string_view utf8) {
  if (reports_ == nullptr || utf8.empty()) return;
  // A report never goes on at the end of an open line of the same file.
  if (reports_share_lines_ && line_open_) {
    std::string line(1, '\n');
    line += utf8;
    reports_->Write(line);
    line_open_ = false;
    return;
  }
  reports_->Write(utf8);
}

void Win32Console::ReadInput() {
  // Waiting on the input with no time is how a look at it is asked for
  // without blocking; a console (wine's on a terminal among them) takes in
  // what was typed when it is asked.
  if (WaitForSingleObject(in_, 0) != WAIT_OBJECT_0) return;
  INPUT_RECORD records[kRecordsPerRead];
  bool resized = false;
  for (;;) {
    DWORD peeked = 0;
    if (!PeekConsoleInputW(in_, records, kRecordsPerRead, &peeked) ||
        peeked == 0)
      break;
    // What was peeked is there: reading it does not wait.
    DWORD got = 0;
    if (!ReadConsoleInputW(in_, records, peeked, &got)) break;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
        const ConsoleKeyEvent e{
            k.bKeyDown != 0, k.wVirtualKeyCode, k.wVirtualScanCode,
            static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState};
        KeyEntry key;
        if (KeyFromEvent(e, &key)) {
          for (WORD n = std::max<WORD>(k.wRepeatCount, 1); n > 0; --n)
            keys_.push_back(key);
        }
      } else if (r.EventType == MOUSE_EVENT) {
        const MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
        const ConsoleMouseEvent e{m.dwMousePosition.X, m.dwMousePosition.Y,
                                  m.dwButtonState, m.dwEventFlags};
        MouseEntry mouse;
        if (MouseFromEvent(e, left_, top_, &mouse)) mice_.push_back(mouse);
      } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized = true;
      }
    }
    if (got < kRecordsPerRead) break;
  }
  if (resized) Refit();
}

bool Win32Console::KeyWaiting() {
  ReadInput();
  return !keys_.empty();
}

bool Win32Console::PollKey(KeyEntry* out) {
  ReadInput();
  if (keys_.empty()) return false;
  *out = keys_.front();
  keys_.pop_front();
  return true;
}

void Win32Console::DiscardInput() {
  // A size change among what is thrown away still counts.
  ReadInput();
  keys_.clear();
  mice_.clear();
}

bool Win32Console::PollMouse(MouseEntry* out) {
  ReadInput();
  if (mice_.empty()) return false;
  *out = mice_.front();
  mice_.pop_front();
  return true;
}

// ---- The console of the process -------------------------------------------

namespace {

Win32Console* g_taken = nullptr;
HANDLE g_taken_in = nullptr;
HANDLE g_taken_out = nullptr;
bool g_own_console = false;

void RestoreTaken() {
  if (g_taken != nullptr) g_taken->Restore();
}

void RestoreOnAbort(int sig) {
  RestoreTaken();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

LPTOP_LEVEL_EXCEPTION_FILTER g_next_filter = nullptr;

LONG WINAPI RestoreOnCrash(EXCEPTION_POINTERS* info) {
  RestoreTaken();
  return g_next_filter != nullptr ? g_next_filter(info)
                                  : EXCEPTION_CONTINUE_SEARCH;
}

// Keys that type nothing by themselves do not count as the key pressed.
bool CountsAsAKey(WORD vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
    default:
      return true;
  }
}

// At the end of a run on a console of its own: the lines stay until a key
// is pressed. Not when the end was asked for (Ctrl+C, the window closing).
void WaitForAKeyInOwnConsole() {
  if (!g_own_console || EndingRequested()) return;
  RestoreTaken();
  // What was typed before the prompt does not answer it.
  FlushConsoleInputBuffer(g_taken_in);
  const std::string text = std::string("\r\n") + std::string(words::kPressAnyKey);
  ConsoleTextSink(g_taken_out).Write(text);
  for (;;) {
    if (WaitForSingleObject(g_taken_in, INFINITE) != WAIT_OBJECT_0) return;
    INPUT_RECORD r;
    DWORD got = 0;
    if (!ReadConsoleInputW(g_taken_in, &r, 1, &got) || got == 0) return;
    if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown &&
        CountsAsAKey(r.Event.KeyEvent.wVirtualKeyCode))
      return;
  }
}

HANDLE OpenConsoleFile(const wchar_t* name) {
  const HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// The process that started this one; 0 when none did (a Unix process
// under wine).
ULONG_PTR ParentProcessId() {
  PROCESS_BASIC_INFORMATION info{};
  ULONG got = 0;
  if (NtQueryInformationProcess(GetCurrentProcess(), ProcessBasicInformation,
                                &info, sizeof info, &got) != 0)
    return 1;  // not known: taken as started by a Windows process
  return info.InheritedFromUniqueProcessId;
}

}  // namespace

bool ConsoleOfItsOwn() {
  DWORD ids[2];
  return GetConsoleProcessList(ids, 2) == 1 && GetConsoleWindow() != nullptr &&
         ParentProcessId() != 0;
}

Console* TakeProcessConsole() {
  const HANDLE std_out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE std_err = GetStdHandle(STD_ERROR_HANDLE);
  const bool redirected = !IsConsoleHandle(std_out);
  // Standard output, or, when it is redirected, the process's console.
  const HANDLE out = redirected ? OpenConsoleFile(L"CONOUT$") : std_out;
  if (out == nullptr) return nullptr;
  CONSOLE_SCREEN_BUFFER_INFO info;
  // Keys come from the console itself, so that they come with standard
  // input redirected too.
  const HANDLE in = GetConsoleScreenBufferInfo(out, &info)
                        ? OpenConsoleFile(L"CONIN$")
                        : nullptr;
  if (in == nullptr) {
    if (redirected) CloseHandle(out);
    return nullptr;
  }
  // Never destroyed: the exit handlers may still use it and its streams.
  // Reports go to standard error where the screen is not shown on it: a
  // file or a pipe, or the console when the lines go elsewhere.
  ByteSink* lines = nullptr;
  ByteSink* reports = nullptr;
  if (redirected) {
    lines = new Cp852LineSink(std_out);
    reports = NewStreamSink(std_err);
  } else if (!IsConsoleHandle(std_err)) {
    reports = new Cp852LineSink(std_err);
  }
  auto* console = new Win32Console(out, in, lines, reports,
                                   redirected && SameFile(std_out, std_err));
  g_own_console = ConsoleOfItsOwn();
  if (!console->Start()) {
    CloseHandle(in);
    if (redirected) CloseHandle(out);
    delete console;
    return nullptr;
  }
  g_taken = console;
  g_taken_in = in;
  g_taken_out = out;
  SetConsoleRestore(RestoreTaken);
  SetConsoleReturn(RestoreTaken);
  InstallEndingHandler();
  // Run in the reverse order: the wait puts the console back first.
  std::atexit(RestoreTaken);
  std::atexit(WaitForAKeyInOwnConsole);
  std::signal(SIGABRT, RestoreOnAbort);
  g_next_filter = SetUnhandledExceptionFilter(RestoreOnCrash);
  return console;
}

}  // namespace platform
