// The Windows console as the program's screen: the console's visible
// window is the screen, and its position in the console's buffer is added
// to every cell and cursor coordinate. The cells the window shows are read
// once at start; a push writes the rows it touches with one console write
// (of the whole rows, from a copy of what the window shows). Keys and mouse
// presses come from the console input, which is read without waiting.
//
// Two ways of use:
// - Standard output is the console: the console lines are the cells the
//   screen layer pushes, and the windows are drawn over them.
// - Standard output is redirected but the process has a console: the lines
//   go to standard output as text (TakesLines), and the console shows none
//   of the pushes until a window opens. Then a screen buffer of the
//   program's own becomes the console's active one and shows what the
//   console showed at start with the lines of the run and the windows over
//   it; when the last window closes, the console's own buffer is active
//   again, exactly as it was.
//
// A change of the window's size (WINDOW_BUFFER_SIZE_EVENT, met while the
// input is read) reads the window's size and place again and draws the
// screen anew from the window's top-left, cut to the window; the screen
// keeps the size it had at start.
//
// While the program runs, the console input reports size changes and, while
// a window can be clicked, the mouse, with quick-edit off (a click selects
// no text); the input and output modes, the cursor's look and the active
// buffer are put back on every way out: the end of main, exit, a fatal
// error, the console control handler (win32_ending.h), an abort and a
// crash. A way out while windows are open shows the console lines under
// them again first, with the cursor at the start of the line after them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/platform.h"

namespace platform {

class Win32Console : public Console {
 public:
  // Over a console screen buffer and a console input, neither owned. With
  // lines, console text goes to that stream (standard output redirected);
  // without, it is the pushed cells. Reports go to reports (standard error
  // where it is not the screen itself), or nowhere when it is null. When
  // reports_share_lines, both streams end in the same file.
  Win32Console(HANDLE out, HANDLE in, ByteSink* lines = nullptr,
               ByteSink* reports = nullptr, bool reports_share_lines = false);

  // Reads the window, its cells, the cursor and the modes, and sets the
  // input mode. False when out is no console screen buffer.
  bool Start();
  // Shows the console lines under the windows when windows are open, then
  // puts the modes, the cursor's look and the active buffer back as Start
  // found them; later calls do nothing until the next Start.
  void Restore();

  bool IsDisplay() const override { return true; }
  bool TakesLines() const override { return lines_ != nullptr; }
  int Cols() const override { return cols_; }
  int Rows() const override { return rows_; }
  void ReadCells(Cell* out) override;
  void PushCells(int offset, int count, const Cell* cells) override;
  void ScrollUp(int rows) override;
  void SetLinesUnderWindows(const Cell* cells, int cols, int rows,
                            int cursor_col, int cursor_row) override;
  void SetCursorPos(int col, int row) override;
  void GetCursorPos(int* col, int* row) const override;
  void SetCursorShape(uint16_t code) override;
  uint16_t GetCursorShape() const override { return shape_; }
  void Bell() override;
  void WritePlain(std::string_view utf8) override;
  void WriteReport(std::string_view utf8) override;
  bool OutputFailed() const override {
    return lines_ != nullptr && lines_->Failed();
  }
  bool KeyWaiting() override;
  bool PollKey(KeyEntry* out) override;
  void DiscardInput() override;
  // The console reports two buttons; it draws its own pointer, which can be
  // neither shown, hidden nor moved from here, and whose position is only
  // known from the presses.
  int MouseButtons() override { return 2; }
  bool PollMouse(MouseEntry* out) override;
  void ShowPointer() override {}
  void HidePointer() override {}
  void ReadPointer(int*, int*) override {}
  void SetPointer(int, int) override {}

  // The buffer the screen is drawn on now (the console's own, the program's
  // own while windows are open over redirected lines, or nullptr while
  // nothing is drawn), and the window's top-left cell and size there.
  HANDLE Drawn() const { return draw_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int WindowCols() const { return win_cols_; }
  int WindowRows() const { return win_rows_; }

 private:
  // Writes rows [first, last] of the screen from shown_ to the drawn
  // buffer, cut to its window.
  void WriteRows(int first, int last);
  void PlaceCursor();
  void ShowCursorShape();
  // Reads the drawn buffer's window again and draws the whole screen.
  void Refit();
  // Reads the place and size of the drawn buffer's window.
  bool ReadWindow();
  // The program's own buffer becomes the active one, showing the screen;
  // and back.
  void ShowOwnBuffer();
  void ShowConsoleBuffer();
  // The input mode for the console as it is used now.
  void SetInputMode();
  // Moves what the console input holds into the queues.
  void ReadInput();

  HANDLE out_, in_;
  ByteSink* lines_;
  ByteSink* reports_;
  bool reports_share_lines_;
  bool line_open_ = false;  // the last console text did not end a line
  HANDLE own_ = nullptr;    // the program's own buffer, made when needed
  HANDLE draw_ = nullptr;
  int cols_ = 0, rows_ = 0;
  int left_ = 0, top_ = 0;
  int win_cols_ = 0, win_rows_ = 0;
  int buffer_cols_ = 0, buffer_rows_ = 0;
  std::vector<Cell> shown_;
  int cursor_col_ = 0, cursor_row_ = 0;
  uint16_t shape_ = 0x0607;
  int cursor_percent_ = 25;
  // The console lines under open windows (empty when none are open), their
  // width, and the cursor of the console text.
  std::vector<Cell> lines_under_;
  int lines_cols_ = 0;
  int lines_cursor_col_ = 0, lines_cursor_row_ = 0;
  bool windows_open_ = false;
  std::deque<KeyEntry> keys_;
  std::deque<MouseEntry> mice_;

  bool started_ = false;
  bool have_in_mode_ = false, have_out_mode_ = false;
  DWORD saved_in_mode_ = 0, saved_out_mode_ = 0;
  CONSOLE_CURSOR_INFO saved_cursor_{};
};

// The console of the process taken over until the process ends: the one
// of standard output when that is a console; when standard output is
// redirected, the process's console (CONOUT$), with the lines going to
// standard output. nullptr when the process has no console whose input can
// be read.
Console* TakeProcessConsole();

// Whether the process's console was made for it alone by Windows (a double
// click in Explorer, a shortcut): no other process shares it, it has a
// window (a hidden console made for a program started from a service has
// none), and the program was started by a Windows process (wine started
// from a Unix shell runs it on the shell's terminal, which stays). Read
// once, when the console is taken over.
bool ConsoleOfItsOwn();

}  // namespace platform
