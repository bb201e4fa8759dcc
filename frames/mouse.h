// Mouse state of the window library and the pointer guard that every
// screen-writing operation holds: the pointer is hidden while cells are
// written and shown again afterwards when it was shown before.
#pragma once

#include <cstdint>

extern bool MouseInstalled;
// Buttons the platform reported; 0 without a mouse.
extern uint8_t MouseButtons;
// Whether the pointer is shown. Only ShowPointer and HidePointer change it.
extern bool PointerShown;
// Last pointer position read from the platform, 0-based screen column and
// row.
extern int32_t PointerCol;
extern int32_t PointerRow;

// The rectangle that pointer positions are relative to.
struct MouseRect {
  uint8_t Left = 0;  // XL - 1
  uint8_t Top = 0;   // YL - 1
  uint8_t XH = 0;
  uint8_t YH = 0;
};
extern MouseRect MouseWindow;

// Start-up step, after the screen layer.
void InitMouse();

void ShowPointer();
void HidePointer();
// First half of the guard: returns PointerShown and hides a shown pointer.
bool SavePointerAndHide();
// Second half: shows or hides the pointer so that it is as saved.
void RestorePointer(bool shown);

class PointerGuard {
 public:
  PointerGuard() : shown_(SavePointerAndHide()) {}
  ~PointerGuard() { RestorePointer(shown_); }
  PointerGuard(const PointerGuard&) = delete;
  PointerGuard& operator=(const PointerGuard&) = delete;

 private:
  bool shown_;
};

void SetMouseWindow(int xl, int yl, int xh, int yh);
// The whole screen.
void FullMouseWindow();

struct MouseState {
  int32_t Col = 0;  // 1-based, relative to the mouse window
  int32_t Row = 0;
  uint8_t Buttons = 0;
};
// Reads the pointer position from the platform.
MouseState MouseStatus();
// Puts the pointer at a column and row of the mouse window (1-based), the
// position MouseStatus then reports.
void MoveMouse(int col, int row);
