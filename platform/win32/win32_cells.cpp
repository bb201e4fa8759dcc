/*
 * Converts values passed in and keeps no state between calls. Cells become console characters
 * through the kCp852Glyph table, and the way back searches the same table for control-range
 * glyphs. LookOfShape and ShapeCodeOf share the tables picked by CodesFor, so a known size
 * survives the round trip only with the same kind of row count.
 */
#include "platform/win32/win32_cells.h"

#include <algorithm>

#include "platform/cp852.h"

namespace platform {

namespace {

// Shape codes of the normal, insert and block cursor by screen kind: 43 or
// 50 rows, or any other number.
constexpr uint16_t kTallCodes[3] = {0x0507, 0x0307, 0x0007};
constexpr uint16_t kCodes[3] = {0x0607, 0x0507, 0x0007};
constexpr int kKnownPercent[3] = {20, 50, 100};

// The same code can mean two sizes: 0x0507 is 20 percent at 50 rows but 50 percent at 25.
const uint16_t* CodesFor(int rows) {
  return rows == 43 || rows == 50 ? kTallCodes : kCodes;
}

// Codes of this backend for sizes the known codes lack: the start line is
// kOwnMark (no cell has that many lines), the end line the size.
constexpr uint16_t kOwnMark = 0x1000;

}  // namespace

ConsoleChar ToConsoleChar(Cell cell) {
  return ConsoleChar{static_cast<char16_t>(kCp852Glyph[cell.ch]), cell.attr};
}

Cell FromConsoleChar(ConsoleChar c) {
  const uint8_t attr = static_cast<uint8_t>(c.attr & 0xFF);
  if (c.ch == 0) return Cell{' ', attr};
  if (c.ch >= 0x20 && c.ch < 0x7F) return Cell{static_cast<uint8_t>(c.ch), attr};
  const int byte = Cp852FromCodePoint(c.ch);
  if (byte >= 0x80) return Cell{static_cast<uint8_t>(byte), attr};
  // The glyphs of the control range.
  for (int i = 1; i < 0x80; ++i)
    if (kCp852Glyph[i] == c.ch) return Cell{static_cast<uint8_t>(i), attr};
  return Cell{'?', attr};
}

bool RowsOfRun(int offset, int count, int cols, int rows, int* first,
               int* last) {
  if (cols <= 0 || rows <= 0) return false;
  const long begin = std::max(offset, 0);
  // The end is exclusive: offset 70 and count 20 on 80 columns give cells 70 to 89, rows 0 to 1.
  const long end = std::min(static_cast<long>(offset) + std::max(count, 0),
                            static_cast<long>(cols) * rows);
  if (begin >= end) return false;
  *first = static_cast<int>(begin / cols);
  *last = static_cast<int>((end - 1) / cols);
  return true;
}

CursorLook LookOfShape(uint16_t code, int rows, int current_percent) {
  if (code & kCursorHidden) return CursorLook{current_percent, false};
  const uint16_t* codes = CodesFor(rows);
  for (int i = 0; i < 3; ++i)
    if (code == codes[i]) return CursorLook{kKnownPercent[i], true};
  const int start = code >> 8, end = code & 0xFF;
  if ((code & 0xFF00) == kOwnMark && end >= 1 && end <= 100)
    return CursorLook{end, true};
  if (start > end) return CursorLook{100, true};
  // Lines count from 0, so 0x0607 at 50 rows covers 2 of 8 lines, 25 percent.
  const int percent = (end - start + 1) * 100 / (end + 1);
  return CursorLook{std::clamp(percent, 1, 100), true};
}

uint16_t ShapeCodeOf(CursorLook look, int rows) {
  if (!look.visible) return kCursorHidden;
  const uint16_t* codes = CodesFor(rows);
  for (int i = 0; i < 3; ++i)
    if (look.percent == kKnownPercent[i]) return codes[i];
  return static_cast<uint16_t>(kOwnMark | std::clamp(look.percent, 1, 100));
}

ScrollPlan PlanScroll(int rows_up, int window_top, int window_rows,
                      int buffer_rows) {
  const int n = std::min(std::max(rows_up, 0), window_rows);
  // With 25 window rows at top 0 of a 28-row buffer, a scroll by 5 moves the window 3 and the
  // contents 2.
  const int room = std::max(buffer_rows - (window_top + window_rows), 0);
  const int down = std::min(n, room);
  return ScrollPlan{down, n - down};
}

}  // namespace platform
