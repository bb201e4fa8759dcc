/*
 * Lets cell output build a picture in a block of memory and show it with one copy. Activate swaps
 * TargetScreen for the block and Deactivate puts the former target back. Both copies work on
 * whatever TargetScreen is at the time, so CopyToScreen reaches the screen only once the block is
 * no longer the target.
 */
#include "screen/window/offscreen.h"

#include <algorithm>

#include "frames/mouse.h"

namespace {

// The largest block: what fits a 16-bit size with room to spare.
constexpr long kMaxBlockBytes = 65506;

// The copies work on the whole screen, whatever the output region, and
// never beyond the target they read or write.
int CopyCols() { return std::min<int>(ScreenCols, TargetScreen.Cols); }
int CopyRows() { return std::min<int>(ScreenRows, TargetScreen.Rows); }

}  // namespace

bool OffScreen::Init(int rows, int cols) {
  // Two bytes a cell: 25 x 80 takes 4000, while 234 x 255 would take 119340 and is refused. The
  // limit also keeps the size within the 16 bits of SizeBytes.
  const long bytes = static_cast<long>(rows) * cols * 2;
  if (rows <= 0 || cols <= 0 || bytes > kMaxBlockBytes) {
    InitError = ErrBadCoords;
    return false;
  }
  BaseObject::Init();
  if (!AllocChecked(static_cast<uint32_t>(bytes), &Cells)) {
    InitError = ErrNoMemory;
    return false;
  }
  Cols = static_cast<uint16_t>(cols);
  Rows = static_cast<uint16_t>(rows);
  SizeBytes = static_cast<uint16_t>(bytes);
  Owned = true;
  std::fill_n(Cells, rows * cols, Cell{' ', TextAttr});
  return true;
}

void OffScreen::Done(bool dispose) {
  // Owned drops after the release, so the destructor's second Done frees nothing.
  if (Owned) FreeChecked(SizeBytes, &Cells);
  Owned = false;
  BaseObject::Done(dispose);
}

void OffScreen::Activate() {
  // Only one target is remembered: nested blocks must be deactivated in reverse order.
  PrevTarget = TargetScreen;
  TargetScreen = {Cells, Cols, Rows};
}

void OffScreen::Deactivate() { TargetScreen = PrevTarget; }

void OffScreen::CopyFromScreen(int c, int r) {
  if (c < 1 || r < 1 || c > Cols || r > Rows) return;
  PointerGuard guard;
  const int cols = std::min(Cols - c, CopyCols() - 1) + 1;
  const int rows = std::min(Rows - r, CopyRows() - 1) + 1;
  for (int row = 0; row < rows; ++row)
    MoveCells(TargetScreen.Cells + row * TargetScreen.Cols,
              Cells + (r - 1 + row) * Cols + (c - 1), cols);
}

void OffScreen::CopyToScreen(int c, int r) {
  if (c < 1 || r < 1) return;
  PointerGuard guard;
  ScreenBatch batch;
  const int screen_cols = CopyCols();
  const int screen_rows = CopyRows();
  if (c > Cols || r > Rows) {
    FillRect(1, 1, screen_cols, screen_rows, ' ', TextAttr);
    return;
  }
  const int cols = std::min(Cols - c + 1, screen_cols);
  const int rows = std::min(Rows - r + 1, screen_rows);
  for (int row = 0; row < rows; ++row) {
    MoveCells(Cells + (r - 1 + row) * Cols + (c - 1),
              TargetScreen.Cells + row * TargetScreen.Cols, cols);
    // Blanks the columns that the block does not reach, so no old cells stay beside it.
    if (cols < screen_cols)
      PutChars(screen_cols - cols, ' ', row + 1, cols + 1, TextAttr);
  }
  FillRect(1, rows + 1, screen_cols, screen_rows, ' ', TextAttr);
}
