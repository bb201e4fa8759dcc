/*
 * Tracks the mouse pointer's visibility and position on the platform console and converts between
 * 0-based screen cells and 1-based window cells. InitMouse needs the screen size already set,
 * since it takes the window from ScreenCols and ScreenRows. Without a mouse it leaves the window
 * as it was, and showing or hiding does nothing.
 */
#include "frames/mouse.h"

#include "platform/platform.h"
#include "screen/screen.h"

FramesState FramesLayer;
bool& MouseInstalled = FramesLayer.MouseInstalled;
uint8_t& MouseButtons = FramesLayer.MouseButtons;
bool& PointerShown = FramesLayer.PointerShown;
int32_t& PointerCol = FramesLayer.PointerCol;
int32_t& PointerRow = FramesLayer.PointerRow;
MouseRect& MouseWindow = FramesLayer.MouseWindow;

void InitMouse() {
  platform::Console& con = platform::CurrentConsole();
  int buttons = con.MouseButtons();
  MouseButtons = static_cast<uint8_t>(buttons > 0 ? buttons : 0);
  MouseInstalled = MouseButtons > 0;
  PointerShown = false;
  PointerCol = 0;
  PointerRow = 0;
  if (!MouseInstalled) return;
  con.SetPointer(0, 0);
  FullMouseWindow();
}

void ShowPointer() {
  if (!MouseInstalled) return;
  platform::CurrentConsole().ShowPointer();
  PointerShown = true;
}

void HidePointer() {
  if (!MouseInstalled) return;
  platform::CurrentConsole().HidePointer();
  PointerShown = false;
}

bool SavePointerAndHide() {
  // Guards can nest: an inner one saves false, so the pointer stays hidden until the outer one
  // shows it.
  bool shown = PointerShown;
  if (shown) HidePointer();
  return shown;
}

void RestorePointer(bool shown) {
  if (shown && !PointerShown) {
    ShowPointer();
  } else if (!shown && PointerShown) {
    HidePointer();
  }
}

void SetMouseWindow(int xl, int yl, int xh, int yh) {
  // Left and Top are kept one below the 1-based corner: xl 11 gives Left 10, and MouseStatus turns
  // screen column 10 into 10 + 1 - 10 = 1.
  MouseWindow.Left = static_cast<uint8_t>(xl - 1);
  MouseWindow.Top = static_cast<uint8_t>(yl - 1);
  MouseWindow.XH = static_cast<uint8_t>(xh);
  MouseWindow.YH = static_cast<uint8_t>(yh);
}

void FullMouseWindow() { SetMouseWindow(1, 1, ScreenCols, ScreenRows); }

MouseState MouseStatus() {
  platform::CurrentConsole().ReadPointer(&PointerCol, &PointerRow);
  return {PointerCol + 1 - MouseWindow.Left, PointerRow + 1 - MouseWindow.Top, 0};
}

void MoveMouse(int col, int row) {
  PointerCol = col - 1 + MouseWindow.Left;
  PointerRow = row - 1 + MouseWindow.Top;
  platform::CurrentConsole().SetPointer(PointerCol, PointerRow);
}
