// Mouse state of the window library and the pointer guard that every
// screen-writing operation holds: the pointer is hidden while cells are
// written and shown again afterwards when it was shown before.
#pragma once

#include <cstdint>

// The rectangle that pointer positions are relative to.
struct MouseRect {
  uint8_t Left = 0;  // XL - 1
  uint8_t Top = 0;   // YL - 1
  uint8_t XH = 0;
  uint8_t YH = 0;
};

// What this layer keeps for the whole process (all of it the mouse's), in
// one value: a test saves it and puts it back as a whole; Reset gives the
// values a start of the program has, before InitMouse.
struct FramesState {
  bool MouseInstalled = false;
  // Buttons the platform reported; 0 without a mouse.
  uint8_t MouseButtons = 0;
  // Whether the pointer is shown. Only ShowPointer and HidePointer change
  // it.
  bool PointerShown = false;
  // Last pointer position read from the platform, 0-based screen column
  // and row.
  int32_t PointerCol = 0;
  int32_t PointerRow = 0;
  MouseRect MouseWindow;

  void Reset() { *this = FramesState{}; }
};
extern FramesState FramesLayer;

extern bool& MouseInstalled;
extern uint8_t& MouseButtons;
extern bool& PointerShown;
extern int32_t& PointerCol;
extern int32_t& PointerRow;
extern MouseRect& MouseWindow;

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
