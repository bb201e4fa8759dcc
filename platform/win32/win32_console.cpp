#include "platform/win32/win32_console.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "platform/host.h"
#include "platform/win32/win32_cells.h"
#include "platform/win32/win32_ending.h"
#include "platform/win32/win32_keys.h"

namespace platform {

namespace {

// Cells per console read or write: older consoles refuse calls of more
// than about 64 KiB.
constexpr int kCellsPerCall = 8000;

// Input records taken from the console input per read.
constexpr DWORD kRecordsPerRead = 64;

SHORT Short(int v) { return static_cast<SHORT>(v); }

}  // namespace

Win32Console::Win32Console(HANDLE out, HANDLE in) : out_(out), in_(in) {}

bool Win32Console::Start() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
  left_ = info.srWindow.Left;
  top_ = info.srWindow.Top;
  cols_ = std::max(info.srWindow.Right - info.srWindow.Left + 1, 0);
  rows_ = std::max(info.srWindow.Bottom - info.srWindow.Top + 1, 0);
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
  // Ctrl+C stays a request to end (the control handler), the mouse is
  // reported, and quick-edit is off: it is left out of the extended flags.
  if (have_in_mode_)
    SetConsoleMode(in_, ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT |
                            ENABLE_EXTENDED_FLAGS);
  started_ = true;
  return true;
}

void Win32Console::SetLinesUnderWindows(const Cell* cells, int cols, int rows,
                                        int cursor_col, int cursor_row) {
  ConsoleWriteGuard guard;
  if (cells == nullptr || cols <= 0 || rows <= 0) {
    lines_.clear();
    return;
  }
  lines_.assign(cells, cells + static_cast<size_t>(cols) * rows);
  lines_cols_ = cols;
  lines_cursor_col_ = cursor_col;
  lines_cursor_row_ = cursor_row;
}

void Win32Console::Restore() {
  ConsoleWriteGuard guard;
  if (!started_) return;
  if (!lines_.empty()) {
    // The lines where they stand, cut to the window; the cursor at the
    // start of the line after its own (at it, when it starts a line).
    const int rows = static_cast<int>(lines_.size()) / lines_cols_;
    for (int row = 0; row < std::min(rows, rows_); ++row)
      std::copy_n(lines_.begin() + static_cast<long>(row) * lines_cols_,
                  std::min(lines_cols_, cols_),
                  shown_.begin() + static_cast<long>(row) * cols_);
    lines_.clear();
    WriteRows(0, rows_ - 1);
    int row = std::max(lines_cursor_row_, 0) + (lines_cursor_col_ > 0 ? 1 : 0);
    if (row >= rows_) {
      ScrollUp(row - rows_ + 1);
      row = rows_ - 1;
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
    SMALL_RECT rect{Short(left_), Short(top_ + row), Short(left_ + cols_ - 1),
                    Short(top_ + row + n - 1)};
    WriteConsoleOutputW(out_, buf.data(), COORD{Short(cols_), Short(n)},
                        COORD{0, 0}, &rect);
  }
}

void Win32Console::ScrollUp(int rows) {
  ConsoleWriteGuard guard;
  const ScrollPlan plan = PlanScroll(rows, top_, rows_, buffer_rows_);
  int up = plan.buffer_up;
  if (plan.window_down > 0) {
    SMALL_RECT window{Short(left_), Short(top_ + plan.window_down),
                      Short(left_ + cols_ - 1),
                      Short(top_ + plan.window_down + rows_ - 1)};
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
  const int n = plan.window_down + plan.buffer_up;
  if (n <= 0) return;
  std::copy(shown_.begin() + static_cast<long>(n) * cols_, shown_.end(),
            shown_.begin());
  std::fill(shown_.end() - static_cast<long>(n) * cols_, shown_.end(),
            Cell{' ', 0x07});
  WriteRows(rows_ - n, rows_ - 1);
  PlaceCursor();
}

void Win32Console::SetCursorPos(int col, int row) {
  ConsoleWriteGuard guard;
  cursor_col_ = col;
  cursor_row_ = row;
  PlaceCursor();
}

void Win32Console::PlaceCursor() {
  SetConsoleCursorPosition(
      out_, COORD{Short(left_ + cursor_col_), Short(top_ + cursor_row_)});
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
  CONSOLE_CURSOR_INFO info{static_cast<DWORD>(look.percent),
                           look.visible ? TRUE : FALSE};
  SetConsoleCursorInfo(out_, &info);
}

void Win32Console::Bell() { MessageBeep(MB_ICONWARNING); }

void Win32Console::ReadInput() {
  // Waiting on the input with no time is how a look at it is asked for
  // without blocking; a console (wine's on a terminal among them) takes in
  // what was typed when it is asked.
  if (WaitForSingleObject(in_, 0) != WAIT_OBJECT_0) return;
  INPUT_RECORD records[kRecordsPerRead];
  for (;;) {
    DWORD peeked = 0;
    if (!PeekConsoleInputW(in_, records, kRecordsPerRead, &peeked) ||
        peeked == 0)
      return;
    // What was peeked is there: reading it does not wait.
    DWORD got = 0;
    if (!ReadConsoleInputW(in_, records, peeked, &got)) return;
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
      }
    }
    if (got < kRecordsPerRead) return;
  }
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
  FlushConsoleInputBuffer(in_);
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

// ---- The console of standard output ---------------------------------------

namespace {

Win32Console* g_taken = nullptr;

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

}  // namespace

Console* TakeStdoutConsole() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out == nullptr || out == INVALID_HANDLE_VALUE ||
      !GetConsoleScreenBufferInfo(out, &info))
    return nullptr;
  // Keys come from the console itself, so that they come with standard
  // input redirected too.
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return nullptr;
  // Never destroyed: the exit handlers may still use it.
  auto* console = new Win32Console(out, in);
  if (!console->Start()) {
    CloseHandle(in);
    delete console;
    return nullptr;
  }
  g_taken = console;
  SetConsoleRestore(RestoreTaken);
  SetConsoleReturn(RestoreTaken);
  InstallEndingHandler();
  std::atexit(RestoreTaken);
  std::signal(SIGABRT, RestoreOnAbort);
  g_next_filter = SetUnhandledExceptionFilter(RestoreOnCrash);
  return console;
}

}  // namespace platform
