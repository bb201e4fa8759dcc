/*
 * Checks how a buffer of screen cells copies a rectangle from the screen and back, and how it
 * resizes when a block can or cannot be had. Init allocates the cells, while InitOn borrows the
 * caller's. Where layout matters, Number first writes each cell's index into the buffer, so that
 * later checks can tell untouched, moved and overwritten cells apart. Rectangles are 1-based with
 * both corners included, so 5,3 to 14,6 is 10 x 4 cells.
 */
#include "frames/area.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/frames/objects/no_blocks.h"
#include "tests/screen/fake_screen.h"

namespace {

// Numbers every cell of a buffer so that its layout can be checked.
void Number(AreaBuffer& b) {
  // A cell takes two bytes, so half the byte size is the cell count. The index is split over both:
  // 300 is stored as ch 44 and attr 1.
  const int count = static_cast<int>(b.SizeBytes() / 2);
  for (int i = 0; i < count; ++i)
    b.Cells[i] = Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
}

int Numbered(const Cell& c) { return c.ch | c.attr << 8; }

TEST(AreaBuffer, BadRectanglesGiveNoBuffer) {
  FakeScreen s;
  struct Case {
    int xl, yl, xh, yh;
  } cases[] = {{0, 1, 5, 5}, {1, 0, 5, 5}, {6, 1, 5, 5}, {1, 6, 5, 5}};
  for (const Case& c : cases) {
    AreaBuffer b;
    // Cleared for each case, so that an ErrBadCoords left by the case before cannot satisfy the
    // check below.
    InitError = 0;
    EXPECT_FALSE(b.Init(c.xl, c.yl, c.xh, c.yh));
    EXPECT_EQ(InitError, ErrBadCoords);
    EXPECT_FALSE(b.InitOn(c.xl, c.yl, c.xh, c.yh, nullptr));
    EXPECT_EQ(b.Cells, nullptr);
  }
  AreaBuffer one;
  ASSERT_TRUE(one.Init(3, 3, 3, 3));
  EXPECT_EQ(one.SizeBytes(), 2u);
  EXPECT_TRUE(one.Owned);
}

TEST(AreaBuffer, SaveAndRestoreRoundTrip) {
  FakeScreen s;
  AreaBuffer b;
  ASSERT_TRUE(b.Init(5, 3, 14, 6));
  b.SaveScreen();
  EXPECT_EQ(b.Cells[0], s.At(5, 3));
  // Cells are stored row by row, so the last of 10 x 4 is at index 39.
  EXPECT_EQ(b.Cells[10 * 3 + 9], s.At(14, 6));
  const auto before = s.Cells();
  FillRect(1, 1, 80, 25, '.', 0x70);
  // Taken after FillRect, so that only the pushes of RestoreScreen are counted.
  const size_t pushes = s.Pushes();
  b.RestoreScreen();
  EXPECT_EQ(s.Pushes() - pushes, 1u);
  for (int row = 3; row <= 6; ++row)
    for (int col = 5; col <= 14; ++col)
      EXPECT_EQ(s.At(col, row), before[(row - 1) * 80 + col - 1]);
  EXPECT_EQ(s.At(4, 3).ch, '.');
  EXPECT_EQ(s.At(15, 6).ch, '.');
  s.ExpectMirrored();
}

TEST(AreaBuffer, ARectanglePastTheRightEdgeSavesOnlyWhatIsOnTheScreen) {
  FakeScreen s;
  AreaBuffer b;
  ASSERT_TRUE(b.Init(78, 24, 82, 27));  // 5 x 4, 3 columns and 2 rows visible
  Number(b);
  b.SaveScreen();
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 5; ++col) {
      // The stride stays the full width of 5 although only 3 columns are visible; cells outside
      // the screen must still hold the number given before the save.
      const Cell& cell = b.Cells[row * 5 + col];
      if (row < 2 && col < 3) {
        EXPECT_EQ(cell, s.At(78 + col, 24 + row));
      } else {
        EXPECT_EQ(Numbered(cell), row * 5 + col) << col << "," << row;
      }
    }
  FillRect(1, 1, 80, 25, '.', 0x70);
  b.RestoreScreen();
  EXPECT_EQ(s.At(80, 25), b.Cells[1 * 5 + 2]);
  s.ExpectMirrored();
}

TEST(AreaBuffer, ARectangleBeyondTheScreenCopiesNothing) {
  FakeScreen s;
  AreaBuffer b;
  ASSERT_TRUE(b.Init(81, 1, 85, 2));
  Number(b);
  b.SaveScreen();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Numbered(b.Cells[i]), i);
  const auto before = s.Cells();
  b.RestoreScreen();
  EXPECT_EQ(s.Cells(), before);
  EXPECT_EQ(s.Pushes(), 0u);
}

TEST(AreaBuffer, ResizeKeepThatOnlyMovesKeepsTheBlock) {
  FakeScreen s;
  AreaBuffer b;
  ASSERT_TRUE(b.Init(1, 1, 10, 5));
  Number(b);
  Cell* cells = b.Cells;
  // Both rectangles are 10 x 5, so no cell changes its index and there is nothing to fill.
  b.ResizeKeep(21, 11, 30, 15, ' ', 0x07);
  EXPECT_EQ(b.Cells, cells);
  EXPECT_EQ(b.GetRect(), (ByteRect{21, 11, 30, 15}));
  EXPECT_EQ(Numbered(b.Cells[49]), 49);
}

