#include "screen/console_text.h"

#include <gtest/gtest.h>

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
}

}  // namespace
