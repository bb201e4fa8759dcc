// The terminal console over byte streams, as the screen layer sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "tests/support/fake_host.h"
#include "tests/support/string_sink.h"
#include "platform/vt/vt_console.h"

namespace platform {
namespace {

using testing::StringSink;

class ClockInstalled : public ::testing::Test {
 protected:
  ClockInstalled() : prev_(SetClock(&clock)) {}
  ~ClockInstalled() override { SetClock(prev_); }
  testing::FakeClock clock;

 private:
  Clock* prev_;
};

using TermConsoleTest = ClockInstalled;

TEST_F(TermConsoleTest, StartsBlankWithTheCursorWhereTheTerminalHasIt) {
  StringSink sink;
  VtConsole con(80, 25, &sink);
  con.StartLines(0, 0);
  EXPECT_TRUE(con.IsDisplay());
  EXPECT_EQ(con.Cols(), 80);
  EXPECT_EQ(con.Rows(), 25);
  std::vector<Cell> cells(80 * 25, Cell{'x', 0x1F});
  con.ReadCells(cells.data());
  for (const Cell& c : cells) ASSERT_EQ(c, (Cell{' ', 0x07}));
  int col = -1, row = -1;
  con.GetCursorPos(&col, &row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(con.GetCursorShape(), 0x0607);
  EXPECT_EQ(con.MouseButtons(), 3);
  MouseEntry m;
  EXPECT_FALSE(con.PollMouse(&m));
}

TEST_F(TermConsoleTest, TheLinesAreTextAndTheCellsAreKeptForTheWindows) {
  StringSink sink;
  VtConsole con(10, 2, &sink);
  con.StartLines(0, 1);
  EXPECT_TRUE(con.TakesLines());
  const Cell cells[] = {{'o', 0x4F}, {'k', 0x4F}};
  con.PushCells(12, 2, cells);
  con.WritePlain("Nr :2\n");
  EXPECT_EQ(sink.out, "Nr :2\n");
  std::vector<Cell> back(20);
  con.ReadCells(back.data());
  EXPECT_EQ(back[12], cells[0]);
  EXPECT_EQ(back[13], cells[1]);
  // The first window: the alternate screen with the cells; the last one
  // gone: back.
  sink.out.clear();
  con.SetLinesUnderWindows(back.data(), 10, 2, 0, 1);
  EXPECT_EQ(sink.out.substr(0, 8), "\x1b[?1049h");
  EXPECT_NE(sink.out.find("\x1b[0;97;41mok"), std::string::npos);
  sink.out.clear();
  con.SetLinesUnderWindows(nullptr, 10, 2, 0, 1);
  EXPECT_EQ(sink.out.substr(sink.out.size() - 8), "\x1b[?1049l");
}

// Standard output not the terminal: the lines go there as they are, the
// terminal gets nothing of them.
TEST_F(TermConsoleTest, LinesOfTheirOwnGoToStandardOutputAsThePlainLines) {
  StringSink term, out;
  VtConsole con(80, 25, &term, &out);
  con.StartLines(0, 24);
  con.WritePlain("Nr :2 TRUE\n");
  EXPECT_EQ(out.out, "Nr :2 TRUE\n");
  EXPECT_EQ(term.out, "");
  EXPECT_FALSE(con.OutputFailed());
  out.failed = true;
  EXPECT_TRUE(con.OutputFailed());
}

TEST_F(TermConsoleTest, KeysAreTimedWithTheInstalledClock) {
  StringSink sink;
  VtConsole con(80, 25, &sink);
  con.FeedInput("n\x1b");
  KeyEntry k{};
  ASSERT_TRUE(con.PollKey(&k));
  EXPECT_EQ(k.word, 0x316E);
  EXPECT_FALSE(con.KeyWaiting());
  clock.Advance(VtKeyDecoder::kEscWaitMs);
  EXPECT_TRUE(con.KeyWaiting());
  ASSERT_TRUE(con.PollKey(&k));
  EXPECT_EQ(k.word, kKeyEsc);
  EXPECT_FALSE(con.PollKey(&k));
}

// The terminal draws its own pointer: nothing is sent for it, and its
// position is that of the last report taken.
TEST_F(TermConsoleTest, MouseReportsAndThePointer) {
  StringSink sink;
  VtConsole con(80, 25, &sink);
  con.StartLines(0, 0);
  con.SetLinesUnderWindows(nullptr, 80, 25, 0, 0);
  con.ShowPointer();
  con.SetPointer(5, 6);
  con.HidePointer();
  EXPECT_EQ(sink.out, "");
  int col = -1, row = -1;
  con.ReadPointer(&col, &row);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 6);

  con.FeedInput("\x1b[<0;47;15M\x1b[<0;47;15mq");
  KeyEntry k{};
  ASSERT_TRUE(con.PollKey(&k));
  EXPECT_EQ(k.word, 0x1071);
  MouseEntry m{};
  ASSERT_TRUE(con.PollMouse(&m));
  EXPECT_EQ(m.col, 46);
  EXPECT_EQ(m.row, 14);
  EXPECT_EQ(m.buttons, 1);
  ASSERT_TRUE(con.PollMouse(&m));
  EXPECT_EQ(m.buttons, 0);
  EXPECT_FALSE(con.PollMouse(&m));
  con.ReadPointer(&col, &row);
  EXPECT_EQ(col, 46);
  EXPECT_EQ(row, 14);
}

// Text in place of a window (a question on a terminal too small for its
// box) stands on lines of its own: after an open line of the lines, which
// is written again after it where the terminal shows the lines, so that
// the result word still follows its number.
TEST_F(TermConsoleTest, TextBesideTheLinesStandsOnLinesOfItsOwn) {
  struct Case {
    const char* name;
    bool own_sink;  // the lines go to standard output, not the terminal
    LinesSeen seen;
    int start_col;
    std::string lines;
    std::vector<std::string> asides;
    std::string terminal;  // all the terminal got
    std::string restore;   // the hand-back afterwards
  };
  const Case cases[] = {
      {"after an open line", false, LinesSeen::kHere, 0, "Nr :5 ", {"Q\n"},
       "Nr :5 \nQ\nNr :5 ", "\r\n"},
      {"a question and its answer", false, LinesSeen::kHere, 0, "Nr :5 ",
       {"A\nP ", "Tak\n"}, "Nr :5 \nA\nP Tak\nNr :5 ", "\r\n"},
      {"at the start of a line", false, LinesSeen::kHere, 0, "x\n", {"Q\n"},
       "x\nQ\n", ""},
      {"the shell's line open", false, LinesSeen::kHere, 4, "", {"Q\n"},
       "\nQ\n", ""},
      {"a wrapped open line", false, LinesSeen::kHere, 0, "0123456789ab",
       {"Q\n"}, "0123456789\nab\nQ\nab", "\r\n"},
      {"lines piped", true, LinesSeen::kPerhaps, 0, "Nr :5 ", {"Q\n", "R\n"},
       "\nQ\nR\n", ""},
      {"lines in a file", true, LinesSeen::kElsewhere, 0, "Nr :5 ", {"Q\n"},
       "Q\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringSink term, out;
    VtConsole con(10, 5, &term, c.own_sink ? &out : nullptr, c.seen);
    con.StartLines(c.start_col, 4);
    con.WritePlain(c.lines);
    for (const std::string& text : c.asides) con.WriteAside(text);
    EXPECT_EQ(term.out, c.terminal);
    EXPECT_EQ(con.RestoreBytes(), c.restore);
    EXPECT_EQ(out.out, c.own_sink ? c.lines : "");
  }
}

// A question asked as text waits for a key typed after it; keys typed
// before answer nothing. Ended while it waits, the run leaves the shell a
// line of its own.
TEST_F(TermConsoleTest, AQuestionAsTextTakesTheFirstKeyTypedAfterIt) {
  StringSink term;
  VtConsole con(80, 25, &term);
  con.StartLines(0, 24);
  EXPECT_TRUE(con.AsksAsText());
  con.FeedInput("n\x1b");
  std::string restore;
  clock.on_sleep = [&](int64_t) {
    restore = con.RestoreBytes();
    con.FeedInput("t");
  };
  KeyEntry key{};
  ASSERT_TRUE(con.AskAsText("P ", &key));
  clock.on_sleep = nullptr;
  EXPECT_EQ(key.word, 0x1474);
  EXPECT_EQ(term.out, "P ");
  EXPECT_EQ(restore, "\r\n");
}

// Over a shown window the text goes out at once, not after it closes:
// nobody could answer text kept for later.
TEST_F(TermConsoleTest, TextBesideTheLinesGoesOutAlsoOverAWindow) {
  StringSink term;
  VtConsole con(10, 3, &term);
  con.StartLines(0, 2);
  std::vector<Cell> cells(30, Cell{' ', 0x07});
  con.SetLinesUnderWindows(cells.data(), 10, 3, 0, 2);
  term.out.clear();
  con.WriteAside("Q\n");
  EXPECT_EQ(term.out, "Q\n");
}

}  // namespace
}  // namespace platform
