/*
 * Shows, covers, writes into and erases text windows and checks that the screen, output region,
 * text attribute, cursor and mouse window come back. Shown windows form a stack from TopWindow
 * down through Below, and the global output state belongs to the top one. A State captured before
 * a window is shown is compared with one captured after it is erased. Most cases depend on which
 * window is on top, so the order of Draw and Erase calls matters, and the fixture expects the
 * stack to be empty at the end.
 */
#include "screen/window/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames/mouse.h"
#include "tests/frames/objects/no_blocks.h"
#include "tests/screen/fake_screen.h"

namespace {

// What a window must give back when it goes: the cells, the output region,
// the text attribute and the cursor.
struct State {
  std::vector<Cell> cells;
  Region region;
  uint8_t attr;
  int col, row;
  // The console's raw code and not a shape index, so even a shape without an index compares
  // exactly.
  ShapeCode shape;
  // Compares all the fields, so one EXPECT_EQ covers the whole state.
  bool operator==(const State&) const = default;
};

// The cursor is read in screen coordinates; a position relative to the region would change with
// the region and hide a cursor that was not put back.
State Capture(const FakeScreen& s) {
  return {s.Cells(), OutputRegion, TextAttr, WhereXAbs(), WhereYAbs(),
          s.con.GetCursorShape()};
}

WindowColors TextColors(uint8_t text) {
  // Pair 0 is the text attribute, given the same in both values so that it does not matter which
  // one is used.
  WindowColors c = DefaultWindowColors();
  c.Pairs[0] = {text, text};
  return c;
}

Region RegionOf(const TextWindow& w) {
  // The packing of OutputRegion: 0-based column + 256 * row. A text area from 11,5 gives 10 + 1024
  // = 1034.
  return {static_cast<uint16_t>((w.XL - 1) + 256 * (w.YL - 1)),
          static_cast<uint16_t>((w.XH - 1) + 256 * (w.YH - 1))};
}

class WindowTest : public ::testing::Test {
 protected:
  // The windows of a test are locals and are gone by now, so a pointer left in TopWindow would
  // dangle.
  void TearDown() override { EXPECT_EQ(TopWindow, nullptr); }

  // A shown window; the test fails when it cannot be made.
  void Show(TextWindow& w, int xl, int yl, int xh, int yh, uint32_t options,
            uint8_t text = 0x1F) {
    // On failure this returns from Show only; the caller carries on and later checks fail too.
    ASSERT_TRUE(w.Init(xl, yl, xh, yh, TextColors(text), options));
    w.Draw();
  }

