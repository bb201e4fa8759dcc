/*
 * Checks that output goes into an OffScreen block between Activate and Deactivate, and that a
 * block can be copied to and from the visible screen. Init takes rows before columns, and the
 * block's cells are stored row by row in its own width. The start passed to the copy calls is the
 * 1-based block column and row that matches the screen's top left cell.
 */
#include "screen/window/offscreen.h"

#include <gtest/gtest.h>

#include "tests/frames/objects/no_blocks.h"
#include "tests/screen/fake_screen.h"

namespace {

TEST(OffScreen, InitRefusesEmptyAndOversizedBlocks) {
  FakeScreen s;
  // 1 x 32753 is the largest block accepted here; 200 x 200 would need 40000 cells. Zero and
  // negative sizes give the same error as too large ones.
  struct Case {
    int rows, cols;
    int32_t error;
  } cases[] = {{200, 200, ErrBadCoords}, {0, 80, ErrBadCoords},
               {25, -1, ErrBadCoords},   {1, 32754, ErrBadCoords},
               {1, 32753, 0},            {25, 80, 0}};
  for (const Case& c : cases) {
    OffScreen off;
    // Neither result leaves -1, so a success that forgot to write 0 would show.
    InitError = -1;
    EXPECT_EQ(off.Init(c.rows, c.cols), c.error == 0) << c.rows << "x" << c.cols;
    EXPECT_EQ(InitError, c.error);
  }
  NoBlocks none;
  OffScreen off;
  EXPECT_FALSE(off.Init(25, 80));
  EXPECT_EQ(InitError, ErrNoMemory);
}

TEST(OffScreen, WritesGoToTheBlockWhileItIsActive) {
  FakeScreen s;
  TextAttr = 0x1E;
  OffScreen off;
  ASSERT_TRUE(off.Init(25, 80));
  EXPECT_EQ(off.Cells[0], (Cell{' ', 0x1E}));
  const auto before = s.Cells();
  off.Activate();
  EXPECT_FALSE(TargetIsVisible());
  PutText(ShortStr("hidden"), 3, 5, 0x4F);
  FillRect(1, 10, 80, 12, '#', 0x70);
  EXPECT_EQ(s.Cells(), before);
  EXPECT_EQ(s.Pushes(), 0u);
  off.Deactivate();
  EXPECT_TRUE(TargetIsVisible());
  EXPECT_EQ(off.Cells[2 * 80 + 4], (Cell{'h', 0x4F}));

  off.CopyToScreen(1, 1);
  EXPECT_EQ(s.Pushes(), 1u);
  EXPECT_EQ(s.Text(3, 5, 6), "hidden");
  EXPECT_EQ(s.Text(11, 1, 80), std::string(80, '#'));
  EXPECT_EQ(s.At(1, 1), (Cell{' ', 0x1E}));
  s.ExpectMirrored();
}

TEST(OffScreen, CopiesFromAndToTheScreenAtAnOffset) {
  FakeScreen s;
  const auto start = s.Cells();
  OffScreen off;
  ASSERT_TRUE(off.Init(30, 90));  // larger than the screen
  off.CopyFromScreen(3, 2);
  EXPECT_EQ(off.Cells[1 * 90 + 2], start[0]);
  // The screen's last cell lands at block column 82, row 26: index 25 * 90 + 81 = 2331.
  EXPECT_EQ(off.Cells[25 * 90 + 81], start[24 * 80 + 79]);
  FillRect(1, 1, 80, 25, '.', 0x07);
  off.CopyToScreen(3, 2);
  EXPECT_EQ(s.Cells(), start);
  off.CopyFromScreen(0, 1);  // nothing
  off.CopyFromScreen(91, 1);
}

TEST(OffScreen, ASmallerBlockLeavesTheRestOfTheScreenBlank) {
  FakeScreen s;
  TextAttr = 0x07;
  OffScreen off;
  ASSERT_TRUE(off.Init(10, 20));
  FillRect(1, 1, 80, 25, '.', 0x70);
  off.Activate();
  // Six letters from column 15 end at column 20, the block's last cell, so the text sits right
  // against the part that must come out blank.
  PutText(ShortStr("corner"), 10, 15, 0x1F);
  off.Deactivate();
  off.CopyToScreen(1, 1);
  EXPECT_EQ(s.Text(10, 15, 6), "corner");
  EXPECT_EQ(s.Text(10, 21, 60), std::string(60, ' '));
  EXPECT_EQ(s.Text(11, 1, 80), std::string(80, ' '));
  EXPECT_EQ(s.At(80, 25), (Cell{' ', 0x07}));
  // A start beyond the block: the whole screen is blank.
  FillRect(1, 1, 80, 25, '.', 0x70);
  off.CopyToScreen(21, 1);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.Text(row, 1, 80), std::string(80, ' '));
  // A zero start: nothing happens.
  FillRect(1, 1, 80, 25, '.', 0x70);
  const size_t pushes = s.Pushes();
  off.CopyToScreen(0, 1);
  EXPECT_EQ(s.Pushes(), pushes);
  EXPECT_EQ(s.At(1, 1).ch, '.');
}

}  // namespace
