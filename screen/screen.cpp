#include "screen/screen.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

ScreenState ScreenLayer;

void ScreenState::Reset() { *this = ScreenState{}; }

int32_t& ScreenCols = ScreenLayer.ScreenCols;
int32_t& ScreenRows = ScreenLayer.ScreenRows;
Cell*& VisibleScreen = ScreenLayer.VisibleScreen;
ScreenTarget& TargetScreen = ScreenLayer.TargetScreen;
uint8_t& TextAttr = ScreenLayer.TextAttr;
Region& OutputRegion = ScreenLayer.OutputRegion;
uint8_t& ForcedScreenKind = ScreenLayer.ForcedScreenKind;
bool& MonoDisplay = ScreenLayer.MonoDisplay;

namespace {

constexpr uint8_t MonoOf(int a) {
  int b = a & 0x7F;
  uint8_t m;
  if (b == 0x00) {
    m = 0x00;
  } else if (b == 0x01 || b == 0x11) {
    m = 0x01;
  } else if (b == 0x0E || b == 0x0F || b == 0x1E || b == 0x1F) {
    m = 0x0F;
  } else if (b == 0x10 || b >= 0x20) {
    m = 0x70;
  } else {
    m = 0x07;
  }
  return static_cast<uint8_t>(m | (a & 0x80));
}

constexpr std::array<uint8_t, 256> MakeMonoMap() {
  std::array<uint8_t, 256> map{};
  for (int a = 0; a < 256; ++a) map[a] = MonoOf(a);
  return map;
}

// The layer's bookkeeping, by the names the code below gives it (what each
// one is: ScreenState).
int& console_cols = ScreenLayer.ConsoleCols;
int& batch_depth = ScreenLayer.BatchDepth;
int& dirty_first = ScreenLayer.DirtyFirst;
int& dirty_last = ScreenLayer.DirtyLast;
int& scrolled_rows = ScreenLayer.ScrolledRows;
bool& cursor_held = ScreenLayer.CursorHeld;
int& held_col = ScreenLayer.HeldCol;
int& held_row = ScreenLayer.HeldRow;
bool& shape_held = ScreenLayer.ShapeHeld;
ShapeCode& held_shape = ScreenLayer.HeldShape;
bool& scan_pending = ScreenLayer.ScanPending;
uint8_t& pending_scan = ScreenLayer.PendingScan;
// Per visible cell, 1 where it is the console's own (its lines, and cells
// given back to them from a saved area), 0 where a window drew it: the
// console may show its own cells in colours of their own.
uint8_t* const own_cells = ScreenLayer.OwnCells.data();
// Console text over the whole screen is being written: its cells are the
// console's own.
bool& writing_lines = ScreenLayer.WritingLines;

// Pause between looks at the key queue while ReadKey waits.
constexpr int kKeyPollMs = 10;

int VisibleCount() { return ScreenCols * ScreenRows; }

bool InVisible(const Cell* p) {
  std::less_equal<const Cell*> le;
  std::less<const Cell*> lt;
  return VisibleScreen != nullptr && le(VisibleScreen, p) &&
         lt(p, VisibleScreen + VisibleCount());
}

void MarkVisible(int first, int last) {
  if (dirty_first < 0 || first < dirty_first) dirty_first = first;
  if (last > dirty_last) dirty_last = last;
}

void MarkOwn(int first, int last, bool own) {
  std::fill(own_cells + first, own_cells + last + 1,
            own ? 1 : 0);
}

// The held cursor: a cursor that ends hidden hides before it moves, a
// visible one moves before it shows, so it never shows at a cell on the way.
void SendHeldCursor() {
  platform::Console& con = platform::CurrentConsole();
  const bool hide_first =
      shape_held && (held_shape & platform::kCursorHidden) != 0;
  if (hide_first) con.SetCursorShape(held_shape);
  if (cursor_held) con.SetCursorPos(held_col, held_row);
  if (shape_held && !hide_first) con.SetCursorShape(held_shape);
  cursor_held = shape_held = false;
}

void PushCellsOnly();

// The cursor of the operation goes first: a console that holds cursor
// changes until the next push then shows the cells and the cursor after
// them at once.
void PushDirty() {
  SendHeldCursor();
  PushCellsOnly();
}

void PushCellsOnly() {
  platform::Console& con = platform::CurrentConsole();
  if (!con.IsDisplay()) {
    // No one sees the cells of such a console: they stay in memory only.
    scrolled_rows = 0;
    dirty_first = dirty_last = -1;
    return;
  }
  if (scrolled_rows > 0) {
    con.ScrollUp(scrolled_rows);
    scrolled_rows = 0;
  }
  if (dirty_first < 0) return;
  if (console_cols == ScreenCols) {
    con.PushCellsMarked(dirty_first, dirty_last - dirty_first + 1,
                        VisibleScreen + dirty_first,
                        own_cells + dirty_first);
  } else {
    // The console is wider than the screen: one push per row of the run.
    for (int row = dirty_first / ScreenCols; row <= dirty_last / ScreenCols;
         ++row) {
      int from = std::max(dirty_first, row * ScreenCols);
      int to = std::min(dirty_last, row * ScreenCols + ScreenCols - 1);
      con.PushCellsMarked(row * console_cols + from % ScreenCols,
                          to - from + 1, VisibleScreen + from,
                          own_cells + from);
    }
  }
  dirty_first = -1;
  dirty_last = -1;
}

void SetConsoleCursor(int col, int row) {
  if (batch_depth > 0) {
    cursor_held = true;
    held_col = col;
    held_row = row;
    return;
  }
  platform::CurrentConsole().SetCursorPos(col, row);
}

void ConsoleCursor(int* col, int* row) {
  if (cursor_held) {
    *col = held_col;
    *row = held_row;
    return;
  }
  platform::CurrentConsole().GetCursorPos(col, row);
}

void SetConsoleShape(ShapeCode code) {
  if (batch_depth > 0) {
    shape_held = true;
    held_shape = code;
    return;
  }
  platform::CurrentConsole().SetCursorShape(code);
}

ShapeCode ConsoleShape() {
  return shape_held ? held_shape : platform::CurrentConsole().GetCursorShape();
}

int TargetCount() { return TargetScreen.Cols * TargetScreen.Rows; }

// Cell offset of a 1-based position in the target.
long TargetOffset(int row, int col) {
  return static_cast<long>(row - 1) * TargetScreen.Cols + (col - 1);
}

// Records that target cells [first, last] were written.
void Written(long first, long last) {
  if (first > last || !TargetIsVisible()) return;
  MarkVisible(static_cast<int>(first), static_cast<int>(last));
  MarkOwn(static_cast<int>(first), static_cast<int>(last), writing_lines);
}

// Calls put(cell, i) for the count cells that follow each other from the
// linear offset on, cut at both ends of the target.
template <class Put>
void WriteRun(long offset, int count, Put put) {
  long first = std::max(offset, 0L);
  long end = std::min(offset + std::max(count, 0), long{TargetCount()});
  for (long at = first; at < end; ++at)
    put(TargetScreen.Cells[at], static_cast<int>(at - offset));
  Written(first, end - 1);
}

void FillRow(int row0, int left0, int right0, uint8_t ch, uint8_t attr) {
  PutChars(right0 - left0 + 1, ch, row0 + 1, left0 + 1, attr);
}

}  // namespace

