// The VT writer on a byte sink: a line tool that sends its lines and
// nothing else, and, on the alternate screen while windows are open, the
// exact bytes of each change, and no bytes for what the terminal already
// shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vt/vt_writer.h"

namespace platform {
namespace {

class RecordingSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { writes.emplace_back(bytes); }
  std::string All() const {
    std::string s;
    for (const auto& w : writes) s += w;
    return s;
  }
  std::vector<std::string> writes;
};

std::vector<Cell> Cells(std::string_view text, uint8_t attr) {
  std::vector<Cell> cells;
  for (char c : text) cells.push_back(Cell{static_cast<uint8_t>(c), attr});
  return cells;
}

size_t CountOf(const std::string& s, std::string_view what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos;
       at = s.find(what, at + 1))
    ++n;
  return n;
}

// A 10 x 3 terminal showing the screen, with a hidden cursor unless a test
// shows it, and the sink emptied.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writer.StartLines(0, 0);
    writer.EnterScreen();
    writer.SetCursorShape(kCursorHidden);
    writer.Flush();
    sink.writes.clear();
  }
  void Push(int col, int row, const std::vector<Cell>& cells) {
    writer.Push(row * writer.Cols() + col, static_cast<int>(cells.size()),
                cells.data());
  }

  RecordingSink sink;
  VtWriter writer{10, 3, &sink};
};

// As a line tool: nothing but the lines reaches the terminal.
TEST(VtWriterLines, ALineToolSendsItsLinesAndNothingElse) {
  RecordingSink sink;
  VtWriter writer(10, 3, &sink);
  writer.StartLines(4, 1);
  EXPECT_EQ(writer.CursorCol(), 4);
  EXPECT_EQ(writer.CursorRow(), 1);
  EXPECT_EQ(writer.CursorShape(), 0x0607);
  // Cells, scrolls, the cursor, a new size: kept, not sent.
  writer.Push(14, 3, Cells("abc", 0x1F).data());
  writer.ScrollUp(1);
  writer.SetCursorShape(kCursorHidden);
  writer.SetCursorPos(7, 0);
  writer.Flush();
  writer.Bell();
  writer.Resize(20, 5);
  writer.Repaint();
  writer.Resumed();
  EXPECT_TRUE(sink.writes.empty());
  EXPECT_FALSE(writer.ShowsScreen());
  EXPECT_EQ(writer.Shown()[4], (Cell{'a', 0x1F}));
}

