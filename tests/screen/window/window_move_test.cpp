/*
 * Moves, resizes, zooms and scrolls text windows and checks where the text area, the frame, the
 * cursor and the screen's cells end up. A framed window's frame lies one cell outside its text
 * area, so limits and expected screen cells differ by one from the rectangles passed in. A refused
 * change must leave the rectangle as it was; some refusals record an error code, which GetError
 * reads and TakeError reads and clears, others are silent. Tests that show a window erase it
 * again, since the fixture expects an empty window stack at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/window/window.h"
#include "tests/frames/objects/no_blocks.h"
#include "tests/screen/fake_screen.h"

namespace {

WindowColors TextColors(uint8_t text) {
  // Pair 0 is the text attribute. Both of its values are the same, so the result does not depend
  // on which one is used.
  WindowColors c = DefaultWindowColors();
  c.Pairs[0] = {text, text};
  return c;
}

struct Area {
  // Inclusive 1-based corners of the text area, without the frame.
  int xl, yl, xh, yh;
  bool operator==(const Area&) const = default;
};

Area TextArea(const TextWindow& w) { return {w.XL, w.YL, w.XH, w.YH}; }

class MoveTest : public ::testing::Test {
 protected:
  // Runs after the test body, when its local windows are already gone: a window still linked in
  // the stack would be a dangling pointer.
  void TearDown() override { EXPECT_EQ(TopWindow, nullptr); }

  void Show(TextWindow& w, int xl, int yl, int xh, int yh, uint32_t options) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(w.Init(xl, yl, xh, yh, TextColors(0x1F), options));
    w.Draw();
  }

  // Writes the row number's digit across each row of the text area.
  void Label(TextWindow& w) {
    // Row 10 is labelled 0. The attribute 0x1E differs from the windows' 0x1F, so written cells
    // can be told from filled ones.
    for (int row = 1; row <= w.YH - w.YL + 1; ++row)
      w.WriteAt(ShortStr(std::string(static_cast<size_t>(w.XH - w.XL + 1),
                                     static_cast<char>('0' + row % 10))),
                row, 1, 0x1E);
  }

  // The cells outside a rectangle are as they were.
  void ExpectOutsideUnchanged(const std::vector<Cell>& before, Area r) {
    const auto now = s.Cells();
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        // The rectangle is skipped as given; for a framed window the caller has to pass the
        // frame's corners, one cell wider on each side.
        if (col >= r.xl && col <= r.xh && row >= r.yl && row <= r.yh) continue;
        const size_t at = static_cast<size_t>((row - 1) * 80 + col - 1);
        ASSERT_EQ(now[at], before[at]) << col << "," << row;
      }
  }

  FakeScreen s;
};

TEST_F(MoveTest, MoveByNothingDoesNothing) {
  TextWindow w;
  Show(w, 11, 5, 30, 10, WinFramed);
  const size_t pushes = s.Pushes();
  w.MoveBy(0, 0);
  EXPECT_EQ(s.Pushes(), pushes);
  EXPECT_EQ(w.GetError(), 0);
  EXPECT_EQ(TextArea(w), (Area{11, 5, 30, 10}));
  w.Erase();
}

TEST_F(MoveTest, ResizeNeedsTheResizableOption) {
  TextWindow w;
  Show(w, 11, 5, 30, 10, WinFramed);
  const auto before = s.Cells();
  w.ResizeBy(5, 2);
  EXPECT_EQ(w.TakeError(), ErrNotResizable);
  EXPECT_EQ(TextArea(w), (Area{11, 5, 30, 10}));
  EXPECT_EQ(s.Cells(), before);
  // Zooming changes the size, so it needs the same option.
  w.Zoom();
  EXPECT_EQ(w.TakeError(), ErrNotResizable);
  w.Erase();
}

TEST_F(MoveTest, AShownWindowMovesInOnePushAndTakesItsTextAlong) {
  const auto start = s.Cells();
  TextWindow w;
  Show(w, 11, 5, 30, 10, WinFramed | WinClearOnShow | WinKeepContents);
  w.WriteAt(ShortStr("moving"), 2, 3, 0x1E);
  w.GotoXY(4, 2);
  const size_t pushes = s.Pushes();
  w.MoveBy(20, 8);
  EXPECT_EQ(s.Pushes() - pushes, 1u);  // composed off the screen
  EXPECT_TRUE(TargetIsVisible());
  EXPECT_EQ(TextArea(w), (Area{31, 13, 50, 18}));
  EXPECT_EQ(TopWindow, &w);
  // Row 2, column 3 of the text area is now 13 + 1 = 14 and 31 + 2 = 33.
  EXPECT_EQ(s.Text(14, 33, 6), "moving");
  EXPECT_EQ(s.At(30, 12).ch, 0xDA);
  EXPECT_EQ(s.At(51, 19).ch, 0xD9);
  // Compared with the screen before the window was shown, so this also proves that the cells at
  // the old place came back.
  ExpectOutsideUnchanged(start, {30, 12, 51, 19});
  EXPECT_EQ(w.WhereXY(), (ColRow{4, 2}));
  EXPECT_EQ(WhereXAbs(), 34);
  EXPECT_EQ(OutputRegion.Min, 30 + 256 * 12);
  EXPECT_EQ(CurrentCursorShape(), NormalCursorShape);
  s.ExpectMirrored();
  w.Erase();
  EXPECT_EQ(s.Cells(), start);
}

TEST_F(MoveTest, AWindowNotOnTopIsNotMoved) {
  TextWindow a, b;
  Show(a, 11, 5, 30, 10, WinFramed);
  Show(b, 41, 5, 60, 10, WinFramed);
  const auto before = s.Cells();
  // The new rectangle would be valid; only the window's place under b stops the move.
  a.SetRect(12, 6, 31, 11);
  EXPECT_EQ(a.TakeError(), ErrNotCurrent);
  EXPECT_EQ(TextArea(a), (Area{11, 5, 30, 10}));
  EXPECT_EQ(s.Cells(), before);
  b.Erase();
  a.Erase();
}

TEST_F(MoveTest, RectanglesOutsideTheLimitsAreRefusedSilently) {
  TextWindow w;
  ASSERT_TRUE(w.Init(11, 5, 30, 10, TextColors(0x1F), WinFramed | WinResizable));
  // Width 5 to 25 and height 3 to 8. The rectangles below break one rule apiece and keep the
  // others, so a missing check cannot hide behind another.
  w.SetSizeLimits(5, 3, 25, 8);
  struct Case {
    Area area;
  } refused[] = {{{1, 5, 20, 10}},    // frame would reach column 0
                 {{11, 5, 14, 10}},   // narrower than 5
                 {{11, 5, 40, 10}},   // wider than 25
                 {{11, 5, 30, 6}},    // lower than 3
                 {{70, 5, 89, 10}},   // off the right edge
                 {{11, 20, 30, 25}}}; // frame below the last row
  for (const Case& c : refused) {
    w.SetRect(c.area.xl, c.area.yl, c.area.xh, c.area.yh);
    EXPECT_EQ(TextArea(w), (Area{11, 5, 30, 10})) << c.area.xl << "," << c.area.yl;
    EXPECT_EQ(w.GetError(), 0);
  }
  // 25 x 8 is the largest size allowed, and the frame starts exactly at column 1 and row 1.
  w.SetRect(2, 2, 26, 9);
  EXPECT_EQ(TextArea(w), (Area{2, 2, 26, 9}));
  EXPECT_EQ(w.ActiveFrame.XL, 1);
  EXPECT_EQ(w.InactiveFrame.YH, 10);
  // The background buffer covers the frame as well, while the contents buffer covers only the text
  // area; both must follow the new rectangle although the window is hidden.
  EXPECT_EQ(w.Background.GetRect(), (ByteRect{1, 1, 27, 10}));
  EXPECT_EQ(w.Contents.GetRect(), (ByteRect{2, 2, 26, 9}));
}

TEST_F(MoveTest, ZoomFillsTheBoundsAndUnzoomGoesBack) {
  const auto start = s.Cells();
  TextWindow w;
  Show(w, 11, 5, 30, 10, WinFramed | WinClearOnShow | WinResizable);
  w.GetActiveFrame()->AddHeader(ShortStr("Zoom"), HeaderKind::TopCenterTitle);
  w.Zoom();
  EXPECT_EQ(w.TakeError(), 0);
  EXPECT_TRUE(w.IsZoomed());
  // The bounds are the whole screen and the frame takes one cell on each side.
  EXPECT_EQ(TextArea(w), (Area{2, 2, 79, 24}));
  // The old rectangle is kept for Unzoom; an XL of 0 means that nothing is kept.
  EXPECT_EQ(w.ZoomRect.XL, 11);
  EXPECT_EQ(w.ZoomRect.YH, 10);
  EXPECT_EQ(s.At(1, 1).ch, 0xDA);
  EXPECT_EQ(s.At(80, 25).ch, 0xD9);
  // Four letters on a frame 80 wide leave 76 cells, 38 on the left, so the title starts at column
  // 39. Back on the 22-wide frame from column 10 it starts at 10 + 9 = 19.
  EXPECT_EQ(s.Text(1, 39, 4), "Zoom");  // re-centred on the wider frame
  w.Zoom();
  EXPECT_EQ(w.TakeError(), ErrAlreadyZoomed);

  w.Unzoom();
  EXPECT_FALSE(w.IsZoomed());
  EXPECT_EQ(TextArea(w), (Area{11, 5, 30, 10}));
  EXPECT_EQ(w.ZoomRect.XL, 0);
  EXPECT_EQ(s.Text(4, 19, 4), "Zoom");
  ExpectOutsideUnchanged(start, {10, 4, 31, 11});
  w.Erase();
  EXPECT_EQ(s.Cells(), start);
}

TEST_F(MoveTest, ZoomWithBoundsTooSmallForTheLimits) {
  TextWindow w;
  ASSERT_TRUE(w.Init(11, 5, 30, 10, TextColors(0x1F), WinFramed | WinResizable));
  w.SetPosLimits(10, 4, 10, 20);  // no room for a frame two columns wide
  w.Zoom();
  EXPECT_EQ(w.TakeError(), ErrZoomTooSmall);
  EXPECT_FALSE(w.IsZoomed());
  w.SetPosLimits(10, 4, 13, 20);  // frame 4 wide: text area 2 wide
  // The minimum width of 3 is one more than the 2 columns that these bounds leave for text.
  w.SetSizeLimits(3, 1, 80, 25);
  w.Zoom();
  EXPECT_EQ(w.TakeError(), ErrZoomTooSmall);
  EXPECT_EQ(TextArea(w), (Area{11, 5, 30, 10}));
}

TEST_F(MoveTest, ResizeByEndsAZoom) {
  TextWindow w;
  ASSERT_TRUE(w.Init(11, 5, 30, 10, TextColors(0x1F), WinFramed | WinResizable));
  w.Zoom();
  ASSERT_TRUE(w.IsZoomed());
  // Counted from the zoomed area: 79 - 10 = 69 and 24 - 5 = 19. The kept rectangle must be
  // dropped, or a later Unzoom would undo this size.
  w.ResizeBy(-10, -5);
  EXPECT_FALSE(w.IsZoomed());
  EXPECT_EQ(w.ZoomRect.XL, 0);
  EXPECT_EQ(TextArea(w), (Area{2, 2, 69, 19}));
}

TEST_F(MoveTest, ACursorKeepsItsPlaceOrIsLoweredToTheNewSize) {
  TextWindow w;
  Show(w, 11, 5, 20, 10, WinResizable);  // 10 wide
  w.GotoXY(5, 4);
  w.MoveBy(30, 2);
  EXPECT_EQ(w.WhereXY(), (ColRow{5, 4}));
  // The text area now starts at column 41, and its column 5 is 41 + 4 = 45.
  EXPECT_EQ(WhereXAbs(), 45);
  // Columns 41 to 43 remain. Column 5 no longer exists, so the cursor goes to the last one, 3, and
  // keeps its row.
  w.ResizeBy(-7, 0);  // 3 wide
  EXPECT_EQ(w.WhereXY(), (ColRow{3, 4}));
  w.Erase();
  // A hidden window keeps its own cursor the same way.
  w.GotoXY(2, 6);
  // The height drops from 6 to 3 and row 6 becomes row 3.
  w.ResizeBy(0, -3);
  EXPECT_EQ(w.WhereXY(), (ColRow{2, 3}));
  // A cursor outside the text area stays where it is.
  w.GotoXY(9, 9);
  w.MoveBy(1, 1);
  // CursorX is a screen column. It was set from the old left edge, 41 + 9 - 1 = 49, and stays
  // there although the window went on to 42.
  EXPECT_EQ(w.CursorX, 41 + 8);
}

TEST_F(MoveTest, ResizingAHiddenWindowKeepsItsContents) {
  TextWindow w;
  Show(w, 11, 5, 20, 8, WinClearOnShow | WinKeepContents | WinResizable);
  Label(w);
  w.Erase();
  w.ResizeBy(5, 1);
  // The buffer grows from 10 x 4 to 15 x 5. The old cells must be copied row by row to the new top
  // left, since the row length changed.
  EXPECT_EQ(w.Contents.GetRect(), (ByteRect{11, 5, 25, 9}));
  w.Draw();
  EXPECT_EQ(s.Text(5, 11, 15), "1111111111     ");
  // Row 9 is new, so it holds fill characters in the window's own attribute.
  EXPECT_EQ(s.Text(9, 11, 15), std::string(15, ' '));
  EXPECT_EQ(s.At(25, 9), (Cell{' ', 0x1F}));
  w.Erase();
}

TEST_F(MoveTest, AMoveThatKeepsTheOldBufferStillShowsTheWindow) {
  TextWindow w;
  Show(w, 11, 5, 30, 10, WinFramed | WinClearOnShow | WinResizable);
  // The off-screen block is had; the larger background is not, the old
  // size again is.
  static int calls;
  // Static, so that the lambda can use it without a capture. It is reset because the value
  // outlives the test.
  calls = 0;
  BlockSource prev = SetBlockSource([](uint32_t size) -> void* {
    return ++calls == 2 ? nullptr : ::operator new(size);
  });
  w.ResizeBy(10, 2);
  SetBlockSource(prev);
  // This code tells that the window went on with its old buffer and size, unlike the plain
  // ErrNoMemory.
  EXPECT_EQ(w.TakeError(), ErrNoMemoryKept);
  EXPECT_TRUE(w.IsDisplayed());
  EXPECT_EQ(TopWindow, &w);
  EXPECT_EQ(TextArea(w), (Area{11, 5, 30, 10}));
  EXPECT_EQ(s.At(10, 4).ch, 0xDA);
  s.ExpectMirrored();
  w.Erase();
}

TEST_F(MoveTest, WithoutMemoryForTheOffScreenCopyNothingMoves) {
  TextWindow w;
  Show(w, 11, 5, 30, 10, WinFramed);
  const auto before = s.Cells();
  {
    // Allocation fails only inside this block. The move needs an off-screen block first and has to
    // give up before it changes the rectangle or the screen.
    NoBlocks none;
    w.MoveBy(1, 1);
  }
  EXPECT_EQ(w.TakeError(), ErrNoMemory);
  EXPECT_EQ(TextArea(w), (Area{11, 5, 30, 10}));
  EXPECT_EQ(s.Cells(), before);
  w.Erase();
}

TEST_F(MoveTest, ScrollVertMovesRowsAndFillsWhatIsLeft) {
  // A positive count moves the rows up and a negative one down: with 1 the row labelled 1 is lost,
  // with -3 the first three rows are filled. A count of 10 or more either way empties the area.
  struct Case {
    int n;
    std::string rows;  // the digit shown on each of the 10 rows; ' ' filled
  } cases[] = {{1, "234567890 "},  {-3, "   1234567"}, {0, "1234567890"},
               {10, "          "}, {-12, "          "}};
  for (const Case& c : cases) {
    TextWindow w;
    Show(w, 21, 6, 28, 15, WinFramed);  // 8 x 10
    Label(w);
    w.SetFillChar(' ');
    const auto before = s.Cells();
    // Scrolling moves the text but not the cursor.
    const int cursor = WhereXAbs();
    w.ScrollVert(c.n);
    for (int row = 0; row < 10; ++row)
      EXPECT_EQ(s.Text(6 + row, 21, 8), std::string(8, c.rows[row]))
          << "n " << c.n << ", row " << row + 1;
    ExpectOutsideUnchanged(before, {21, 6, 28, 15});
    EXPECT_EQ(WhereXAbs(), cursor);
    w.Erase();
  }
}

TEST_F(MoveTest, ScrollHorizMovesColumnsAndClearsWhenAsWideAsTheArea) {
  struct Case {
    int n;
    std::string row;
  } cases[] = {{2, "cdefgh  "}, {-3, "   abcde"}, {8, "        "}, {9, "        "}};
  for (const Case& c : cases) {
    TextWindow w;
    Show(w, 21, 6, 28, 8, WinFramed);  // 8 x 3
    for (int row = 1; row <= 3; ++row) w.WriteAt(ShortStr("abcdefgh"), row, 1, 0x1E);
    const auto before = s.Cells();
    const size_t pushes = s.Pushes();
    w.ScrollHoriz(c.n);
    for (int row = 6; row <= 8; ++row)
      EXPECT_EQ(s.Text(row, 21, 8), c.row) << "n " << c.n;
    // The area's first column. With 2 it holds the moved c, still in 0x1E; with -3, or once the
    // count reaches the width of 8, it is a filled cell in 0x1F.
    EXPECT_EQ(s.At(21, 8).attr, c.n > 0 && c.n < 8 ? 0x1E : 0x1F);
    ExpectOutsideUnchanged(before, {21, 6, 28, 8});
    // Three rows change, but they go out together.
    EXPECT_EQ(s.Pushes() - pushes, 1u);
    w.Erase();
  }
}

TEST_F(MoveTest, ScrollingNeedsADisplayedWindow) {
  TextWindow w;
  ASSERT_TRUE(w.Init(21, 6, 28, 8, TextColors(0x1F), 0));
  w.ScrollVert(1);
  EXPECT_EQ(w.TakeError(), ErrNotDisplayed);
  w.ScrollHoriz(-1);
  EXPECT_EQ(w.TakeError(), ErrNotDisplayed);
}

TEST_F(MoveTest, ACodeLeftByAnEarlierCallDoesNotStopAMoveHalfDone) {
  TextWindow w;
  ASSERT_TRUE(w.Init(5, 3, 25, 13, TextColors(0x1F), WinFramed));
  w.WriteAt(ShortStr("x"), 1, 1, 0x1E);  // hidden: records 18101
  ASSERT_EQ(w.GetError(), ErrNotDisplayed);
  // The old code is still recorded here. A move that took it for a failure of its own would stop
  // after moving only some of its parts.
  w.MoveBy(5, 2);
  EXPECT_EQ(TextArea(w), (Area{10, 5, 30, 15}));
  // The frame went along with the text area, one cell around it.
  const ByteRect frame = w.GetActiveFrame()->InnerRect();
  EXPECT_EQ(frame, (ByteRect{10, 5, 30, 15}));
  EXPECT_EQ(w.TakeError(), ErrNotDisplayed);  // still the earlier call's
}

TEST_F(MoveTest, ZoomOnlyOnARectangleThatWasApplied) {
  TextWindow w;
  ASSERT_TRUE(w.Init(11, 5, 30, 10, TextColors(0x1F), WinFramed | WinResizable));
  // Bounds beyond the screen: the zoom target fails the frame's own check,
  // which records nothing.
  w.GrowLimits(10, 10);
  w.Zoom();
  EXPECT_FALSE(w.IsZoomed());
  // Storing the old rectangle before the change succeeded would leave a window that counts as
  // zoomed at its normal size.
  EXPECT_EQ(w.ZoomRect.XL, 0);
  EXPECT_EQ(TextArea(w), (Area{11, 5, 30, 10}));
}

TEST_F(MoveTest, GrowLimitsWidensMaximaAndBounds) {
  TextWindow w;
  ASSERT_TRUE(w.Init(11, 5, 30, 10, TextColors(0x1F), WinFramed));
  w.GrowLimits(20, 10);
  // 80 + 20 and 25 + 10. The minima stay, and both frames get the new maxima too.
  EXPECT_EQ(w.MaxWidth, 100);
  EXPECT_EQ(w.MaxHeight, 35);
  EXPECT_EQ(w.MaxX, 100);
  EXPECT_EQ(w.MaxY, 35);
  EXPECT_EQ(w.MinWidth, 1);
  EXPECT_EQ(w.ActiveFrame.MaxWidth, 100);
  EXPECT_EQ(w.InactiveFrame.MaxHeight, 35);
  EXPECT_EQ(w.ActiveFrame.MaxX, 100);
  EXPECT_EQ(w.ActiveFrame.MinWidth, 2);
  // The frame still stays on the screen.
  w.MoveBy(50, 0);
  EXPECT_EQ(TextArea(w), (Area{11, 5, 30, 10}));
  w.MoveBy(49, 0);
  EXPECT_EQ(TextArea(w), (Area{60, 5, 79, 10}));
}

}  // namespace
