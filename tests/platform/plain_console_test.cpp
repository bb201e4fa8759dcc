// The plain stand-in console, which passes console text through untouched.
#include "platform/plain_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/string_sink.h"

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

}  // namespace
}  // namespace platform