  FakeScreen s;
};

TEST_F(WindowTest, InitRefusesRectanglesOffTheScreen) {
  // A frame needs one more cell on each side: 2,2 to 79,24 just fits with it, while the same
  // rectangle one column wider would put the frame on column 81.
  struct Case {
    int xl, yl, xh, yh;
    uint32_t options;
    bool made;
  } cases[] = {
      {1, 5, 20, 10, WinFramed, false},  // no column left of the frame
      {1, 5, 20, 10, 0, true},
      {2, 2, 79, 24, WinFramed, true},
      {2, 2, 80, 24, WinFramed, false},
      {1, 1, 80, 25, 0, true},
      {1, 1, 80, 26, 0, false},
      {0, 1, 10, 10, 0, false},
      {30, 5, 20, 10, 0, false},  // XL > XH
      {10, 12, 20, 10, 0, false},
  };
  for (const Case& c : cases) {
    TextWindow w;
    // A value neither outcome leaves, so that a success has to write its 0.
    InitError = -1;
    EXPECT_EQ(w.Init(c.xl, c.yl, c.xh, c.yh, TextColors(0x1F), c.options), c.made)
        << c.xl << "," << c.yl << "," << c.xh << "," << c.yh;
    EXPECT_EQ(InitError, c.made ? 0 : ErrBadCoords);
  }
}

TEST_F(WindowTest, InitWithoutMemoryForABufferGivesNoWindow) {
  // By default the background buffer is allocated in Init, so that fails. Without a background
  // only a contents buffer can fail, and with WinBackgroundOnShow the allocation waits for Draw,
  // so Init still succeeds.
  struct Case {
    uint32_t options;
    bool made;
  } cases[] = {{WinFramed, false},
               {WinFramed | WinKeepContents | WinNoBackground, false},
               {WinFramed | WinNoBackground, true},
               {WinFramed | WinBackgroundOnShow, true}};
  for (const Case& c : cases) {
    NoBlocks none;
    TextWindow w;
    InitError = -1;
    EXPECT_EQ(w.Init(10, 5, 30, 10, TextColors(0x1F), c.options), c.made) << c.options;
    EXPECT_EQ(InitError, c.made ? 0 : ErrNoMemory);
  }
}

TEST_F(WindowTest, WindowsErasedInReverseOrderGiveEverythingBack) {
  // Region, cursor, shape and attribute all get unusual values, so that a window that merely
  // restored defaults would be caught. The region comes first because setting it homes the cursor.
  SetOutputRegion(1, 1, 80, 20);
  GotoXYAbs(7, 4);
  InsertCursor();
  TextAttr = 0x1E;
  const State start = Capture(s);

  TextWindow a;
  Show(a, 11, 5, 40, 15, WinFramed | WinClearOnShow, 0x1F);
  EXPECT_EQ(TopWindow, &a);
  EXPECT_EQ(OutputRegion, RegionOf(a));
  EXPECT_EQ(TextAttr, 0x1F);
  EXPECT_EQ(WhereXAbs(), 11);
  EXPECT_EQ(WhereYAbs(), 5);
  // A window starts with its own normal cursor and does not take over the insert cursor set above.
  EXPECT_EQ(CurrentCursorShape(), NormalCursorShape);
  EXPECT_EQ(s.At(10, 4).ch, 0xDA);
  EXPECT_EQ(s.At(41, 16).ch, 0xD9);
  EXPECT_EQ(s.At(20, 10), (Cell{' ', 0x1F}));
  a.WriteAt(ShortStr("first window"), 2, 3, 0x1E);
  a.GotoXY(3, 4);
  a.SetCursorShape(BlockCursorShape);
  // Captured after the text, cursor and shape of a were changed: erasing b has to bring back what
  // a was like just before b, not what it was like when first drawn.
  const State after_a = Capture(s);

  TextWindow b;
  Show(b, 30, 10, 60, 20, WinClearOnShow, 0x70);
  EXPECT_EQ(TopWindow, &b);
  EXPECT_EQ(b.Below, &a);
  EXPECT_EQ(OutputRegion, RegionOf(b));
  EXPECT_EQ(CurrentCursorShape(), NormalCursorShape);
  EXPECT_EQ(s.At(45, 15), (Cell{' ', 0x70}));

  b.Erase();
  EXPECT_EQ(TopWindow, &a);
  // The frame of a and b's area share columns 30 to 41, so this also covers cells of a that lay
  // under b.
  EXPECT_EQ(Capture(s), after_a);
  EXPECT_EQ(a.WhereXY(), (ColRow{3, 4}));

  a.Erase();
  EXPECT_EQ(Capture(s), start);
  EXPECT_FALSE(a.IsDisplayed());
  s.ExpectMirrored();
}

TEST_F(WindowTest, ErasingAWindowThatIsNotOnTopPaintsItsBackgroundAtOnce) {
  const State start = Capture(s);
  TextWindow a, b;
  Show(a, 11, 5, 40, 15, WinFramed | WinClearOnShow, 0x1F);
  const State after_a = Capture(s);
  Show(b, 30, 10, 60, 20, WinFramed | WinClearOnShow, 0x70);
  const State after_b = Capture(s);

  a.Erase();
  EXPECT_EQ(TopWindow, &b);
  // The erased window must also be unlinked from the one above it, or b would later hand control
  // to a window that is gone.
  EXPECT_EQ(b.Below, nullptr);
  EXPECT_EQ(OutputRegion, RegionOf(b));
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const size_t at = static_cast<size_t>((row - 1) * 80 + col - 1);
      // The frame of a included. The background comes back over this whole rectangle, even over
      // the part where b is shown, from column 29 and row 9 on.
      const bool in_a = col >= 10 && col <= 41 && row >= 4 && row <= 16;
      ASSERT_EQ(s.Cells()[at], in_a ? start.cells[at] : after_b.cells[at])
          << col << "," << row;
    }

