// OffScreen: a block of cells that cell output can be redirected to, so
// that a whole change of the screen is composed out of sight and shown with
// one copy.
#pragma once

#include <cstdint>

#include "frames/objects/objects.h"
#include "screen/screen.h"

class OffScreen : public BaseObject {
 public:
  ~OffScreen() override { OffScreen::Done(false); }

  // Releases an owned block.
  void Done(bool dispose) override;

  // A block of rows x cols cells filled with spaces in TextAttr. False,
  // with InitError ErrBadCoords when the block would be empty or above
  // 65506 bytes, or ErrNoMemory.
  bool Init(int rows, int cols);
  // Makes the block the target of cell output, remembering the present one.
  void Activate();
  // Gives back the remembered target.
  void Deactivate();
  // Copies the target screen into the block from its column c, row r on.
  void CopyFromScreen(int c, int r);
  // Copies the block from its column c, row r on to the target screen; the
  // rest of the screen is filled with spaces in TextAttr.
  void CopyToScreen(int c, int r);

  uint16_t Cols = 0;
  uint16_t Rows = 0;
  Cell* Cells = nullptr;
  uint16_t SizeBytes = 0;
  bool Owned = false;
  ScreenTarget PrevTarget;  // the target Activate replaced
};