TEST(VtWriterLines, TheLinesAreTextThatWrapsWhereTheCellsDo) {
  struct Case {
    const char* name;
    int start_col;
    int term_cols;
    std::string text;  // code page 852
    std::string bytes;
  };
  const Case cases[] = {
      {"a line", 0, 10, "TRUE\r\n", "TRUE\r\n"},
      {"line feed alone", 0, 10, "ab\ncd", "ab\ncd"},
      // A character in the last column: the cells go on on the next row,
      // so the terminal does at once; a line end after it is one more.
      {"full row", 0, 10, "0123456789\n", "0123456789\n\n"},
      {"from the cursor's column", 6, 10, "abcdx", "abcd\nx"},
      {"backspace and bell", 8, 10, "a\bbc\a", "a\bbc\n\a"},
      {"glyphs", 0, 10, "B\x88\xA5" "d", "B\xC5\x82\xC4\x85" "d"},
      // A terminal narrower than the cells wraps by itself.
      {"narrower terminal", 0, 6, "0123456789x", "0123456789x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    VtWriter writer(10, 3, &sink);
    writer.StartLines(c.start_col, 2);
    writer.Resize(c.term_cols, 3);
    EXPECT_EQ(writer.TextBytes(c.text), c.bytes);
    EXPECT_TRUE(sink.writes.empty());
  }
}

TEST(VtWriterLines, HandedBackWithALineFeedWhereALineIsOpen) {
  RecordingSink sink;
  VtWriter writer(10, 3, &sink);
  writer.StartLines(0, 2);
  EXPECT_EQ(writer.RestoreBytes(), "");
  writer.TextBytes("Nr :5 ");
  EXPECT_EQ(writer.RestoreBytes(), "\r\n");
  writer.TextBytes("TRUE\n");
  EXPECT_EQ(writer.RestoreBytes(), "");
}

// Windows open: the alternate screen shows the cells where the lines have
// them, and closing them goes back to the normal screen as it was, the
// lines written meanwhile after it.
TEST(VtWriterScreen, DialogsOnTheAlternateScreenAndBackToTheLines) {
  RecordingSink sink;
  VtWriter writer(10, 3, &sink);
  writer.StartLines(0, 1);
  writer.Push(10, 4, Cells("Nr :", 0x07).data());
  writer.SetCursorPos(4, 1);
  writer.EnterScreen();
  ASSERT_EQ(sink.writes.size(), 1u);
  const std::string& on = sink.writes[0];
  // Blank cells need nothing on the erased screen.
  EXPECT_EQ(on.substr(0, 42),
            "\x1b[?1049h"             // the alternate screen
            "\x1b[?1000h\x1b[?1006h"  // mouse presses, SGR reports
            "\x1b[0m\x1b[2J\x1b[2;1HNr :");
  // The cursor already stands after the line: shown there.
  EXPECT_EQ(on.substr(on.size() - 11), "\x1b[4 q\x1b[?25h");
  EXPECT_TRUE(writer.ShowsScreen());
  EXPECT_EQ(writer.RestoreBytes(),
            "\x1b[?1000l\x1b[?1006l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l");
  // Lines written while the screen is shown wait for the normal screen.
  EXPECT_EQ(writer.TextBytes("5 "), "");
  sink.writes.clear();
  writer.LeaveScreen();
  ASSERT_EQ(sink.writes.size(), 1u);
  EXPECT_EQ(sink.writes[0],
            "\x1b[?1000l\x1b[?1006l"    // mouse reporting off
            "\x1b[0m\x1b[0 q\x1b[?25h"  // attributes, own cursor style, shown
            "\x1b[?1049l"               // the normal screen, its cursor
            "5 ");
  EXPECT_FALSE(writer.ShowsScreen());
  EXPECT_EQ(writer.RestoreBytes(), "\r\n");
  sink.writes.clear();
  writer.LeaveScreen();
  EXPECT_TRUE(sink.writes.empty());
}

// Grey on black is the terminal's own colours only for the console's own
// cells; a window's 0x07 is grey on black, whatever the terminal's
// background.
TEST_F(WriterTest, AWindowsGreyOnBlackIsExplicitTheConsolesIsTheDefault) {
  const auto blank = Cells("  ", 0x07);
  const uint8_t window[] = {0, 0};
  const uint8_t console[] = {1, 1};
  writer.Push(0, 2, blank.data(), window);
  EXPECT_EQ(sink.All(), "\x1b[0;37;40m  ");
  sink.writes.clear();
  writer.Push(0, 2, blank.data(), window);
  EXPECT_TRUE(sink.writes.empty());
  writer.Push(0, 2, blank.data(), console);
  EXPECT_EQ(sink.All(), "\x1b[1;1H\x1b[0m  ");
  // Other colours are the same either way.
  sink.writes.clear();
  writer.Push(0, 2, Cells("ab", 0x1F).data(), window);
  writer.Push(0, 2, Cells("ab", 0x1F).data(), console);
  EXPECT_EQ(sink.All(), "\x1b[1;1H\x1b[0;97;44mab");
}

TEST_F(WriterTest, SmallPushIsPositionAttributeAndGlyphs) {
  // "Błąd", then a frame corner and line, a smiley (0x01), NUL and a bullet
  // (0x07): control-range bytes show as glyphs, never as controls.
  std::vector<Cell> cells = Cells(
      "B\x88\xA5"
      "d\xDA\xC4",
      0x1F);
  cells.push_back(Cell{0x01, 0x1F});
  cells.push_back(Cell{0x00, 0x1F});
  cells.push_back(Cell{0x07, 0x1F});
  Push(1, 1, cells);
  ASSERT_EQ(sink.writes.size(), 1u);
  EXPECT_EQ(sink.writes[0],
            "\x1b[2;2H\x1b[0;97;44m"
            "B\xC5\x82\xC4\x85"
            "d\xE2\x94\x8C\xE2\x94\x80"
            "\xE2\x98\xBA \xE2\x80\xA2");
  EXPECT_EQ(writer.Shown()[11], (Cell{'B', 0x1F}));
}

TEST_F(WriterTest, UnchangedCellsSendNothing) {
  const auto text = Cells("abc", 0x70);
  Push(2, 0, text);
  sink.writes.clear();
  Push(2, 0, text);
  Push(0, 0, Cells("  ", 0x07));  // what the start left there
  EXPECT_TRUE(sink.writes.empty());
}

TEST_F(WriterTest, OneCursorMovePerRunOfChangedCells) {
  Push(0, 0, Cells("aaaaaaaaaa", 0x07));
  sink.writes.clear();
  // Two runs in row 0 (columns 1 and 9), seven kept cells between them:
  // more bytes than the move over them.
  Push(0, 0, Cells("aXaaaaaaaZ", 0x07));
  ASSERT_EQ(sink.writes.size(), 1u);
  EXPECT_EQ(sink.writes[0], "\x1b[1;2HX\x1b[1;10HZ");
}

TEST_F(WriterTest, ShortGapsOfKeptCellsAreWrittenAgainInsteadOfAMove) {
  Push(0, 0, Cells("aaaaaaaaaa", 0x07));
  Push(0, 1, Cells("bb", 0x1F));
  sink.writes.clear();
  // Three kept cells cost less than a move; kept cells in another
  // rendition are moved over.
  Push(0, 0, Cells("aaXYaaaZaa", 0x07));
  Push(0, 1, Cells("c", 0x07));
  Push(3, 1, Cells("d", 0x07));
  EXPECT_EQ(sink.All(), "\x1b[1;3H\x1b[0mXYaaaZ\x1b[2;1Hc\x1b[2;4Hd");
}

TEST_F(WriterTest, ScrollUpIsThatManyLineFeedsInTheWriteOfTheNextPush) {
  Push(0, 0, Cells("line one  line two  line three", 0x07));
  sink.writes.clear();
  // Console text at the bottom row: the screen moves up one row and the new
  // bottom row gets the next line. The terminal scrolls (so the first line
  // goes into its scroll-back) and only the new text is written.
  writer.ScrollUp(1);
  EXPECT_TRUE(sink.writes.empty());
  writer.Push(0, 30, Cells("line two  line threeline four ", 0x07).data());
  ASSERT_EQ(sink.writes.size(), 1u);
  EXPECT_EQ(sink.writes[0], "\x1b[3;1H\nline four");
  const auto expected = Cells("line two  line threeline four ", 0x07);
  EXPECT_EQ(writer.Shown(), expected);
}

TEST_F(WriterTest, ScrollUpSendsItsLineFeedsWhenTheNextPushChangesNothing) {
  Push(0, 0, Cells("one       two", 0x07));
  sink.writes.clear();
  writer.ScrollUp(2);
  writer.Push(0, 30, Cells("                              ", 0x07).data());
  EXPECT_EQ(sink.All(), "\x1b[3;1H\n\n");
  for (const Cell& c : writer.Shown()) EXPECT_EQ(c, (Cell{' ', 0x07}));
}

TEST_F(WriterTest, ScrollUpLeavesTheRenditionOfBlankCellsForTheNewRows) {
  Push(0, 2, Cells("x", 0x1F));
  sink.writes.clear();
  writer.ScrollUp(1);
  writer.Push(0, 1, Cells(" ", 0x07).data());
  EXPECT_EQ(sink.All(), "\x1b[3;1H\x1b[0m\n");
  EXPECT_EQ(writer.Shown()[10], (Cell{'x', 0x1F}));
}

TEST_F(WriterTest, ScrollUpByMoreThanTheScreenSendsEveryLineFeed) {
  Push(0, 0, Cells("aaaaaaaaaabbbbbbbbbbcccccccccc", 0x07));
  sink.writes.clear();
  writer.ScrollUp(5);
  writer.Push(0, 10, Cells("dddddddddd", 0x07).data());
  EXPECT_EQ(CountOf(sink.All(), "\n"), 5u);
  EXPECT_EQ(writer.Shown()[0], (Cell{'d', 0x07}));
  EXPECT_EQ(writer.Shown()[10], (Cell{' ', 0x07}));
}

TEST_F(WriterTest, PushesThatLookLikeAMoveNeverScroll) {
  // Screens that a writer guessing from cells would take for a scroll: a
  // move up of one row, of two, and a window moved up on a blank screen.
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"one row", "line one  line two  line three",
       "line two  line threeline four "},
      {"two rows", "aaaaaaaaaabbbbbbbbbbcccccccccc",
       "cccccccccc                    "},
      {"window on blank", "          +--+                ",
       "+--+                          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink out;
    VtWriter w(10, 3, &out);
    w.StartLines(0, 0);
    w.EnterScreen();
    w.Push(0, 30, Cells(c.before, 0x07).data());
    out.writes.clear();
    w.Push(0, 30, Cells(c.after, 0x07).data());
    EXPECT_EQ(CountOf(out.All(), "\n"), 0u);
    EXPECT_EQ(w.Shown(), Cells(c.after, 0x07));
  }
}

