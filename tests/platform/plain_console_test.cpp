// The plain stand-in console, which passes console text through untouched.
#include "platform/plain_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/string_sink.h"

namespace platform {
namespace {

using testing::StringSink;

TEST(PlainConsole, ConsoleTextGoesOutUnchangedAndNothingElseDoes) {
  StringSink sink;
  PlainConsole con(&sink);
  EXPECT_FALSE(con.IsDisplay());
  EXPECT_EQ(con.Cols(), 80);
  EXPECT_EQ(con.Rows(), 25);

  const Cell cells[] = {{'a', 0x1F}, {'b', 0x1F}};
  con.PushCells(81, 2, cells);
  con.SetCursorPos(5, 7);
  con.SetCursorShape(kCursorHidden);
  con.Bell();
  EXPECT_EQ(sink.out, "");

  const std::string text = "Usuwanie danych z pliku \xC5\x82\r\n\x1b[0m\x07\n";
  con.WritePlain(text);
  EXPECT_EQ(sink.out, text);
  EXPECT_EQ(sink.writes, 1);

  std::vector<Cell> back(80 * 25);
  con.ReadCells(back.data());
  EXPECT_EQ(back[0], (Cell{' ', 0x07}));
  EXPECT_EQ(back[81], cells[0]);
  EXPECT_EQ(back[82], cells[1]);
  int col, row;
  con.GetCursorPos(&col, &row);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(con.GetCursorShape(), kCursorHidden);
  KeyEntry k;
  EXPECT_FALSE(con.KeyWaiting());
  EXPECT_FALSE(con.PollKey(&k));
  EXPECT_EQ(con.MouseButtons(), 0);
}

TEST(PlainConsole, ReportsGoToTheirOwnSinkAndOnlyConsoleTextCanFail) {
  StringSink out;
  StringSink report;
  PlainConsole con(&out, &report);
  con.WritePlain("Nr :2 ");
  con.WriteReport("B\xC5\x82\xC4\x85" "d\n");
  EXPECT_EQ(out.out, "Nr :2 ");
  EXPECT_EQ(report.out, "B\xC5\x82\xC4\x85" "d\n");

  EXPECT_FALSE(con.OutputFailed());
  report.failed = true;
  EXPECT_FALSE(con.OutputFailed());
  out.failed = true;
  EXPECT_TRUE(con.OutputFailed());

  // Apart, a report never touches the lines of console text.
  con.WritePlain("TRUE\n");
  con.WritePlain("Nr :3 ");
  con.WriteReport("x\n");
  EXPECT_EQ(report.out, "B\xC5\x82\xC4\x85" "d\nx\n");

  // Without a sink for them, reports are dropped.
  PlainConsole quiet(&out);
  quiet.WriteReport("x\n");
  EXPECT_EQ(out.out, "Nr :2 TRUE\nNr :3 ");
}

// Both streams in one place (a terminal, "2>&1"): a report that comes after
// "Nr :2 " starts a line of its own; the console text stays as it is.
TEST(PlainConsole, ReportInTheSamePlaceStartsOnALineOfItsOwn) {
  StringSink both;
  PlainConsole con(&both, &both, true);
  con.WriteReport("a\n");
  con.WritePlain("Nr :2 ");
  con.WriteReport("b\n");
  con.WriteReport("c\n");
  con.WritePlain("FALSE\n");
  con.WriteReport("d\n");
  EXPECT_EQ(both.out, "a\nNr :2 \nb\nc\nFALSE\nd\n");
}

// Text in place of a window goes to the terminal, on lines of its own;
// where the terminal shows the console text itself, the open line comes
// again after it. Without a terminal it is a report.
TEST(PlainConsole, TextInPlaceOfAWindowStandsOnLinesOfItsOwn) {
  struct Case {
    const char* name;
    bool terminal;
    LinesSeen seen;
    std::vector<std::string> asides;
    std::string shown;  // what the terminal (or the report sink) got
  };
  const Case cases[] = {
      {"standard output is the terminal", true, LinesSeen::kHere,
       {"Q\n", "R\n"}, "\nQ\nNr :2 \nR\nNr :2 "},
      {"a question and its answer", true, LinesSeen::kHere, {"P ", "Tak\n"},
       "\nP Tak\nNr :2 "},
      {"standard output piped", true, LinesSeen::kPerhaps, {"Q\n", "R\n"},
       "\nQ\nR\n"},
      {"standard output in a file", true, LinesSeen::kElsewhere, {"Q\n"},
       "Q\n"},
      {"no terminal", false, LinesSeen::kHere, {"Q\n"}, "Q\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringSink out, report, terminal;
    PlainConsole con(&out, &report);
    if (c.terminal) con.SetTerminal(&terminal, c.seen);
    con.WritePlain("Nr :1 TRUE\nNr :2 ");
    for (const std::string& text : c.asides) con.WriteAside(text);
    EXPECT_EQ((c.terminal ? terminal : report).out, c.shown);
    EXPECT_EQ(out.out, "Nr :1 TRUE\nNr :2 ");
  }
}

}  // namespace
}  // namespace platform
