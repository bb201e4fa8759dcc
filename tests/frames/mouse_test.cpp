/*
 * Checks that the pointer is shown and hidden only when the console has reported mouse buttons,
 * and that positions convert between screen and mouse window. Buttons have to be set on the fake
 * console before InitMouse, which picks them up. The tests compare the PointerShown flag with the
 * console's own state.
 */
#include "frames/mouse.h"

#include <gtest/gtest.h>

#include "tests/screen/fake_screen.h"

namespace {

TEST(Mouse, WithoutAMouseThePointerIsLeftAlone) {
  FakeScreen s;  // the fake console reports no buttons
  EXPECT_FALSE(MouseInstalled);
  EXPECT_EQ(MouseButtons, 0);
  ShowPointer();
  EXPECT_FALSE(s.con.pointer_shown);
  EXPECT_FALSE(PointerShown);
  s.con.pointer_shown = true;
  HidePointer();
  EXPECT_TRUE(s.con.pointer_shown);
}

TEST(Mouse, InitResetsThePositionAndTakesTheWholeScreen) {
  FakeScreen s;
  s.con.SetMouseButtons(2);
  s.con.SetPointer(30, 10);
  InitMouse();
  EXPECT_TRUE(MouseInstalled);
  EXPECT_EQ(MouseButtons, 2);
  EXPECT_EQ(s.con.pointer_col, 0);
  EXPECT_EQ(s.con.pointer_row, 0);
  EXPECT_EQ(MouseWindow.Left, 0);
  EXPECT_EQ(MouseWindow.Top, 0);
  EXPECT_EQ(MouseWindow.XH, 80);
  EXPECT_EQ(MouseWindow.YH, 25);
}

TEST(Mouse, TheGuardLeavesThePointerAsItWas) {
  for (bool shown : {false, true}) {
    FakeScreen s;
    s.con.SetMouseButtons(2);
    InitMouse();
    if (shown) ShowPointer();
    {
      PointerGuard outer;
      EXPECT_FALSE(s.con.pointer_shown);
      {
        PointerGuard inner;  // finds it hidden and leaves it hidden
        EXPECT_FALSE(s.con.pointer_shown);
      }
      EXPECT_FALSE(s.con.pointer_shown);
    }
    EXPECT_EQ(s.con.pointer_shown, shown);
    EXPECT_EQ(PointerShown, shown);
  }
}

TEST(Mouse, PositionsAreRelativeToTheMouseWindow) {
  FakeScreen s;
  s.con.SetMouseButtons(2);
  InitMouse();
  SetMouseWindow(10, 5, 40, 20);
  s.con.SetPointer(9, 4);
  MouseState m = MouseStatus();
  // The console counts from 0 and the window from 1, so pointer 9,4 is screen cell 10,5, the first
  // of the window.
  EXPECT_EQ(m.Col, 1);
  EXPECT_EQ(m.Row, 1);
  EXPECT_EQ(m.Buttons, 0);
  // What MoveMouse places, MouseStatus reports back.
  MoveMouse(7, 3);
  // Window column 7 is screen column 10 + 7 - 1 = 16, or 15 counted from 0; row 3 is 5 + 3 - 1 =
  // 7, or 6.
  EXPECT_EQ(s.con.pointer_col, 15);
  EXPECT_EQ(s.con.pointer_row, 6);
  m = MouseStatus();
  EXPECT_EQ(m.Col, 7);
  EXPECT_EQ(m.Row, 3);
}

}  // namespace
