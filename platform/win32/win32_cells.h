// The arithmetic of the Windows console backend, without system calls:
// cells to and from the console's characters and attributes, runs of cells
// to the rows of the window they touch, cursor shape codes to the cursor
// size in percent, and how a scroll of the whole screen is done in the
// console's buffer.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// A cell as the console stores it: a UTF-16 character and the attribute
// word, whose low byte is the cell's attribute byte.
struct ConsoleChar {
  char16_t ch;
  uint16_t attr;
  bool operator==(const ConsoleChar&) const = default;
};

// The glyph of the code page 852 character, with the attribute.
ConsoleChar ToConsoleChar(Cell cell);
// The code page 852 character that shows the console's character ('?' for
// one the code page lacks, a blank for 0); the attribute's low byte.
Cell FromConsoleChar(ConsoleChar c);

// The rows [first, last] of a screen cols wide and rows high that a push of
// count cells from linear offset touches; false when it touches none.
bool RowsOfRun(int offset, int count, int cols, int rows, int* first,
               int* last);

// The cursor the console shows: size in percent (1 to 100) and
// visibility.
struct CursorLook {
  int percent;
  bool visible;
  bool operator==(const CursorLook&) const = default;
};

// The look of a shape code on a console of the given rows: the normal,
// insert and block codes of its screen kind are 20, 50 and 100 percent;
// another code covers the share of the cell from its start line to its end
// line; kCursorHidden hides the cursor (keeping the size). A code made by
// ShapeCodeOf for a size the known codes lack is that size.
CursorLook LookOfShape(uint16_t code, int rows, int current_percent);

// The shape code that brings back a look: the known code of the screen
// kind where there is one, kCursorHidden for a hidden cursor, else a code
// of this backend's own that LookOfShape turns back into the size.
uint16_t ShapeCodeOf(CursorLook look, int rows);

// A scroll of the whole window up by rows rows in a buffer: the window
// first moves down into the buffer's rows below it, as far as there are
// any, so that the rows leaving the window stay above it; the rest scrolls
// the buffer's contents up (its top rows are lost).
struct ScrollPlan {
  int window_down;
  int buffer_up;
  bool operator==(const ScrollPlan&) const = default;
};
ScrollPlan PlanScroll(int rows_up, int window_top, int window_rows,
                      int buffer_rows);

}  // namespace platform