  // B puts back what it found: A's region, attribute and cursor, and the
  // cells under B as they were with A shown.
  b.Erase();
  EXPECT_EQ(OutputRegion, after_a.region);
  EXPECT_EQ(TextAttr, after_a.attr);
  EXPECT_EQ(WhereXAbs(), after_a.col);
  EXPECT_EQ(WhereYAbs(), after_a.row);
  EXPECT_EQ(s.At(45, 15), after_a.cells[14 * 80 + 44]);
  // Under b's frame and saved when b was drawn. It comes back although a has gone since, because b
  // knows only the cells it covered.
  EXPECT_EQ(s.At(41, 12), after_a.cells[11 * 80 + 40]);  // A's old frame
}

TEST_F(WindowTest, KeptContentsComeBackWhenTheWindowIsShownAgain) {
  TextWindow w;
  Show(w, 11, 5, 40, 10, WinFramed | WinClearOnShow | WinKeepContents);
  w.WriteAt(ShortStr("kept text"), 3, 2, 0x1E);
  w.Erase();
  EXPECT_NE(s.Text(7, 12, 9), "kept text");
  // Wipes the screen while the window is hidden, so the text can come back only from the contents
  // buffer. The dots at the end show that Draw saves a new background and does not reuse the
  // first.
  FillRect(1, 1, 80, 25, '.', 0x07);
  w.Draw();
  EXPECT_EQ(s.Text(7, 12, 9), "kept text");
  EXPECT_EQ(s.At(12, 7).attr, 0x1E);
  EXPECT_EQ(s.At(20, 5), (Cell{' ', 0x1F}));
  w.Erase();
  EXPECT_EQ(s.Text(7, 12, 9), std::string(9, '.'));
}

TEST_F(WindowTest, ACoveredWindowShowsItsInactiveFrame) {
  TextWindow a, b;
  ASSERT_TRUE(a.Init(11, 5, 30, 10, TextColors(0x1F), WinFramed | WinTwoFrames));
  a.GetInactiveFrame()->SetAttrs(0x08, 0x07);
  a.Draw();
  EXPECT_EQ(a.GetShownFrame(), a.GetActiveFrame());
  EXPECT_EQ(s.At(10, 4).attr, 0x0F);
  // The windows do not touch. What changes a's frame is that a is no longer on top, and erasing b
  // must turn it back.
  Show(b, 50, 5, 70, 10, WinFramed);
  EXPECT_EQ(a.GetShownFrame(), a.GetInactiveFrame());
  EXPECT_EQ(s.At(10, 4).attr, 0x08);
  b.Erase();
  EXPECT_EQ(s.At(10, 4).attr, 0x0F);
  a.Erase();
}

