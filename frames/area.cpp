/*
 * Copies rectangles of character cells between memory and the target screen, and looks after the
 * block that holds them. Init obtains a block and InitOn borrows one, both through Prepare; Owned
 * then decides whether Done and the two resizing methods free it. The block's size is not stored
 * but worked out from the rectangle, so the resizing methods note the old size before SetRect and
 * free the old block with that.
 */
#include "frames/area.h"

#include <algorithm>
#include <cstring>

#include "frames/mouse.h"

namespace {

enum class Direction { kToBuffer, kToScreen };

// Copies between a block of cells over the rectangle and the target screen,
// row by row, cut at the screen's right and bottom edges; the parts of the
// block beyond them are left as they are.
void CopyScreenRect(Cell* block, const ByteRect& r, Direction dir) {
  const ScreenTarget& screen = TargetScreen;
  if (block == nullptr || r.XL > screen.Cols || r.YL > screen.Rows) return;
  int cols = std::min<int>(r.XH, screen.Cols) - r.XL + 1;
  int rows = std::min<int>(r.YH, screen.Rows) - r.YL + 1;
  // Block rows keep the full width even when the copy is cut: columns 70 to 85 on an 80-column
  // screen copy 11 cells a row, but the rows lie 16 apart.
  int block_width = r.XH - r.XL + 1;
  ScreenBatch batch;
  Cell* on_screen = screen.Cells + (r.YL - 1) * screen.Cols + (r.XL - 1);
  for (int row = 0; row < rows; ++row) {
    Cell* in_block = block + row * block_width;
    if (dir == Direction::kToBuffer) {
      MoveCells(on_screen, in_block, cols);
    } else {
      MoveCells(in_block, on_screen, cols);
    }
    on_screen += screen.Cols;
  }
}

bool BadRect(int xl, int yl, int xh, int yh) {
  return xl == 0 || yl == 0 || xh == 0 || yh == 0 || xl > xh || yl > yh;
}

uint32_t RectBytes(int xl, int yl, int xh, int yh) {
  return static_cast<uint32_t>((xh - xl + 1) * 2 * (yh - yl + 1));
}

}  // namespace

void AreaBuffer::Done(bool dispose) {
  if (Owned) {
    FreeChecked(SizeBytes(), &Cells);
    Owned = false;
  } else {
    Cells = nullptr;
  }
  BaseObject::Done(dispose);
}

bool AreaBuffer::Prepare(int xl, int yl, int xh, int yh) {
  // The members are cleared before the check, so Done on a refused buffer finds nothing to free.
  // Cells is dropped, not freed: a buffer that owns a block needs Done first.
  HoldsCopy = false;
  Owned = false;
  Cells = nullptr;
  Error = 0;
  if (BadRect(xl, yl, xh, yh)) {
    InitError = ErrBadCoords;
    return false;
  }
  SetRect(xl, yl, xh, yh);
  BaseObject::Init();
  return true;
}

bool AreaBuffer::Init(int xl, int yl, int xh, int yh) {
  if (!Prepare(xl, yl, xh, yh)) return false;
  if (!AllocChecked(SizeBytes(), &Cells)) {
    Done(false);
    InitError = ErrNoMemory;
    return false;
  }
  Owned = true;
  return true;
}

bool AreaBuffer::InitOn(int xl, int yl, int xh, int yh, Cell* cells) {
  if (!Prepare(xl, yl, xh, yh)) return false;
  Cells = cells;
  return true;
}

void AreaBuffer::SetRect(int xl, int yl, int xh, int yh) {
  XL = static_cast<uint8_t>(xl);
  YL = static_cast<uint8_t>(yl);
  XH = static_cast<uint8_t>(xh);
  YH = static_cast<uint8_t>(yh);
}

uint32_t AreaBuffer::SizeBytes() const { return RectBytes(XL, YL, XH, YH); }

void AreaBuffer::SaveScreen() {
  PointerGuard guard;
  CopyScreenRect(Cells, GetRect(), Direction::kToBuffer);
}

void AreaBuffer::RestoreScreen() {
  PointerGuard guard;
  CopyScreenRect(Cells, GetRect(), Direction::kToScreen);
}

void AreaBuffer::Fill(uint8_t ch, uint8_t attr) {
  if (Cells == nullptr) return;
  std::fill_n(Cells, SizeBytes() / 2, Cell{ch, attr});
}

void AreaBuffer::Resize(int xl, int yl, int xh, int yh) {
  const ByteRect old = GetRect();
  Cell* old_cells = Cells;
  const uint32_t old_bytes = SizeBytes();
  SetRect(xl, yl, xh, yh);
  // Sizes are compared, not shapes: 10 x 4 and 20 x 2 both take 80 bytes, so the block is reused
  // as it is.
  if (SizeBytes() == old_bytes) return;
  const bool owned = Owned;
  // Freed first, so the old and new blocks need not fit in memory together. If the new one fails,
  // a block of the old size is asked for again, without the old contents.
  if (owned) FreeChecked(old_bytes, &Cells);
  if (AllocChecked(SizeBytes(), &Cells)) {
    Owned = true;
    return;
  }
  SetRect(old.XL, old.YL, old.XH, old.YH);
  Error = ErrNoMemoryKept;
  if (!owned) {
    Cells = old_cells;
  } else if (!AllocChecked(old_bytes, &Cells)) {
    Error = ErrNoMemory;
  }
}

void AreaBuffer::ResizeKeep(int xl, int yl, int xh, int yh, uint8_t ch,
                            uint8_t attr) {
  const ByteRect old = GetRect();
  Cell* old_cells = Cells;
  const uint32_t old_bytes = SizeBytes();
  const int old_width = Width();
  const int old_height = YH - YL + 1;
  SetRect(xl, yl, xh, yh);
  const int width = Width();
  const int height = YH - YL + 1;
  if (width == old_width && height == old_height) return;
  Cell* cells = nullptr;
  if (!AllocChecked(SizeBytes(), &cells)) {
    SetRect(old.XL, old.YL, old.XH, old.YH);
    Cells = old_cells;
    Error = ErrNoMemoryKept;
    return;
  }
  Cells = cells;
  // Going from 10 x 4 to 12 x 3 fills 36 cells, then copies three rows of 10 over them, which
  // leaves two filled columns. When neither side grows, copying an existing block covers every new
  // cell.
  if (width > old_width || height > old_height) Fill(ch, attr);
  if (old_cells != nullptr) {
    const int rows = std::min(height, old_height);
    const int cols = std::min(width, old_width);
    for (int row = 0; row < rows; ++row)
      std::memcpy(cells + row * width, old_cells + row * old_width,
                  static_cast<size_t>(cols) * sizeof(Cell));
  }
  // The rectangle is already the new one, so the saved size is passed; a borrowed block is left to
  // its owner.
  if (Owned) FreeChecked(old_bytes, &old_cells);
  Owned = true;
}

int32_t AreaBuffer::TakeError() {
  int32_t code = Error;
  Error = 0;
  return code;
}
