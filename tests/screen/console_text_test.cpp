#include "screen/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/string_sink.h"
#include "platform/vt/vt_console.h"
#include "tests/screen/fake_screen.h"

namespace {

// "Błąd" in code page 852.
constexpr const char* kBlad = "B\x88\xA5" "d";

TEST(ConsoleText, WithoutADisplayTextGoesOutAsPlainUtf8Lines) {
  FakeScreen s;
  s.con.SetDisplay(false);
  ConsoleWrite(kBlad);
  ConsoleWrite(" : ");
  ConsoleWriteLn("Koniec usuwania");
  ConsoleWriteLn("");
  EXPECT_EQ(s.con.plain, "B\xC5\x82\xC4\x85" "d : Koniec usuwania\n\n");
  EXPECT_EQ(s.Pushes(), 0u);
}

TEST(ConsoleText, OnADisplayTextFlowsThroughTheRegionAtTheCursor) {
  FakeScreen s;
  FillRect(1, 1, 80, 25, ' ', 0x07);
  GotoXYAbs(1, 1);
  TextAttr = 0x0F;
  const size_t pushes = s.Pushes();
  ConsoleWrite(kBlad);
  ConsoleWriteLn(" 1");
  ConsoleWrite("TRUE");
  EXPECT_EQ(s.Text(1, 1, 6), std::string(kBlad) + " 1");
  EXPECT_EQ(s.At(1, 1).attr, 0x0F);
  EXPECT_EQ(s.Text(2, 1, 4), "TRUE");
  EXPECT_EQ(WhereXAbs(), 5);
  EXPECT_EQ(WhereYAbs(), 2);
  EXPECT_EQ(s.Pushes() - pushes, 3u);  // one per call
  EXPECT_TRUE(s.con.plain.empty());
}

TEST(ConsoleText, ALineAtTheBottomScrollsTheScreen) {
  FakeScreen s;
  GotoXYAbs(1, 25);
  const std::string second_row = s.Text(2, 1, 80);
  ConsoleWriteLn("last");
  EXPECT_EQ(s.Text(1, 1, 80), second_row);
  EXPECT_EQ(s.Text(24, 1, 4), "last");
  EXPECT_EQ(s.Text(25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(WhereYAbs(), 25);
  s.ExpectMirrored();
  // The console heard of the move before the push that shows it.
  EXPECT_EQ(s.con.scrolls, std::vector<int>{1});
  ASSERT_EQ(s.con.scrolls_before_push.size(), 1u);
  EXPECT_LT(s.con.scrolls_before_push[0], s.Pushes());
}

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(ConsoleText, TheConsoleHearsOfEveryRowThatLeavesTheTopAndOfNoOther) {
  struct Case {
    const char* name;
    int region_bottom;  // row of the output region's bottom, 1-based
    int region_right;   // its right column
    int start_row;      // cursor row before the write
    int lines;          // lines in one write
    std::vector<int> scrolls;
  };
  const Case cases[] = {
      {"line in the middle", 25, 80, 10, 1, {}},
      {"one line at the bottom", 25, 80, 25, 1, {1}},
      {"ten lines in one write", 25, 80, 25, 10, {10}},
      // Rows written by the write reach the console before they leave.
      {"thirty lines in one write", 25, 80, 25, 30, {25, 5}},
      {"region narrower than the screen", 25, 79, 25, 3, {}},
      {"region lower than the screen", 24, 80, 24, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeScreen s;
    SetOutputRegion(1, 1, c.region_right, c.region_bottom);
    GotoXYAbs(1, c.start_row);
    ConsoleWrite(Lines(c.lines));
    EXPECT_EQ(s.con.scrolls, c.scrolls);
    s.ExpectMirrored();
  }
}

}  // namespace

namespace {

// The screen layer on a real terminal writer: what the terminal receives.
// As a line tool the lines themselves, nothing else; while windows are
// open, the screen on the alternate screen, the console's own grey on
// black in the terminal's default colours and a window's as grey on black.
TEST(ConsoleText, TheLinesAsTextAndTheWindowsOnTheAlternateScreen) {
  platform::testing::FakeHost host;
  platform::testing::StringSink sink;
  platform::VtConsole term(80, 25, &sink);
  platform::Console* prev = platform::SetConsole(&term);
  term.StartLines(0, 3);
  InitScreen();
  ConsoleWrite("ab");
  ConsoleWriteLn("cd");
  SetCursorState(0x2000, 10 + 256 * 5);
  KeyPressed();
  EXPECT_EQ(sink.out, "abcd\n");

  // The first window.
  sink.out.clear();
  SetCursorState(0x0607, 1 + 256 * 5);
  KeepLinesUnderWindows(true);
  EXPECT_EQ(sink.out.substr(0, 8), "\x1b[?1049h");
  EXPECT_NE(sink.out.find("\x1b[4;1Habcd"), std::string::npos);
  sink.out.clear();
  PutText(ShortStr("  "), 10, 10, 0x07);
  EXPECT_EQ(sink.out, "\x1b[10;10H\x1b[0;37;40m  \x1b[5;1H");
  // Cursor changes without cells reach the terminal at the latest when the
  // program next looks at the keys; a hidden cursor is not moved, a shown
  // one moves before it shows, so it never shows on the way.
  sink.out.clear();
  SetCursorState(0x2000, 10 + 256 * 5);
  KeyPressed();
  EXPECT_EQ(sink.out, "\x1b[?25l");
  sink.out.clear();
  SetCursorState(0x0607, 3 + 256 * 4);
  KeyPressed();
  EXPECT_EQ(sink.out, "\x1b[4;3H\x1b[?25h");
  // The cells given back from a saved area are the console's again.
  const Cell saved[2] = {{' ', 0x07}, {' ', 0x07}};
  sink.out.clear();
  MoveCells(saved, VisibleScreen + 9 * ScreenCols + 9, 2);
  EXPECT_EQ(sink.out, "\x1b[10;10H\x1b[0m  \x1b[4;3H");
  // The last window gone: back, and the lines go on at the cursor.
  sink.out.clear();
  KeepLinesUnderWindows(false);
  EXPECT_EQ(sink.out.substr(sink.out.size() - 8), "\x1b[?1049l");
  sink.out.clear();
  GotoXYAbs(1, 5);
  ConsoleWriteLn("ef");
  EXPECT_EQ(sink.out, "ef\n");
  platform::SetConsole(prev);
}

}  // namespace
