// Cells to VT/xterm escape sequences, sending only what changed.
//
// The writer keeps a copy of what the terminal shows (cells, the current
// graphic rendition, the cursor's cell, visibility and style) and turns each
// change of the cell screen or of the cursor into the fewest bytes that make
// the terminal show it: a run of changed cells needs one cursor move, an SGR
// goes out only when the attribute changes, and a change that the terminal
// already shows sends nothing. Each operation hands all of its bytes to the
// sink in one Write, so that a device write never carries half of a change.
//
// Nothing here touches the operating system: the Linux console puts a file
// descriptor behind the sink; tests and benchmarks put a string behind it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/platform.h"

namespace platform {

// The attribute of blank console cells, light grey on black.
constexpr uint8_t kDefaultAttr = 0x07;

// Appends the SGR sequence that selects a 16-colour attribute byte: a reset,
// then the foreground (30-37, bright 90-97) and the background (40-47; with
// bit 7 set the bright one, 100-107, as a PC console shows it: nothing
// blinks). 0x07 is the reset alone: the terminal's default colours.
void AppendSgr(std::string& out, uint8_t attr);

// Appends the cursor move to a 0-based cell (CUP, 1-based on the wire).
void AppendCup(std::string& out, int col, int row);

// The part of a character cell, in percent, that a cursor shape code covers
// on a screen of that many rows: the screen layer's normal, insert and block
// codes of the screen's kind cover 20, 50 and 100; another code the lines it
// names of a cell whose last line is its end line.
int CursorPercent(uint16_t code, int rows);

// The DECSCUSR style that shows a cursor shape code: 2 (steady block) for a
// shape that covers at least half of the cell, 4 (steady underline) for a
// thinner one. Not meant for hidden codes.
int CursorStyleFor(uint16_t code, int rows);

// The normal cursor shape of a screen of that many rows.
uint16_t NormalShapeFor(int rows);

// Whether a shape code shows a cursor (bit 0x2000 of the start line hides it).
inline bool CursorVisible(uint16_t code) { return (code & kCursorHidden) == 0; }

class VtWriter {
 public:
  // A terminal of cols x rows cells; the sink is not owned.
  VtWriter(int cols, int rows, ByteSink* sink);

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }

  // The bytes that show each character of a cell on this terminal: UTF-8
  // unless another table is set (for a terminal in another character set).
  void SetGlyphs(const std::array<std::string, 256>& glyphs);

  // Takes the terminal over: scrolls what it showed into its scroll-back
  // (one line feed per row from the bottom row, or per used row when the
  // caller knows how many rows from the top hold something), erases the screen in grey on
  // black, homes the cursor and gives it the normal shape, and switches
  // mouse reporting on (presses and releases, SGR form). Afterwards the
  // terminal shows spaces in 0x07 with the cursor at 0,0.
  void Start(int used_rows = -1);

  // Shows count cells from linear offset (row * Cols() + col). Cells outside
  // the screen are dropped. A push never scrolls the terminal, whatever the
  // cells look like.
  void Push(int offset, int count, const Cell* cells);

  // Console text moved the whole screen up by rows rows: exactly that many
  // line feeds at the bottom row, so that the rows that leave the top go
  // into the terminal's scroll-back, the new rows erased in the default
  // colours. The bytes go out with the next change (the push that shows the
  // new lines), in the same write.
  void ScrollUp(int rows);

  // The layer's cursor (0-based) and shape; the terminal follows them when
  // the cursor is visible. They go out with the next push, bell or Flush,
  // in the same write, so that a change of cells and of the cursor after
  // them shows at once.
  void SetCursorPos(int col, int row);
  int CursorCol() const { return cursor_col_; }
  int CursorRow() const { return cursor_row_; }
  void SetCursorShape(uint16_t code);
  uint16_t CursorShape() const { return shape_; }

  void Bell();
  // Sends cursor changes not sent yet.
  void Flush();

  // The terminal has a new size: the screen (whose size stays) is shown
  // again from its top-left corner, as much of it as fits.
  void Resize(int term_cols, int term_rows);
  int TermCols() const { return term_cols_; }
  int TermRows() const { return term_rows_; }

  // Sends the whole screen and the cursor again and switches mouse
  // reporting on, assuming nothing about what the terminal shows (after
  // another program has used it meanwhile).
  void Repaint();

  // The bytes that hand the terminal back: attributes reset, the terminal's
  // own cursor style, cursor shown, mouse reporting off, the cursor on the
  // layer's cursor cell (so that the shell's prompt follows the output).
  std::string RestoreBytes() const;

  // The bytes that hand the terminal back showing console lines instead of
  // what it shows: lines (cols x rows cells, cut to the terminal) on a
  // cleared screen in their colours, then RestoreBytes' settings with the
  // cursor at the start of the line after the cursor's (at the cursor
  // itself when that stands at the start of a line).
  std::string LinesBytes(const Cell* lines, int cols, int rows,
                         int cursor_col, int cursor_row) const;

  // What the terminal shows, Cols() * Rows() cells row by row.
  const std::vector<Cell>& Shown() const { return shown_; }

 private:
  // What the terminal's state is known to be; -1 where it is not known.
  struct TermState {
    int attr = -1;
    int col = -1;
    int row = -1;
    int visible = -1;
    int style = -1;
  };

  // Appends the cells that differ from what is shown (every cell with force).
  void AppendCells(std::string& out, int offset, int count, const Cell* cells,
                   bool force);
  // Appends what takes the terminal's cursor to a cell before cells go out.
  void AppendMoveTo(std::string& out, int col, int row);
  // Appends what makes the terminal's cursor show the layer's cursor.
  void AppendCursor(std::string& out);
  // Sends what is held back and out in one write.
  void Send(const std::string& out);

  int cols_, rows_;            // the screen's cells, as pushed
  int term_cols_, term_rows_;  // the terminal's size now
  ByteSink* sink_;
  std::string held_;  // scroll bytes waiting for the push that follows them
  std::vector<Cell> shown_;
  std::array<std::string, 256> glyphs_;
  TermState term_;
  int cursor_col_ = 0, cursor_row_ = 0;
  uint16_t shape_;
};

}  // namespace platform