const std::array<uint8_t, 256> MonoMap = MakeMonoMap();

bool TargetIsVisible() {
  return TargetScreen.Cells != nullptr && TargetScreen.Cells == VisibleScreen;
}

void InitScreen() {
  platform::Console& con = platform::CurrentConsole();
  console_cols = std::max(con.Cols(), 0);
  int console_rows = std::max(con.Rows(), 0);
  ScreenCols = std::min(console_cols, kMaxScreenCols);
  ScreenRows = std::min(console_rows, kMaxScreenRows);

  std::vector<Cell> all(static_cast<size_t>(console_cols) * console_rows);
  if (!all.empty()) con.ReadCells(all.data());
  Cell* cells = ScreenLayer.Cells.data();
  std::fill_n(cells, VisibleCount(), Cell{' ', 0x07});
  for (int row = 0; row < ScreenRows; ++row)
    std::copy_n(all.begin() + static_cast<long>(row) * console_cols, ScreenCols,
                cells + static_cast<long>(row) * ScreenCols);
  std::fill_n(own_cells, VisibleCount(), uint8_t{1});
  VisibleScreen = VisibleCount() == 0 ? nullptr : cells;
  TargetScreen = {VisibleScreen, ScreenCols, ScreenRows};

  batch_depth = 0;
  dirty_first = dirty_last = -1;
  scrolled_rows = 0;
  cursor_held = shape_held = false;
  scan_pending = false;

  OutputRegion.Min = 0;
  OutputRegion.Max = static_cast<uint16_t>(
      std::max(ScreenCols - 1, 0) + 256 * std::max(ScreenRows - 1, 0));

  int col = 0, row = 0;
  con.GetCursorPos(&col, &row);
  TextAttr = 0x07;
  if (col >= 0 && col < ScreenCols && row >= 0 && row < ScreenRows)
    TextAttr = VisibleScreen[row * ScreenCols + col].attr & 0x7F;
}