TEST_F(WriterTest, RunOverTheRowEndMovesTheCursorAfterTheLastColumn) {
  // Columns 8-9 of row 0 and 0-1 of row 1: the terminal's cursor is not
  // trusted after it wrote the last column.
  writer.Push(8, 4, Cells("wxyz", 0x07).data());
  EXPECT_EQ(sink.All(), "\x1b[1;9Hwx\x1b[2;1Hyz");
}

TEST_F(WriterTest, RenditionIsSentOnlyWhenItChanges) {
  Push(0, 0, Cells("abc", 0x1F));
  EXPECT_EQ(CountOf(sink.All(), "m"), 1u);
  sink.writes.clear();
  Push(0, 1, Cells("d", 0x1F));  // the terminal still draws in 0x1F
  EXPECT_EQ(sink.All(), "\x1b[2;1Hd");
  sink.writes.clear();
  Push(0, 2, {{'e', 0x4F}, {'f', 0x1F}, {'g', 0x1F}});
  EXPECT_EQ(sink.All(), "\x1b[3;1H\x1b[0;97;41me\x1b[0;97;44mfg");
}

TEST_F(WriterTest, CellsOutsideTheScreenAreDropped) {
  const auto text = Cells("abcd", 0x07);
  writer.Push(-2, 4, text.data());  // "cd" lands at 0,0, where the cursor is
  writer.Push(29, 4, text.data());  // only "a" fits, at the last cell
  writer.Push(30, 4, text.data());  // nothing fits
  EXPECT_EQ(sink.All(), "cd\x1b[3;10Ha");
}

