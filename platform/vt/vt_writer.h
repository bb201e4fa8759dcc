// Cells to VT/xterm escape sequences, sending only what changed.
//
// The writer starts as a line tool: the console's lines go out as text at
// the terminal's cursor (TextBytes), and the cells, which mirror where
// those lines stand on the terminal, are only kept, never sent. While
// windows are open it shows the cells on the terminal's alternate screen
// (EnterScreen, LeaveScreen), so that what the user had on the screen and
// in the scroll-back stays as it was.
//
// There the writer keeps a copy of what the terminal shows (cells, the
// current graphic rendition, the cursor's cell, visibility and style) and
// turns each change of the cell screen or of the cursor into the fewest
// bytes that make the terminal show it: a run of changed cells needs one
// cursor move, an SGR goes out only when the attribute changes, and a
// change that the terminal already shows sends nothing. Each operation
// hands all of its bytes to the sink in one Write, so that a device write
// never carries half of a change.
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
// blinks). 0x07 of the console's own cells (own) is the reset alone: the
// terminal's default colours; 0x07 that a window drew is light grey on
// black like every other colour of a window, so that a window is one panel
// on any background.
void AppendSgr(std::string& out, uint8_t attr, bool own = true);

// The SGR sequence that shows an attribute byte on a terminal without
// colours (fewer than 8 in its terminfo entry), by attributes alone: a
// background (bits 4-7 not all 0) in reverse video, a bright foreground
// bold, both together bold reverse, anything else the terminal's normal
// text. So a button's face, the status line and a focused button's arrows
// stand out of a box's text, and the filled cells of a bar (bright on the
// bar's background) out of its empty ones.
void AppendMonoSgr(std::string& out, uint8_t attr);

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

  // Whether the terminal shows colours (as at start) or attributes alone
  // (AppendMonoSgr): then no colour sequence is ever sent.
  void SetColors(bool colors) { colors_ = colors; }
  bool Colors() const { return colors_; }

  // Starts as a line tool with the terminal's cursor at col, row (0-based):
  // nothing is sent. The cells are blank (what the terminal shows is not
  // known) and the cursor has the normal shape.
  void StartLines(int col, int row);

  // Whether the cells are shown (on the alternate screen).
  bool ShowsScreen() const { return screen_; }

  // Windows open: switches to the alternate screen, mouse reporting on, and
  // shows every cell there and the cursor.
  void EnterScreen();
  // The last window closed: mouse reporting off, the terminal's own cursor
  // style, cursor shown, back to the normal screen, where the cursor is
  // where the lines left it; then the lines written meanwhile.
  void LeaveScreen();

  // The console lines as text (code page 852, with carriage return, line
  // feed, backspace and bell): the bytes that write them at the terminal's
  // cursor so that they stand where the cells have them. A line feed goes
  // out as it is, for the terminal's output processing to make CR LF of it
  // (the console sets it so), and a character in the last column of the
  // cells is followed by a line feed at once, as the cells wrap there. The lines written
  // while the screen is shown are kept and go out after LeaveScreen: the
  // bytes returned then are empty.
  std::string TextBytes(std::string_view cp852);

  // Text beside the lines, in place of a window (a question where none can
  // be shown), code page 852: the bytes that write it at the terminal's
  // cursor at once, also while the screen is shown. It starts on a line of
  // its own, after the line the terminal's cursor stands on, or after a
  // line of the lines written elsewhere (open_elsewhere: standard output
  // that shows on this terminal). Where it ends its own line, the line the
  // lines left open is written again after it, so that they go on after
  // its beginning; text that leaves its own line open (a question waiting
  // for its answer) is continued by the next.
  std::string AsideBytes(std::string_view cp852, bool open_elsewhere = false);

  // Shows count cells from linear offset (row * Cols() + col); own, when
  // given, flags each cell that is the console's own (see AppendSgr), else
  // all are. Cells outside the screen are dropped. A push never scrolls the
  // terminal, whatever the cells look like. As a line tool the cells are
  // only kept.
  void Push(int offset, int count, const Cell* cells,
            const uint8_t* own = nullptr);

  // Console text moved the whole screen up by rows rows: exactly that many
  // line feeds at the bottom row, the new rows erased in the default
  // colours. The bytes go out with the next change (the push that shows the
  // new lines), in the same write. As a line tool the lines themselves
  // scroll the terminal: the cells are only moved.
  void ScrollUp(int rows);

  // The layer's cursor (0-based) and shape; while the screen is shown the
  // terminal follows them when the cursor is visible. They go out with the
  // next push, bell or Flush, in the same write, so that a change of cells
  // and of the cursor after them shows at once. A line tool plays no games
  // with the cursor: the terminal's stays where the lines leave it.
  void SetCursorPos(int col, int row);
  int CursorCol() const { return cursor_col_; }
  int CursorRow() const { return cursor_row_; }
  void SetCursorShape(uint16_t code);
  uint16_t CursorShape() const { return shape_; }

  // The bell while the screen is shown (a line tool's bell is in its text).
  void Bell();
  // Sends cursor changes not sent yet.
  void Flush();

  // The terminal has a new size: a shown screen (whose size stays) is
  // shown again from its top-left corner, as much of it as fits. The
  // normal screen is the terminal's to keep.
  void Resize(int term_cols, int term_rows);
  int TermCols() const { return term_cols_; }
  int TermRows() const { return term_rows_; }

  // Sends the whole screen and the cursor again and switches mouse
  // reporting on, assuming nothing about what the terminal shows (after a
  // resize). Nothing as a line tool.
  void Repaint();
  // After another program had the terminal (a stop and a continue), whose
  // hand-back left the alternate screen: a shown screen goes there again
  // and is repainted.
  void Resumed();

  // The bytes that hand the terminal back: as a line tool, nothing but a
  // line feed when a line is open, so that the shell goes on on a line of
  // its own; with the screen shown, LeaveScreen's settings and the same.
  std::string RestoreBytes() const;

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
                   const uint8_t* own, bool force);
  // The rendition of a cell: its attribute, 0x107 for grey on black that a
  // window drew; without colours 0x200 and the attributes that show it.
  int Rendition(uint8_t attr, bool own) const;
  // Appends the SGR of a cell's attribute, as the terminal shows it.
  void AppendAttr(std::string& out, uint8_t attr, bool own) const;
  // Appends what takes the terminal's cursor to a cell before cells go out.
  void AppendMoveTo(std::string& out, int col, int row);
  // Appends what makes the terminal's cursor show the layer's cursor.
  void AppendCursor(std::string& out);
  // Appends the whole screen, mouse reporting on, on a screen erased
  // first, and the cursor.
  void AppendScreen(std::string& out);
  // Sends what is held back and out in one write.
  void Send(const std::string& out);
  // While the screen is shown: the cursor, then `after`, sent; the whole
  // screen after `before`, sent.
  void SendCursorThen(std::string_view after);
  void SendScreenAfter(std::string_view before);

  int cols_, rows_;            // the screen's cells, as pushed
  int term_cols_, term_rows_;  // the terminal's size now
  ByteSink* sink_;
  std::string held_;  // scroll bytes waiting for the push that follows them
  std::vector<Cell> shown_;
  std::vector<uint8_t> shown_own_;  // 1 where a shown cell is the console's
  std::array<std::string, 256> glyphs_;
  bool colors_ = true;        // the terminal shows colours
  bool screen_ = false;       // the cells shown on the alternate screen
  int line_col_ = 0;          // the column the lines' text has reached
  std::string held_lines_;    // lines written while the screen is shown
  std::string open_line_;     // the text of the line the text has open
  bool aside_open_ = false;   // text beside the lines left its line open
  std::string lines_line_;    // the lines' open line, under that text
  TermState term_;
  int cursor_col_ = 0, cursor_row_ = 0;
  uint16_t shape_;
};

}  // namespace platform