// --- cell output -------------------------------------------------------------

ScreenBatch::ScreenBatch() { ++batch_depth; }

ScreenBatch::~ScreenBatch() {
  if (--batch_depth == 0) PushDirty();
}

void PutText(const ShortStr& text, int row, int col, uint8_t attr) {
  ScreenBatch batch;
  WriteRun(TargetOffset(row, col), text.Length(), [&](Cell& c, int i) {
    c = Cell{text[i], attr};
  });
}

void PutTextDown(const ShortStr& text, int row, int col, uint8_t attr) {
  ScreenBatch batch;
  if (col < 1 || col > TargetScreen.Cols) return;
  for (int i = 0; i < text.Length(); ++i) {
    int r = row + i;
    if (r > TargetScreen.Rows) break;
    if (r < 1) continue;
    long at = TargetOffset(r, col);
    TargetScreen.Cells[at] = Cell{text[i], attr};
    Written(at, at);
  }
}

void PutChars(int count, uint8_t ch, int row, int col, uint8_t attr) {
  ScreenBatch batch;
  WriteRun(TargetOffset(row, col), count, [&](Cell& c, int) {
    c = Cell{ch, attr};
  });
}

void PutAttrs(int count, int row, int col, uint8_t attr) {
  ScreenBatch batch;
  WriteRun(TargetOffset(row, col), count, [&](Cell& c, int) { c.attr = attr; });
}

void FillRect(int xl, int yl, int xh, int yh, uint8_t ch, uint8_t attr) {
  ScreenBatch batch;
  for (int row = yl; row <= yh; ++row) PutChars(xh - xl + 1, ch, row, xl, attr);
}

void MoveCells(const Cell* src, Cell* dst, int count) {
  if (count <= 0) return;
  ScreenBatch batch;
  std::memmove(dst, src, static_cast<size_t>(count) * sizeof(Cell));
  if (InVisible(dst)) {
    int first = static_cast<int>(dst - VisibleScreen);
    const int last = std::min(first + count, VisibleCount()) - 1;
    MarkVisible(first, last);
    // Cells moved on the screen keep whose they are; cells from a saved
    // area are given back to the console.
    const long from = src - VisibleScreen;
    const long moved = std::min<long>(last - first + 1, VisibleCount() - from);
    if (InVisible(src)) {
      std::memmove(own_cells + first, own_cells + from,
                   static_cast<size_t>(moved));
    } else {
      MarkOwn(first, last, true);
    }
  }
}

