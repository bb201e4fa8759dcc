// The Windows console as the program's screen: the console's visible
// window is the screen, and its position in the console's buffer is added
// to every cell and cursor coordinate. The cells the window shows are read
// once at start; a push writes the rows it touches with one console write
// (of the whole rows, from a copy of what the window shows). Keys and mouse
// presses come from the console input, which is read without waiting.
//
// While the program runs, the console input reports the mouse and has
// quick-edit off (a click selects no text); the input and output modes and
// the cursor's look are put back on every way out: the end of main, exit,
// a fatal error, the console control handler (win32_ending.h), an abort
// and a crash. A way out while windows are open shows the console lines
// under them again first, with the cursor at the start of the line after
// them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/platform.h"

namespace platform {

class Win32Console : public Console {
 public:
  // Over a console screen buffer and a console input, neither owned.
  Win32Console(HANDLE out, HANDLE in);

  // Reads the window, its cells, the cursor and the modes, and sets the
  // input mode. False when out is no console screen buffer.
  bool Start();
  // Shows the console lines under the windows when windows are open, then
  // puts the modes and the cursor's look back as Start found them; later
  // calls do nothing until the next Start.
  void Restore();

  bool IsDisplay() const override { return true; }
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
  // Console text goes through the cells.
  void WritePlain(std::string_view) override {}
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

  // The window's top-left cell in the buffer.
  int Left() const { return left_; }
  int Top() const { return top_; }

 private:
  // Writes rows [first, last] of the window from shown_.
  void WriteRows(int first, int last);
  void PlaceCursor();
  // Moves what the console input holds into the queues.
  void ReadInput();

  HANDLE out_, in_;
  int cols_ = 0, rows_ = 0;
  int left_ = 0, top_ = 0;
  int buffer_cols_ = 0, buffer_rows_ = 0;
  std::vector<Cell> shown_;
  int cursor_col_ = 0, cursor_row_ = 0;
  uint16_t shape_ = 0x0607;
  int cursor_percent_ = 25;
  // The console lines under open windows (empty when none are open), their
  // width, and the cursor of the console text.
  std::vector<Cell> lines_;
  int lines_cols_ = 0;
  int lines_cursor_col_ = 0, lines_cursor_row_ = 0;
  std::deque<KeyEntry> keys_;
  std::deque<MouseEntry> mice_;

  bool started_ = false;
  bool have_in_mode_ = false, have_out_mode_ = false;
  DWORD saved_in_mode_ = 0, saved_out_mode_ = 0;
  CONSOLE_CURSOR_INFO saved_cursor_{};
};

// The console of standard output when it is a Windows console and its
// input can be read, taken over until the process ends; nullptr when
// standard output goes elsewhere (a file, a pipe).
Console* TakeStdoutConsole();

}  // namespace platform