TEST(VtWriterSgr, AttributeBytesInAnsiColours) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0m"},           // grey on black: the terminal's default
      {0x70, "\x1b[0;30;47m"},     // black on grey
      {0x1F, "\x1b[0;97;44m"},     // white on blue
      {0x4F, "\x1b[0;97;41m"},     // white on red
      {0x36, "\x1b[0;33;46m"},     // brown on cyan
      {0x08, "\x1b[0;90;40m"},     // dark grey: bright black
      {0x0E, "\x1b[0;93;40m"},     // yellow: bright brown
      {0x5D, "\x1b[0;95;45m"},     // light magenta on magenta
      {0x87, "\x1b[0;37;100m"},    // not the default with bit 7
      {0x9E, "\x1b[0;93;104m"},    // bit 7: bright background, no blink
      {0xF0, "\x1b[0;30;107m"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendSgr(out, c.attr);
    EXPECT_EQ(out, c.sgr) << std::hex << int(c.attr);
  }
}

// A terminal without colours: attributes alone. A background is reverse
// video, a bright foreground bold; so a button's face (0x70), an error
// box (0x4F) and a bar's filled cells (0x7E) keep apart from the box's
// text and from each other.
TEST(VtWriterSgr, WithoutColoursAttributesAlone) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "\x1b[0m"},     {0x02, "\x1b[0m"},     {0x00, "\x1b[0m"},
      {0x0F, "\x1b[0;1m"},   {0x70, "\x1b[0;7m"},   {0xF0, "\x1b[0;7m"},
      {0x4F, "\x1b[0;1;7m"}, {0x7E, "\x1b[0;1;7m"}, {0x87, "\x1b[0;7m"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendMonoSgr(out, c.attr);
    EXPECT_EQ(out, c.sgr) << std::hex << int(c.attr);
  }
}