TEST_F(WindowTest, WriteAtCutsAtTheTextAreaEdges) {
  TextWindow w;
  ASSERT_TRUE(w.Init(21, 5, 56, 10, TextColors(0x1F), 0));
  // Writing before the first Draw is refused with an error, unlike writing outside the area later
  // on, which records nothing.
  w.WriteAt(ShortStr("early"), 1, 1, 0x1E);
  EXPECT_EQ(w.TakeError(), ErrNotDisplayed);
  w.Draw();
  // The area is 36 wide and 6 high. Row 0 and column 0 are accepted, which allows writing on the
  // frame's lines, but -1 is not. Column 30 is screen column 50, so 7 of the 10 letters fit up to
  // 56.
  struct Case {
    int row, col;
    int screen_row, screen_col;
    std::string shown;
  } cases[] = {
      {1, 30, 5, 50, "ABCDEFG"},  // 7 columns left up to XH
      {1, 40, 0, 0, ""},
      {7, 1, 0, 0, ""},           // below the text area
      {0, 1, 4, 21, "ABCDEFGHIJ"},  // the row above it
      {2, 0, 6, 20, "ABCDEFGHIJ"},  // the column left of it
      {-1, 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    const auto before = s.Cells();
    const size_t pushes = s.Pushes();
    w.WriteAt(ShortStr("ABCDEFGHIJ"), c.row, c.col, 0x4F);
    if (c.shown.empty()) {
      EXPECT_EQ(s.Cells(), before) << c.row << "," << c.col;
      EXPECT_EQ(s.Pushes(), pushes);
    } else {
      EXPECT_EQ(s.Text(c.screen_row, c.screen_col, static_cast<int>(c.shown.size())),
                c.shown);
      EXPECT_EQ(s.Pushes() - pushes, 1u);
      // The cell just after the text must be untouched; this is what catches a cut made one column
      // too late.
      EXPECT_EQ(s.At(c.screen_col + static_cast<int>(c.shown.size()), c.screen_row),
                before[(c.screen_row - 1) * 80 + c.screen_col - 1 +
                       static_cast<int>(c.shown.size())]);
    }
  }
  EXPECT_EQ(w.TakeError(), 0);
  w.Erase();
}

TEST_F(WindowTest, WriteCenteredCentresOrCuts) {
  TextWindow w;
  Show(w, 21, 5, 56, 10, WinFramed | WinClearOnShow);  // 36 wide
  w.WriteCentered(ShortStr("123456789"), 1, 0x1E);
  // 36 - 9 leaves 27 cells, 13 of them on the left: 21 + 13 = 34. The odd cell goes to the right.
  EXPECT_EQ(s.Text(5, 34, 9), "123456789");
  EXPECT_EQ(s.At(33, 5), (Cell{' ', 0x1F}));
  const std::string forty = "0123456789012345678901234567890123456789";
  w.WriteCentered(ShortStr(forty), 2, 0x1E);
  EXPECT_EQ(s.Text(6, 21, 36), forty.substr(0, 36));
  // The frame's right side, which the four surplus characters would have overwritten.
  EXPECT_EQ(s.At(57, 6).ch, 0xB3);
  w.WriteCentered(ShortStr("Title"), 0, 0x70);  // on the frame's top line
  EXPECT_EQ(s.Text(4, 36, 5), "Title");
  w.Erase();
}

TEST_F(WindowTest, TakeErrorCollectsInOrderAndClearsOnlyItsSource) {
  TextWindow w;
  ASSERT_TRUE(w.Init(10, 5, 30, 10, TextColors(0x1F), WinFramed));
  // Five places can hold a code: the window, its two frames and its two buffers. They are asked in
  // this order, and TakeError clears only the place it took from, so five calls empty them one by
  // one.
  w.SetError(ErrNotDisplayed);
  w.ActiveFrame.SetError(ErrNoMemory);
  w.InactiveFrame.SetError(ErrBadCoords);
  w.Background.Error = ErrNoMemoryKept;
  w.Contents.Error = ErrNotCurrent;
  EXPECT_EQ(w.GetError(), ErrNotDisplayed);
  // Asked twice, since GetError must not clear what it reads.
  EXPECT_EQ(w.GetError(), ErrNotDisplayed);
  for (int32_t code : {ErrNotDisplayed, ErrNoMemory, ErrBadCoords, ErrNoMemoryKept,
                       ErrNotCurrent, 0})
    EXPECT_EQ(w.TakeError(), code);
  w.SetError(ErrNotCurrent);
  w.Contents.Error = ErrNoMemory;
  w.ClearErrors();
  EXPECT_EQ(w.GetError(), 0);
}

TEST_F(WindowTest, DisposingAShownHeapWindowRestoresTheScreenFirst) {
  const State start = Capture(s);
  std::unique_ptr<TextWindow> w =
      NewObject<TextWindow>(10, 5, 30, 10, TextColors(0x1F), WinFramed | WinClearOnShow);
  ASSERT_NE(w, nullptr);
  w->Draw();
  // Done(true) frees the object itself, so the pointer has to be released first; otherwise it
  // would be deleted twice.
  w.release()->Done(true);  // the leak checker sees it if the memory stays
  EXPECT_EQ(Capture(s), start);

  std::unique_ptr<TextWindow> v =
      NewObject<TextWindow>(10, 5, 30, 10, TextColors(0x1F), WinClearOnShow);
  v->Draw();
  // The destructor alone must erase a shown window as well.
  v.reset();
  EXPECT_EQ(Capture(s), start);

  InitError = 0;
  // With the frame it would start at column 0. A failed Init gives a null pointer and leaves the
  // reason in InitError.
  EXPECT_EQ(NewObject<TextWindow>(1, 1, 10, 10, TextColors(0x1F), WinFramed), nullptr);
  EXPECT_EQ(InitError, ErrBadCoords);
}

TEST_F(WindowTest, ClearNeedsTheWindowOnTop) {
  TextWindow a, b;
  Show(a, 10, 5, 30, 10, 0);
  Show(b, 50, 5, 70, 10, 0);
  a.Clear();
  EXPECT_EQ(a.TakeError(), ErrNotCurrent);
  // The window was drawn without WinClearOnShow, so the painted letters still show through it.
  EXPECT_NE(s.At(15, 7).ch, ' ');
  b.SetFillChar('*');
  // Moves the cursor away from the corner, so that the move back by Clear can be seen.
  b.GotoXY(5, 5);
  b.Clear();
  EXPECT_EQ(s.Text(7, 50, 21), std::string(21, '*'));
  EXPECT_EQ(b.WhereXY(), (ColRow{1, 1}));
  EXPECT_EQ(WhereXAbs(), 50);
  b.Erase();
  a.Erase();
}

TEST_F(WindowTest, ABackgroundThatCannotBeHadOnShowLeavesTheStackAlone) {
  TextWindow a, b;
  Show(a, 10, 5, 30, 10, WinFramed | WinClearOnShow);
  a.GotoXY(4, 2);
  const State after_a = Capture(s);
  ASSERT_TRUE(b.Init(40, 5, 70, 10, TextColors(0x70), WinFramed | WinBackgroundOnShow));
  {
    NoBlocks none;
    // Fails after Init has succeeded. It must happen before b is linked in or the region and
    // cursor change, or a would lose its place.
    b.Draw();
  }
  EXPECT_FALSE(b.IsDisplayed());
  EXPECT_EQ(TopWindow, &a);
  EXPECT_EQ(Capture(s), after_a);
  EXPECT_EQ(b.TakeError(), ErrNoMemory);
  // With memory the background is had on show and given back on erase.
  b.Draw();
  EXPECT_TRUE(b.IsDisplayed());
  // This buffer lives only while the window is shown, so a later Draw can fail for lack of memory
  // again.
  EXPECT_NE(b.Background.Cells, nullptr);
  b.Erase();
  EXPECT_EQ(b.Background.Cells, nullptr);
  EXPECT_EQ(Capture(s), after_a);
  a.Erase();
}

TEST_F(WindowTest, ACoveredWindowIsNotBroughtToTheFront) {
  TextWindow a, b;
  Show(a, 10, 5, 30, 10, 0);
  Show(b, 20, 8, 50, 15, 0);
  const State before = Capture(s);
  // Drawing a covered window does not raise it: the call is refused with an error, and stack and
  // screen stay as they are.
  a.Draw();
  EXPECT_EQ(a.TakeError(), ErrNotCurrent);
  EXPECT_EQ(TopWindow, &b);
  EXPECT_EQ(b.Below, &a);
  EXPECT_EQ(Capture(s), before);
  b.Draw();  // on top already: re-applied
  EXPECT_EQ(b.TakeError(), 0);
  EXPECT_EQ(Capture(s), before);
  b.Erase();
  a.Erase();
}

TEST_F(WindowTest, EachShowEraseAndWriteIsOnePush) {
  TextWindow w;
  ASSERT_TRUE(w.Init(10, 5, 30, 10, TextColors(0x1F), WinFramed | WinClearOnShow));
  w.GetActiveFrame()->AddHeader(ShortStr("Okno"), HeaderKind::TopCenterTitle);
  size_t pushes = s.Pushes();
  w.Draw();
  // Frame, header and cleared text area are drawn in separate steps but must reach the console
  // together.
  EXPECT_EQ(s.Pushes() - pushes, 1u);
  // The frame is 23 wide from column 9. Four letters leave 19 cells, 9 on the left, so the title
  // starts at 18.
  EXPECT_EQ(s.Text(4, 18, 4), "Okno");
  pushes = s.Pushes();
  w.WriteAt(ShortStr("x"), 1, 1, 0x1F);
  EXPECT_EQ(s.Pushes() - pushes, 1u);
  pushes = s.Pushes();
  w.Erase();
  EXPECT_EQ(s.Pushes() - pushes, 1u);
  s.ExpectMirrored();
}

TEST_F(WindowTest, WriteInTopWritesIntoTheTopWindowOrOnTheScreen) {
  // Makes the cursor visible first, so that the hidden one below is WriteInTop's doing.
  NormalCursor();
  WriteInTop(ShortStr("bare"), 2, 3, 0x4F);
  EXPECT_EQ(s.Text(2, 3, 4), "bare");
  EXPECT_EQ(CurrentCursorShape(), HiddenCursorShape);
  TextWindow w;
  Show(w, 21, 5, 30, 10, 0);
  WriteInTop(ShortStr("in the window"), 2, 3, 0x4F);
  // With a window on top the position counts from its text area: row 5 + 1, column 21 + 2. Eight
  // columns remain up to 30, and the text is cut there.
  EXPECT_EQ(s.Text(6, 23, 8), "in the w");
  EXPECT_EQ(CurrentCursorShape(), HiddenCursorShape);
  w.Erase();
}

TEST_F(WindowTest, OverlapsComparesFramesAndHeaderItems) {
  TextWindow a, b;
  ASSERT_TRUE(a.Init(11, 5, 20, 8, TextColors(0x1F), WinFramed));
  ASSERT_TRUE(b.Init(30, 5, 40, 8, TextColors(0x1F), WinFramed));
  EXPECT_FALSE(a.Overlaps(b));
  EXPECT_FALSE(b.Overlaps(a));
  // The frames take columns 10 to 21 and 29 to 41, so they are apart. Twenty characters from
  // column 10 end exactly at 29, and the check must find this from either window.
  auto wide = NewObject<HeaderItem>(ShortStr(std::string(20, '=')), 0x0F, 0x0F, 5, 0,
                                    HeaderKind::Fixed, FramePos::TopLeft);
  a.ActiveFrame.AppendHeader(wide.release());  // reaches column 29
  EXPECT_TRUE(a.Overlaps(b));
  EXPECT_TRUE(b.Overlaps(a));
}

TEST_F(WindowTest, HooksRunOnShowAndErase) {
  // Static, so that the hooks can be lambdas without a capture; cleared because the list outlives
  // the test.
  static std::vector<std::string> calls;
  calls.clear();
  TextWindow w;
  ASSERT_TRUE(w.Init(10, 5, 30, 10, TextColors(0x1F), 0));
  // Records the state seen from inside the hook: despite its name it runs when the window already
  // counts as displayed.
  w.BeforeShowHook = [](TextWindow& win) {
    calls.push_back(win.IsDisplayed() ? "show, displayed" : "show");
  };
  w.AfterEraseHook = [](TextWindow&) { calls.push_back("erase"); };
  w.Draw();
  w.Erase();
  EXPECT_EQ(calls, (std::vector<std::string>{"show, displayed", "erase"}));
}

TEST_F(WindowTest, CursorAndAttributeOfAWindow) {
  TextWindow a, b;
  Show(a, 10, 5, 30, 10, 0);
  a.SetAttr(0x1F, 0xFF);
  // A mono value of 0xFF is replaced by one derived from the colour.
  EXPECT_EQ(a.MonoAttr, 0x0F);
  a.GotoXY(6, 3);
  EXPECT_EQ(WhereXAbs(), 15);
  a.SetCursorShape(BlockCursorShape);
  EXPECT_EQ(CurrentCursorShape(), BlockCursorShape);
  Show(b, 40, 5, 60, 10, 0);
  EXPECT_EQ(CurrentCursorShape(), NormalCursorShape);
  a.GotoXY(2, 2);  // not on top: only kept
  EXPECT_EQ(a.WhereXY(), (ColRow{2, 2}));
  EXPECT_EQ(WhereXAbs(), 40);
  b.Erase();
  // Takes a's own kept shape and position, including the move made while a was covered: 10 + 2 - 1
  // = 11 and 5 + 2 - 1 = 6. The place b found when it was drawn, column 15, is out of date.
  EXPECT_EQ(CurrentCursorShape(), BlockCursorShape);
  EXPECT_EQ(WhereXAbs(), 11);
  EXPECT_EQ(WhereYAbs(), 6);
  a.Erase();
}

TEST_F(WindowTest, AMouseWindowFollowsTheWindowAndComesBack) {
  s.con.SetMouseButtons(2);
  // Started again so that it sees the buttons set just above.
  InitMouse();
  SetMouseWindow(5, 5, 60, 20);
  MoveMouse(3, 4);
  TextWindow w;
  Show(w, 11, 5, 40, 15, WinFramed | WinMouseInFrame);
  // Left and Top are one less than the first column and row, while XH and YH are the last ones.
  // The frame spans 10 to 41 and 4 to 16, and WinMouseInFrame includes it.
  EXPECT_EQ(MouseWindow.Left, 9);
  EXPECT_EQ(MouseWindow.Top, 3);
  EXPECT_EQ(MouseWindow.XH, 41);
  EXPECT_EQ(MouseWindow.YH, 16);
  EXPECT_EQ(MouseStatus().Col, 1);  // the window's own position
  EXPECT_EQ(MouseStatus().Row, 1);
  w.Erase();
  EXPECT_EQ(MouseWindow.Left, 4);
  EXPECT_EQ(MouseWindow.XH, 60);
  // The mouse position from before the window was shown comes back together with the old mouse
  // window.
  EXPECT_EQ(MouseStatus().Col, 3);
  EXPECT_EQ(MouseStatus().Row, 4);
}

TEST(WindowDeathTest, TheDerivedOperationOfAPlainWindowEndsTheProgram) {
  FakeScreen s;
  TextWindow w;
  ASSERT_TRUE(w.Init(10, 5, 30, 10, TextColors(0x1F), 0));
  // The call runs in a child process, so the program's end is checked without ending the test run;
  // the text must appear in its error output.
  EXPECT_DEATH(w.DerivedOp(), "abstract operation");
}

}  // namespace