void KeepLinesUnderWindows(bool keep) {
  int col = 0, row = 0;
  ConsoleCursor(&col, &row);
  platform::CurrentConsole().SetLinesUnderWindows(
      keep ? VisibleScreen : nullptr, ScreenCols, ScreenRows, col, row);
}

// --- output region and console text -------------------------------------------

void SetOutputRegion(int xl, int yl, int xh, int yh) {
  if (xl > xh || yl > yh || xl < 1 || yl < 1 || xh > ScreenCols ||
      yh > ScreenRows)
    return;
  OutputRegion.Min = static_cast<uint16_t>((xl - 1) + 256 * (yl - 1));
  OutputRegion.Max = static_cast<uint16_t>((xh - 1) + 256 * (yh - 1));
  SetConsoleCursor(xl - 1, yl - 1);
}

namespace {

// Whether the output region is the whole visible screen: console text
// there moves the whole screen.
bool RegionIsWholeScreen(const Region& r) {
  return TargetIsVisible() && r.Left() == 0 && r.Top() == 0 &&
         r.Right() == ScreenCols - 1 && r.Bottom() == ScreenRows - 1;
}

// The region's rows one up, its bottom row blank in TextAttr. Console text
// that moves the whole screen scrolls the console with it, so that its
// lines stay in the console's history. A screenful of them at most goes
// out at a time: a row written before must reach the console before it
// leaves the top.
void ScrollRegionUp(const Region& r, bool whole_screen) {
  if (whole_screen) {
    if (scrolled_rows == ScreenRows) PushCellsOnly();
    ++scrolled_rows;
  }
  int width = r.Right() - r.Left() + 1;
  for (int row = r.Top(); row < r.Bottom(); ++row) {
    long to = TargetOffset(row + 1, r.Left() + 1);
    long from = to + TargetScreen.Cols;
    if (from < 0 || from + width > TargetCount()) continue;
    MoveCells(TargetScreen.Cells + from, TargetScreen.Cells + to, width);
  }
  FillRow(r.Bottom(), r.Left(), r.Right(), ' ', TextAttr);
}

}  // namespace

void WriteRegionText(std::string_view text) {
  ScreenBatch batch;
  const Region r = OutputRegion;
  int x = 0, y = 0;
  ConsoleCursor(&x, &y);

  const bool whole_screen = RegionIsWholeScreen(r);
  const bool was_writing_lines = writing_lines;
  writing_lines = whole_screen;
  auto line_feed = [&] {
    if (y < r.Bottom()) {
      ++y;
      return;
    }
    ScrollRegionUp(r, whole_screen);
  };

  for (char byte : text) {
    switch (byte) {
      case '\r':
        x = r.Left();
        break;
      case '\n':
        line_feed();
        break;
      case '\b':
        if (x > r.Left()) --x;
        break;
      case '\a':
        platform::CurrentConsole().Bell();
        break;
      default:
        PutChars(1, static_cast<uint8_t>(byte), y + 1, x + 1, TextAttr);
        if (++x > r.Right()) {
          x = r.Left();
          line_feed();
        }
    }
  }
  writing_lines = was_writing_lines;
  SetConsoleCursor(x, y);
}

void LiftLinesAbove(int row) {
  const Region r = OutputRegion;
  if (!RegionIsWholeScreen(r)) return;
  ScreenBatch batch;
  int x = 0, y = 0;
  ConsoleCursor(&x, &y);
  if (y < row - 1) return;
  const bool was_writing_lines = writing_lines;
  writing_lines = true;
  for (; y >= row - 1 && y > r.Top(); --y) ScrollRegionUp(r, true);
  writing_lines = was_writing_lines;
  SetConsoleCursor(x, y);
}