// The whole of a dialog's screen on such a terminal holds no colour
// sequence at all, and a change that looks the same sends no attribute.
TEST_F(WriterTest, WithoutColoursNoColourIsEverSent) {
  writer.SetColors(false);
  writer.Repaint();
  Push(0, 0, Cells("ab", 0x70));
  Push(2, 0, Cells("cd", 0x17));
  Push(0, 1, Cells("ef", 0x07));
  Push(0, 2, Cells("gh", 0x4F));
  writer.ScrollUp(1);
  Push(0, 2, Cells("ij", 0x0E));
  const std::string all = sink.All();
  for (size_t at = all.find("\x1b["); at != std::string::npos; at = all.find("\x1b[", at + 1)) {
    const size_t end = all.find_first_of("mHJlhq", at + 2);
    if (all[end] != 'm') continue;
    std::string params = all.substr(at + 2, end - at - 2);
    for (size_t from = 0; from <= params.size();) {
      const size_t semi = std::min(params.find(';', from), params.size());
      const std::string p = params.substr(from, semi - from);
      EXPECT_TRUE(p.empty() || p == "0" || p == "1" || p == "7") << p << " in " << params;
      from = semi + 1;
    }
  }
  // Reverse and bold where the cells have them; grey on blue and black on
  // grey both reverse: no sequence between them.
  EXPECT_NE(all.find("\x1b[0;7mabcd"), std::string::npos) << all;
  EXPECT_NE(all.find("\x1b[0;1;7mgh"), std::string::npos) << all;
  EXPECT_NE(all.find("\x1b[0;1mij"), std::string::npos) << all;
}

TEST(VtWriterCursor, ShapesByTheirPartOfTheCell) {
  // The screen layer's normal, insert and block shapes look the same on
  // every screen: thin normal, half and whole as a block.
  struct Case {
    uint16_t code;
    int rows;
    int percent;
    int style;
  };
  const Case cases[] = {
      {0x0607, 25, 20, 4},  {0x0507, 25, 50, 2},  {0x0007, 25, 100, 2},
      {0x0507, 43, 20, 4},  {0x0307, 43, 50, 2},  {0x0007, 43, 100, 2},
      {0x0507, 50, 20, 4},  {0x0307, 50, 50, 2},  {0x0007, 50, 100, 2},
      {0x0607, 30, 20, 4},  {0x0507, 30, 50, 2},
      {0x0B0C, 25, 20, 4},  {0x090C, 25, 50, 2},  {0x000C, 25, 100, 2},
      // Other codes by the lines they name.
      {0x0406, 25, 42, 4},  {0x0206, 25, 71, 2},  {0x0000, 25, 100, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorPercent(c.code, c.rows), c.percent)
        << std::hex << c.code << std::dec << " on " << c.rows;
    EXPECT_EQ(CursorStyleFor(c.code, c.rows), c.style)
        << std::hex << c.code << std::dec << " on " << c.rows;
  }
  EXPECT_EQ(NormalShapeFor(25), 0x0607);
  EXPECT_EQ(NormalShapeFor(43), 0x0507);
  EXPECT_EQ(NormalShapeFor(50), 0x0507);
  EXPECT_FALSE(CursorVisible(kCursorHidden));
  EXPECT_FALSE(CursorVisible(0x2607));
  EXPECT_TRUE(CursorVisible(0x0607));
}

TEST(VtWriterCursor, ChangesAreSentOnlyWhenTheTerminalShowsThemDifferently) {
  RecordingSink sink;
  VtWriter writer(10, 3, &sink);
  writer.StartLines(0, 0);
  writer.EnterScreen();
  struct Step {
    const char* what;
    uint16_t shape;  // 0: move instead
    int col, row;
    const char* bytes;
  };
  const Step steps[] = {
      {"same shape", 0x0607, 0, 0, ""},
      {"other thin shape", 0x0406, 0, 0, ""},
      {"block", 0x0007, 0, 0, "\x1b[2 q"},
      {"move", 0, 4, 1, "\x1b[2;5H"},
      {"move to the same cell", 0, 4, 1, ""},
      {"hide", kCursorHidden, 0, 0, "\x1b[?25l"},
      {"hide again", kCursorHidden, 0, 0, ""},
      {"move while hidden", 0, 2, 2, ""},
      {"show thin", 0x0607, 0, 0, "\x1b[4 q\x1b[3;3H\x1b[?25h"},
  };
  for (const Step& s : steps) {
    sink.writes.clear();
    if (s.shape != 0)
      writer.SetCursorShape(s.shape);
    else
      writer.SetCursorPos(s.col, s.row);
    writer.Flush();
    EXPECT_EQ(sink.All(), s.bytes) << s.what;
    EXPECT_LE(sink.writes.size(), 1u) << s.what;
  }
  EXPECT_EQ(writer.CursorShape(), 0x0607);
  EXPECT_EQ(writer.CursorCol(), 2);
  EXPECT_EQ(writer.CursorRow(), 2);
}