TEST(AreaBuffer, ResizeKeepAnchorsTheOldContentsAtTheTopLeft) {
  FakeScreen s;
  AreaBuffer b;
  ASSERT_TRUE(b.Init(1, 1, 10, 5));  // 10 x 5
  Number(b);
  b.ResizeKeep(1, 1, 12, 4, '#', 0x1F);  // 12 x 4
  EXPECT_TRUE(b.Owned);
  EXPECT_EQ(b.Error, 0);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 12; ++col) {
      const Cell& cell = b.Cells[row * 12 + col];
      if (col < 10) {
        // Old rows are 10 wide and new ones 12, so row 2, column 3 moves from index 23 to 27. The
        // fifth old row is dropped.
        EXPECT_EQ(Numbered(cell), row * 10 + col);
      } else {
        EXPECT_EQ(cell, (Cell{'#', 0x1F}));
      }
    }
}

TEST(AreaBuffer, ResizeToTheSameCellCountKeepsTheBlockAndItsBytes) {
  FakeScreen s;
  AreaBuffer b;
  ASSERT_TRUE(b.Init(1, 1, 5, 4));  // 5 x 4
  Number(b);
  Cell* cells = b.Cells;
  // Both shapes have 20 cells. Unlike ResizeKeep, Resize does not lay the contents out again:
  // index 4 was the end of the first row and now starts the second.
  b.Resize(1, 1, 4, 5);  // 4 x 5
  EXPECT_EQ(b.Cells, cells);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Numbered(b.Cells[i]), i);
  b.Resize(1, 1, 8, 8);
  EXPECT_EQ(b.SizeBytes(), 128u);
  EXPECT_EQ(b.Error, 0);
}

TEST(AreaBuffer, ResizeWithoutMemory) {
  FakeScreen s;
  {
    // The new block cannot be had but the old size can: the old rectangle
    // with a fresh block.
    AreaBuffer b;
    ASSERT_TRUE(b.Init(1, 1, 5, 4));
    // Static, because the lambda captures nothing and still has to count its calls: the first
    // request fails and the second succeeds.
    static int calls;
    calls = 0;
    BlockSource prev = SetBlockSource([](uint32_t size) -> void* {
      return ++calls == 1 ? nullptr : ::operator new(size);
    });
    b.Resize(1, 1, 10, 10);
    SetBlockSource(prev);
    EXPECT_EQ(b.TakeError(), ErrNoMemoryKept);
    EXPECT_EQ(b.TakeError(), 0);
    EXPECT_EQ(b.GetRect(), (ByteRect{1, 1, 5, 4}));
    EXPECT_NE(b.Cells, nullptr);
    EXPECT_TRUE(b.Owned);
  }
  {
    AreaBuffer b;
    ASSERT_TRUE(b.Init(1, 1, 5, 4));
    NoBlocks none;
    b.Resize(1, 1, 10, 10);
    EXPECT_EQ(b.Error, ErrNoMemory);
    EXPECT_EQ(b.Cells, nullptr);
    EXPECT_EQ(b.GetRect(), (ByteRect{1, 1, 5, 4}));
    b.SaveScreen();  // without cells nothing is copied
    b.RestoreScreen();
  }
  {
    // A buffer over cells it does not own gets them back.
    std::vector<Cell> cells(20);
    AreaBuffer b;
    ASSERT_TRUE(b.InitOn(1, 1, 5, 4, cells.data()));
    NoBlocks none;
    b.Resize(1, 1, 10, 10);
    EXPECT_EQ(b.Error, ErrNoMemoryKept);
    EXPECT_EQ(b.Cells, cells.data());
    EXPECT_FALSE(b.Owned);
  }
}

TEST(AreaBuffer, ResizeKeepWithoutMemoryLosesNothing) {
  FakeScreen s;
  AreaBuffer b;
  ASSERT_TRUE(b.Init(1, 1, 10, 5));
  Number(b);
  Cell* cells = b.Cells;
  NoBlocks none;
  // ResizeKeep needs the old cells as the source of its copy, so unlike Resize it still has them
  // when the new block is refused.
  b.ResizeKeep(1, 1, 12, 4, ' ', 0x07);
  EXPECT_EQ(b.TakeError(), ErrNoMemoryKept);
  EXPECT_EQ(b.Cells, cells);
  EXPECT_EQ(b.GetRect(), (ByteRect{1, 1, 10, 5}));
  EXPECT_EQ(Numbered(b.Cells[49]), 49);
}

TEST(AreaBuffer, DoneLeavesCellsItDoesNotOwn) {
  FakeScreen s;
  std::vector<Cell> cells(4, Cell{'z', 0x07});
  {
    AreaBuffer b;
    ASSERT_TRUE(b.InitOn(1, 1, 2, 2, cells.data()));
    b.Fill('q', 0x70);
    // Cells is cleared but the vector is left alone, which the read of cells[3] below relies on.
    b.Done(false);
    EXPECT_EQ(b.Cells, nullptr);
  }
  EXPECT_EQ(cells[3], (Cell{'q', 0x70}));
  // Taking over cells by ResizeKeep makes them the buffer's own; the
  // caller's block stays the caller's.
  AreaBuffer b;
  ASSERT_TRUE(b.InitOn(1, 1, 2, 2, cells.data()));
  b.ResizeKeep(1, 1, 3, 3, ' ', 0x07);
  EXPECT_TRUE(b.Owned);
  EXPECT_NE(b.Cells, cells.data());
  EXPECT_EQ(b.Cells[0], (Cell{'q', 0x70}));
}

}  // namespace