void GotoXY(int col, int row) {
  if (col < 1 || row < 1) return;
  int x = OutputRegion.Left() + col - 1;
  int y = OutputRegion.Top() + row - 1;
  if (x > OutputRegion.Right() || y > OutputRegion.Bottom()) return;
  SetConsoleCursor(x, y);
}

ColRow WhereXY() {
  return {WhereXAbs() - OutputRegion.Left(), WhereYAbs() - OutputRegion.Top()};
}

// --- cursor ---------------------------------------------------------------------

void GotoXYAbs(int col, int row) {
  if (col < 1 || row < 1) return;
  SetConsoleCursor(col - 1, row - 1);
}

int WhereXAbs() {
  int col = 0, row = 0;
  ConsoleCursor(&col, &row);
  return col + 1;
}

int WhereYAbs() {
  int col = 0, row = 0;
  ConsoleCursor(&col, &row);
  return row + 1;
}

void NormalCursor() { SetCursorShape(NormalCursorShape); }
void InsertCursor() { SetCursorShape(InsertCursorShape); }
void BlockCursor() { SetCursorShape(BlockCursorShape); }
void HiddenCursor() { SetCursorShape(HiddenCursorShape); }

void SetCursorShape(int index) { SetConsoleShape(ShapeCodeFor(index)); }

uint8_t CurrentCursorShape() {
  ShapeCode code = ConsoleShape();
  for (uint8_t i = NormalCursorShape; i <= HiddenCursorShape; ++i)
    if (code == ShapeCodeFor(i)) return i;
  return UnknownCursorShape;
}

ShapeCode ShapeCodeFor(int index) {
  // Normal, insert and block shapes of each kind of screen.
  static constexpr ShapeCode kTallColor[3] = {0x0507, 0x0307, 0x0007};
  static constexpr ShapeCode kMono[3] = {0x0B0C, 0x090C, 0x000C};
  static constexpr ShapeCode kColor[3] = {0x0607, 0x0507, 0x0007};
  if (index < 0 || index >= HiddenCursorShape) return platform::kCursorHidden;
  if (MonoDisplay) return kMono[index];
  if (ScreenRows == 43 || ScreenRows == 50) return kTallColor[index];
  return kColor[index];
}

CursorState GetCursorState() {
  return {ConsoleShape(),
          static_cast<uint16_t>(WhereXAbs() + 256 * WhereYAbs())};
}

void SetCursorState(ShapeCode shape, uint16_t position) {
  ScreenBatch batch;
  SetConsoleShape(shape);
  GotoXYAbs(position & 0xFF, position >> 8);
}

// --- attributes -------------------------------------------------------------------

bool IsColorScreen() {
  if (ForcedScreenKind == 1) return true;
  if (ForcedScreenKind != 0) return false;
  return !MonoDisplay;
}

uint8_t ColorOrMono(uint8_t color, uint8_t mono) {
  return IsColorScreen() ? color : mono;
}

uint8_t MonoFor(uint8_t color, uint8_t mono) {
  return mono == 0xFF ? MonoMap[color] : mono;
}

// --- keyboard, time, sound -----------------------------------------------------------

void DiscardInput() {
  scan_pending = false;
  platform::CurrentConsole().DiscardInput();
}

bool TakeKey(platform::KeyEntry& key) {
  return platform::CurrentConsole().PollKey(&key);
}

bool KeyPressed() { return scan_pending || platform::CurrentConsole().KeyWaiting(); }

uint8_t ReadKey() {
  if (scan_pending) {
    scan_pending = false;
    return pending_scan;
  }
  platform::KeyEntry key{};
  while (!TakeKey(key)) Delay(kKeyPollMs);
  uint8_t ch = key.word & 0xFF;
  if (ch == 0) {
    scan_pending = true;
    pending_scan = static_cast<uint8_t>(key.word >> 8);
  }
  return ch;
}

void Delay(int ms) { platform::Sleep(ms); }

void Tone(int hz, int ms) { platform::CurrentClock().Tone(hz, ms); }