TEST(VtWriterCursor, VisibleCursorGoesBackToItsCellAfterAPush) {
  RecordingSink sink;
  VtWriter writer(10, 3, &sink);
  writer.StartLines(0, 0);
  writer.EnterScreen();
  writer.SetCursorPos(3, 2);
  writer.Flush();
  sink.writes.clear();
  const auto text = Cells("ab", 0x07);
  writer.Push(0, 2, text.data());
  ASSERT_EQ(sink.writes.size(), 1u);
  EXPECT_EQ(sink.writes[0], "\x1b[1;1Hab\x1b[3;4H");
}

// After a resize the terminal shows what it made of the screen.
TEST_F(WriterTest, RepaintSendsEverythingAgainInOneWrite) {
  Push(0, 1, Cells("abc", 0x1F));
  writer.SetCursorShape(0x0607);
  writer.SetCursorPos(1, 2);
  sink.writes.clear();
  writer.Repaint();
  ASSERT_EQ(sink.writes.size(), 1u);
  const std::string& out = sink.writes[0];
  // Mouse reporting on, the screen cleared in the default colours, then
  // every cell that is not blank.
  EXPECT_EQ(out.substr(0, 43),
            "\x1b[?1000h\x1b[?1006h\x1b[0m\x1b[2J\x1b[2;1H\x1b[0;97;44mabc");
  EXPECT_EQ(CountOf(out.substr(0, out.find("\x1b[4 q")), " "), 0u);
  EXPECT_EQ(out.substr(out.size() - 17), "\x1b[4 q\x1b[3;2H\x1b[?25h");
  sink.writes.clear();
  Push(0, 1, Cells("abc", 0x1F));
  EXPECT_TRUE(sink.writes.empty());
  // After a stop the hand-back left the alternate screen: back there first.
  writer.Resumed();
  EXPECT_EQ(sink.All().substr(0, 16), "\x1b[?1049h\x1b[?1000h");
}

TEST(VtWriterResize, TheScreenStaysAndShowsFromTheTopLeftClipped) {
  RecordingSink sink;
  VtWriter writer(10, 3, &sink);
  writer.StartLines(0, 0);
  writer.EnterScreen();
  writer.SetCursorShape(kCursorHidden);
  writer.Push(0, 30, Cells("aaaaaaaaaabbbbbbbbbbcccccccccc", 0x07).data());
  sink.writes.clear();
  // Smaller: 4 x 2 of the screen are shown, nothing beyond.
  writer.Resize(4, 2);
  EXPECT_EQ(writer.Cols(), 10);
  EXPECT_EQ(writer.Rows(), 3);
  const std::string small = sink.All();
  EXPECT_EQ(CountOf(small, "a"), 4u);
  EXPECT_EQ(CountOf(small, "b"), 4u);
  EXPECT_EQ(CountOf(small, "c"), 0u);
  // A cell beyond the terminal is not sent, and a scroll feeds lines at
  // the terminal's own bottom row.
  sink.writes.clear();
  writer.Push(25, 1, Cells("X", 0x07).data());
  EXPECT_TRUE(sink.writes.empty());
  writer.ScrollUp(1);
  writer.Push(0, 1, Cells("b", 0x07).data());
  EXPECT_EQ(sink.All().substr(0, 7), "\x1b[2;1H\n");
  // Larger again: the whole screen, the cells it did not show included.
  sink.writes.clear();
  writer.Resize(20, 5);
  EXPECT_NE(sink.All().find("X"), std::string::npos);
}

TEST_F(WriterTest, BellIsTheBellCharacter) {
  writer.Bell();
  EXPECT_EQ(sink.All(), "\a");
}

}  // namespace
}  // namespace platform
