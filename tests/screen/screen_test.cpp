/*
 * Runs the screen layer against an in-memory console and compares three views of the outcome: the
 * cells the console shows, the pushes it received and the layer's global state. Calls use 1-based
 * columns and rows, while cell indexes and push offsets count from 0, so row r and column c of an
 * 80-column screen is cell (r - 1) * 80 + c - 1. Most tests start from a FakeScreen, whose painted
 * letters make a changed neighbour visible; the two start tests build the host themselves, since
 * the console must be prepared before InitScreen reads it.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc_keys.h"
#include "tests/screen/fake_screen.h"

namespace {

using Push = platform::testing::FakeConsole::Push;

// Ten different letters, so the text left on the screen tells which end of a run was cut.
const ShortStr kTen("ABCDEFGHIJ");

TEST(ScreenStart, ReadsTheConsoleAndTakesTextAttrFromTheCursorCell) {
  platform::testing::FakeHost host(80, 25);
  // Put and SetCursorPos count from 0, so this is cell 2 * 80 + 3 = 163. It has to be there before
  // InitScreen, which copies the console and looks at the cell under the cursor.
  host.console.Put(3, 2, Cell{'x', 0x9E});
  host.console.SetCursorPos(3, 2);
  InitScreen();
  EXPECT_EQ(ScreenCols, 80);
  EXPECT_EQ(ScreenRows, 25);
  EXPECT_EQ(VisibleScreen[2 * 80 + 3], (Cell{'x', 0x9E}));
  EXPECT_EQ(TextAttr, 0x1E);  // blink bit cleared
  EXPECT_EQ(OutputRegion.Min, 0);
  // A region corner packs a 0-based column and row as column + 256 * row; the last cell of an 80 x
  // 25 screen gives 79 + 6144 = 6223.
  EXPECT_EQ(OutputRegion.Max, 79 + 256 * 24);
  EXPECT_TRUE(TargetIsVisible());
  EXPECT_TRUE(host.console.pushes.empty());
}

TEST(ScreenStart, CapsALargerConsoleAndAddressesPushesInItsCells) {
  platform::testing::FakeHost host(300, 240);
  host.console.Put(254, 1, Cell{'k', 0x07});
  InitScreen();
  EXPECT_EQ(ScreenCols, kMaxScreenCols);
  EXPECT_EQ(ScreenRows, kMaxScreenRows);
  // The mirror's rows are 255 cells long though the console's are 300, so the same cell has index
  // 509 here and 554 on the console.
  EXPECT_EQ(VisibleScreen[1 * 255 + 254].ch, 'k');
  // Three cells at the end of row 1 and one at the start of row 2: the
  // console's rows are longer, so the run goes out as two pushes.
  PutText(ShortStr("wxyz"), 1, 253, 0x07);
  ASSERT_EQ(host.console.pushes.size(), 2u);
  // Columns 253 to 255 of row 1 are console cells 252 to 254. The next mirror cell is column 1 of
  // row 2, which the console holds at 300, so one run of four would land in the wrong place.
  EXPECT_EQ(host.console.pushes[0].offset, 252);
  EXPECT_EQ(host.console.pushes[0].count, 3);
  EXPECT_EQ(host.console.pushes[1].offset, 300);
  EXPECT_EQ(host.console.pushes[1].count, 1);
  EXPECT_EQ(host.console.RowText(1, 0, 1), "z");
}

TEST(CellOutput, PutTextWrapsToTheNextRowAndIsCutAtTheLastCell) {
  // From column 75 six of the ten letters fit on the row. The other four go to the next row, or
  // are dropped on row 25, where the push shrinks from 10 cells to 6.
  struct Case {
    int row;
    std::string row_text;   // columns 75..80 of the row afterwards
    std::string next_text;  // columns 1..4 of the next row, if any
    int pushed;
  } cases[] = {{1, "ABCDEF", "GHIJ", 10}, {25, "ABCDEF", "", 6}};
  for (const Case& c : cases) {
    // A new screen per case, because the push count below is absolute.
    FakeScreen s;
    PutText(kTen, c.row, 75, 0x1F);
    EXPECT_EQ(s.Text(c.row, 75, 6), c.row_text);
    if (!c.next_text.empty()) {
      EXPECT_EQ(s.Text(c.row + 1, 1, 4), c.next_text);
    }
    ASSERT_EQ(s.Pushes(), 1u);
    EXPECT_EQ(s.con.pushes[0].offset, (c.row - 1) * 80 + 74);
    EXPECT_EQ(s.con.pushes[0].count, c.pushed);
    EXPECT_EQ(s.At(75, c.row).attr, 0x1F);
    s.ExpectMirrored();
  }
}

TEST(CellOutput, NothingIsWrittenBeforeTheFirstCell) {
  FakeScreen s;
  const auto before = s.Cells();
  PutText(kTen, 0, 1, 0x70);  // row 0 lies above the screen
  EXPECT_EQ(s.Cells(), before);
  // Row 0, column 76 is cell -80 + 75 = -5: A to E fall on cells -5 to -1 and are skipped, and F
  // lands on cell 0. The start of the text must be dropped, not the whole call.
  PutText(kTen, 0, 76, 0x70);  // the last five reach row 1
  EXPECT_EQ(s.Text(1, 1, 5), "FGHIJ");
  EXPECT_EQ(s.At(6, 1), before[5]);
  s.ExpectMirrored();
}

TEST(CellOutput, PutTextDownDropsWhatFallsBelowTheLastRow) {
  FakeScreen s;
  // One letter per row: a, b and c take rows 23 to 25, and d and e have no row left.
  PutTextDown(ShortStr("abcde"), 23, 10, 0x4F);
  EXPECT_EQ(s.At(10, 23), (Cell{'a', 0x4F}));
  EXPECT_EQ(s.At(10, 24).ch, 'b');
  EXPECT_EQ(s.At(10, 25).ch, 'c');
  ASSERT_EQ(s.Pushes(), 1u);
  EXPECT_EQ(s.con.pushes[0].offset, 22 * 80 + 9);
  // The push is one run from the first written cell to the last, 161 cells, so it also carries the
  // untouched cells between the letters.
  EXPECT_EQ(s.con.pushes[0].count, 2 * 80 + 1);
  s.ExpectMirrored();
}

TEST(CellOutput, EmptyRunsWriteAndPushNothing) {
  FakeScreen s;
  const auto before = s.Cells();
  // Three ways to be empty: a count of 0, a rectangle whose first row lies below its last, and a
  // text without characters.
  PutChars(0, 'x', 5, 5, 0x70);
  FillRect(1, 6, 80, 5, 'x', 0x70);  // YL > YH
  PutText(ShortStr(""), 3, 3, 0x70);
  EXPECT_EQ(s.Cells(), before);
  EXPECT_EQ(s.Pushes(), 0u);
}

TEST(CellOutput, FillRectIsOnePushFromItsFirstToItsLastCell) {
  FakeScreen s;
  FillRect(11, 3, 20, 5, '#', 0x2F);
  ASSERT_EQ(s.Pushes(), 1u);
  EXPECT_EQ(s.con.pushes[0].offset, 2 * 80 + 10);
  // From column 11 of row 3 to column 20 of row 5 is two whole rows and ten cells, 170 in all. The
  // run includes cells beside the rectangle, which must go out with their old contents.
  EXPECT_EQ(s.con.pushes[0].count, 2 * 80 + 10);
  for (int row = 3; row <= 5; ++row) {
    EXPECT_EQ(s.Text(row, 11, 10), std::string(10, '#'));
    // Paint's letter for 0-based column 9, just left of the rectangle; the next line checks the
    // one just right of it.
    EXPECT_EQ(s.At(10, row).ch, static_cast<uint8_t>('a' + (9 + row - 1) % 26));
    EXPECT_EQ(s.At(21, row).ch, static_cast<uint8_t>('a' + (20 + row - 1) % 26));
  }
  s.ExpectMirrored();
}

TEST(CellOutput, PutAttrsKeepsTheCharacters) {
  FakeScreen s;
  const std::string text = s.Text(4, 1, 5);
  PutAttrs(5, 4, 1, 0x4F);
  EXPECT_EQ(s.Text(4, 1, 5), text);
  for (int col = 1; col <= 5; ++col) EXPECT_EQ(s.At(col, 4).attr, 0x4F);
  // Paint gave row 4 the attribute 0x07 + 3 * 0x10 = 0x37, so a sixth changed cell would show.
  EXPECT_NE(s.At(6, 4).attr, 0x4F);
  EXPECT_EQ(s.Pushes(), 1u);
}

TEST(CellOutput, MoveCellsCopiesOverlappingRunsBothWays) {
  FakeScreen s;
  for (int shift : {2, -2}) {
    Cell buf[14];
    for (int i = 0; i < 14; ++i) buf[i] = Cell{static_cast<uint8_t>('0' + i), 7};
    // Both shifts write cells 2 to 11, from cells 0 to 9 or 4 to 13. Eight cells overlap, so
    // copying in the wrong direction would overwrite source cells before they are read.
    const int src = shift > 0 ? 0 : 4;
    MoveCells(buf + src, buf + src + shift, 10);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(buf[src + shift + i].ch, '0' + src + i) << "shift " << shift;
  }
  EXPECT_EQ(s.Pushes(), 0u);  // nothing of VisibleScreen was written
}

TEST(CellOutput, MoveCellsPushesOnlyTheDestinationOnTheScreen) {
  FakeScreen s;
  const std::string source = s.Text(1, 1, 10);
  MoveCells(VisibleScreen, VisibleScreen + 2, 10);
  EXPECT_EQ(s.Text(1, 3, 10), source);
  ASSERT_EQ(s.Pushes(), 1u);
  // Source and destination overlap on the screen, yet only cells 2 to 11 changed; cells 0 and 1
  // need no push.
  EXPECT_EQ(s.con.pushes[0].offset, 2);
  EXPECT_EQ(s.con.pushes[0].count, 10);
  s.ExpectMirrored();
}

TEST(OutputRegion, SetOutputRegionIgnoresRegionsOffTheScreen) {
  // The rectangles break one bound apiece: past column 80 or row 25, a corner below 1, or a low
  // corner beyond the high one.
  struct Case {
    int xl, yl, xh, yh;
  } refused[] = {{1, 1, 81, 25},  {1, 1, 80, 26},   {0, 1, 10, 10},
                 {1, 0, 10, 10},  {11, 1, 10, 10},  {1, 11, 10, 10},
                 {-3, 1, 10, 10}, {1, -1, 10, 10}};
  for (const Case& c : refused) {
    FakeScreen s;
    SetOutputRegion(5, 6, 30, 12);
    // An accepted region homes the cursor to its top left cell. Parking the cursor elsewhere shows
    // that a refused call does not do so either.
    s.con.SetCursorPos(40, 20);
    SetOutputRegion(c.xl, c.yl, c.xh, c.yh);
    EXPECT_EQ(OutputRegion.Min, 4 + 256 * 5) << c.xl << "," << c.yl;
    EXPECT_EQ(OutputRegion.Max, 29 + 256 * 11);
    EXPECT_EQ(WhereXAbs(), 41);  // the cursor did not move
  }
  FakeScreen s;
  SetOutputRegion(1, 1, 80, 25);
  SetOutputRegion(5, 6, 30, 12);
  EXPECT_EQ(WhereXAbs(), 5);
  EXPECT_EQ(WhereYAbs(), 6);
}

TEST(OutputRegion, GotoXYAndWhereXYAreRelativeToTheRegion) {
  FakeScreen s;
  SetOutputRegion(11, 6, 20, 8);
  GotoXY(3, 2);
  // Region column 3 is 11 + 3 - 1 = 13 and region row 2 is 6 + 2 - 1 = 7.
  EXPECT_EQ(WhereXAbs(), 13);
  EXPECT_EQ(WhereYAbs(), 7);
  EXPECT_EQ(WhereXY(), (ColRow{3, 2}));
  // The region is 10 wide and 3 high, so these are the first positions outside it on its four
  // sides. The cursor must stay where it was instead of being moved to the nearest edge.
  for (auto [col, row] : {std::pair{0, 1}, {1, 0}, {11, 1}, {1, 4}}) {
    GotoXY(col, row);
    EXPECT_EQ(WhereXY(), (ColRow{3, 2})) << col << "," << row;
  }
}

TEST(OutputRegion, TextScrollsOnlyTheRegionAndFillsItsBottomRowInTextAttr) {
  FakeScreen s;
  SetOutputRegion(11, 6, 20, 8);
  FillRect(11, 6, 20, 8, ' ', 0x07);
  // Differs from the 0x07 the region was filled with, so the row that scrolling brings in can be
  // told from old blanks.
  TextAttr = 0x1E;
  const auto before = s.Cells();
  // Counted after the setup, because FillRect has pushed too.
  const size_t pushes = s.Pushes();
  WriteRegionText("one\r\ntwo\r\nthree\r\nfour");
  // "one" scrolled out at the top; the region holds two, three, four.
  EXPECT_EQ(s.Text(6, 11, 10), "two       ");
  EXPECT_EQ(s.Text(7, 11, 10), "three     ");
  EXPECT_EQ(s.Text(8, 11, 10), "four      ");
  EXPECT_EQ(s.At(15, 8), (Cell{' ', 0x1E}));
  const auto after = s.Cells();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      if (row < 6 || row > 8 || col < 11 || col > 20) {
        const size_t at = static_cast<size_t>((row - 1) * 80 + col - 1);
        ASSERT_EQ(after[at], before[at]) << col << "," << row;
      }
  EXPECT_EQ(WhereXY(), (ColRow{5, 3}));
  EXPECT_EQ(s.Pushes() - pushes, 1u);  // one push for the whole call
  s.ExpectMirrored();
}

TEST(OutputRegion, ControlCharactersAndWrapping) {
  FakeScreen s;
  SetOutputRegion(11, 6, 20, 8);
  // The first backspace is at column 1 and does nothing. After "ab" two more go back to column 1
  // without erasing, so X replaces only the a and the cursor ends at column 2. The bell takes no
  // cell.
  WriteRegionText("\bab\b\bX\a");
  EXPECT_EQ(s.Text(6, 11, 2), "Xb");
  EXPECT_EQ(s.con.bells, 1);
  EXPECT_EQ(WhereXY(), (ColRow{2, 1}));
  // The carriage return stays on the same row, so the digits overwrite "Xb".
  WriteRegionText("\r0123456789AB");  // ten fill the row, two wrap
  EXPECT_EQ(s.Text(6, 11, 10), "0123456789");
  EXPECT_EQ(s.Text(7, 11, 2), "AB");
  EXPECT_EQ(WhereXY(), (ColRow{3, 2}));
}

TEST(Cursor, ShapesByIndex) {
  FakeScreen s;
  // An index beyond the known shapes hides the cursor.
  SetCursorShape(7);
  EXPECT_EQ(s.con.GetCursorShape(), platform::kCursorHidden);
  EXPECT_EQ(CurrentCursorShape(), HiddenCursorShape);
  BlockCursor();
  EXPECT_EQ(CurrentCursorShape(), BlockCursorShape);
  InsertCursor();
  EXPECT_EQ(CurrentCursorShape(), InsertCursorShape);
  NormalCursor();
  EXPECT_EQ(s.con.GetCursorShape(), 0x0607);
  // Set on the console directly, past the layer: CurrentCursorShape works from the console's code
  // and reports one it cannot match as unknown.
  s.con.SetCursorShape(0x0102);
  EXPECT_EQ(CurrentCursorShape(), UnknownCursorShape);
}

TEST(Cursor, ShapeCodesFollowTheKindOfScreen) {
  // 43 and 50 rows share their codes, but 30 rows uses those of 25, so having more than 25 rows is
  // not what decides. A mono display has a set of its own.
  struct Case {
    int rows;
    bool mono;
    ShapeCode normal, insert, block;
  } cases[] = {{25, false, 0x0607, 0x0507, 0x0007},
               {43, false, 0x0507, 0x0307, 0x0007},
               {50, false, 0x0507, 0x0307, 0x0007},
               {30, false, 0x0607, 0x0507, 0x0007},
               {25, true, 0x0B0C, 0x090C, 0x000C}};
  for (const Case& c : cases) {
    FakeScreen s(80, c.rows);
    MonoDisplay = c.mono;
    EXPECT_EQ(ShapeCodeFor(0), c.normal) << c.rows;
    EXPECT_EQ(ShapeCodeFor(1), c.insert) << c.rows;
    EXPECT_EQ(ShapeCodeFor(2), c.block) << c.rows;
    EXPECT_EQ(ShapeCodeFor(3), platform::kCursorHidden);
    EXPECT_EQ(ShapeCodeFor(4), platform::kCursorHidden);
  }
}

TEST(Cursor, StateRoundTripBringsBackShapeAndCell) {
  FakeScreen s;
  GotoXYAbs(12, 7);
  const CursorState saved = GetCursorState();
  // Packed like a region corner but 1-based: 12 + 1792 = 1804.
  EXPECT_EQ(saved.Position, 12 + 256 * 7);
  HiddenCursor();
  BlockCursor();
  GotoXYAbs(70, 20);
  SetCursorState(saved.Shape, saved.Position);
  EXPECT_EQ(CurrentCursorShape(), NormalCursorShape);
  EXPECT_EQ(WhereXAbs(), 12);
  EXPECT_EQ(WhereYAbs(), 7);
  // A code none of the shapes has survives the round trip as it is.
  s.con.SetCursorShape(0x0102);
  const CursorState odd = GetCursorState();
  HiddenCursor();
  SetCursorState(odd.Shape, odd.Position);
  EXPECT_EQ(s.con.GetCursorShape(), 0x0102);
}

TEST(Cursor, GotoXYAbsIgnoresPositionsBelowOne) {
  FakeScreen s;
  GotoXYAbs(5, 5);
  // One bad coordinate voids the whole call: the valid row 9 is not taken over either.
  GotoXYAbs(0, 9);
  GotoXYAbs(9, 0);
  GotoXYAbs(-1, 9);
  EXPECT_EQ(WhereXAbs(), 5);
  EXPECT_EQ(WhereYAbs(), 5);
}

TEST(Attributes, MonoForAndMonoMap) {
  // A mono value of 0xFF asks for one derived from the colour; a value such as 0x07 is used as
  // given. The blink bit carries over (0x9E gives 0x8F). Background 1 counts as black, so 0x1F
  // gives 0x0F, but with black text, 0x10, the result is the inverse 0x70.
  struct Case {
    uint8_t color, mono, expected;
  } cases[] = {{0x1F, 0xFF, 0x0F}, {0x4F, 0xFF, 0x70}, {0x9E, 0xFF, 0x8F},
               {0x1F, 0x07, 0x07}, {0x00, 0xFF, 0x00}, {0x11, 0xFF, 0x01},
               {0x81, 0xFF, 0x81}, {0x10, 0xFF, 0x70}, {0x0E, 0xFF, 0x0F},
               {0x17, 0xFF, 0x07}, {0x02, 0xFF, 0x07}, {0x20, 0xFF, 0x70},
               {0xFF, 0xFF, 0xF0}};
  for (const Case& c : cases)
    EXPECT_EQ(MonoFor(c.color, c.mono), c.expected) << int{c.color};
}

TEST(Attributes, ForcedScreenKindChoosesColourOrMono) {
  FakeScreen s;
  // Kind 0 follows MonoDisplay, kind 1 gives colour even on a mono display, and 2 and 0xFF give
  // mono even on a colour one.
  struct Case {
    uint8_t kind;
    bool mono_display;
    uint8_t expected;
  } cases[] = {{0, false, 0x1F}, {0, true, 0x07}, {1, true, 0x1F},
               {2, false, 0x07}, {0xFF, false, 0x07}};
  for (const Case& c : cases) {
    ForcedScreenKind = c.kind;
    MonoDisplay = c.mono_display;
    EXPECT_EQ(ColorOrMono(0x1F, 0x07), c.expected) << int{c.kind};
  }
}

TEST(Keyboard, KeyWithoutCharacterGivesZeroThenItsScanCode) {
  FakeScreen s;
  s.con.QueueKey(platform::kKeyUp);  // cursor up
  // The low byte is the character and the high byte the scan code. A key with a zero character
  // takes two reads, and its scan code 0x48 must come out before this next key.
  s.con.QueueKey(0x1E61);  // 'a'
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x48);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());
  EXPECT_TRUE(s.host.clock.sleeps.empty());  // nothing was waited for
}

TEST(Keyboard, ReadKeyWaitsForALateKey) {
  FakeScreen s;
  // Due at 500 ms on the fake clock, so KeyPressed sees nothing yet and ReadKey has to let the
  // clock run until then.
  s.con.QueueKey(platform::kKeyEnter, 0x20, 500);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x0D);
  EXPECT_GE(s.host.clock.NowMs(), 500);
}

TEST(TimeAndSound, DelayAndToneUseTheClock) {
  FakeScreen s;
  Delay(64);
  Tone(440, 100);
  // Only Delay sleeps; the tone is recorded with its length but adds no wait.
  EXPECT_EQ(s.host.clock.sleeps, std::vector<int>{64});
  ASSERT_EQ(s.host.clock.tones.size(), 1u);
  EXPECT_EQ(s.host.clock.tones[0], (std::pair{440, 100}));
}

}  // namespace
