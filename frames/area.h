// AreaBuffer: a rectangle of screen cells kept away from the screen. A
// window keeps the screen under it in one and its own text in another.
#pragma once

#include <cstdint>

#include "frames/objects/objects.h"
#include "frames/objects/rect.h"
#include "screen/screen.h"

class AreaBuffer : public BaseObject {
 public:
  ~AreaBuffer() override { AreaBuffer::Done(false); }

  void Done(bool dispose) override;

  // A buffer that owns a block for the rectangle. False, with InitError
  // ErrBadCoords for a zero or inverted rectangle or ErrNoMemory, when none
  // is made.
  bool Init(int xl, int yl, int xh, int yh);
  // A buffer over cells it does not own (nullptr allowed); never obtains
  // memory.
  bool InitOn(int xl, int yl, int xh, int yh, Cell* cells);

  // (XH - XL + 1) * 2 * (YH - YL + 1).
  uint32_t SizeBytes() const;
  // Copies the screen rectangle into the cells and back; the rectangle is
  // cut at the target screen's right and bottom edges.
  void SaveScreen();
  void RestoreScreen();
  void Fill(uint8_t ch, uint8_t attr);
  // New rectangle; the contents are not kept.
  void Resize(int xl, int yl, int xh, int yh);
  // New rectangle; the contents stay anchored at the top-left, new cells
  // get the fill character and attribute.
  void ResizeKeep(int xl, int yl, int xh, int yh, uint8_t ch, uint8_t attr);
  // Error, then Error := 0.
  int32_t TakeError();
  ByteRect GetRect() const { return {XL, YL, XH, YH}; }

  uint8_t XL = 0;
  uint8_t YL = 0;
  uint8_t XH = 0;
  uint8_t YH = 0;
  // The cells hold a copy of the screen that the owner took to put back
  // later (SaveScreen alone does not set it).
  bool HoldsCopy = false;
  bool Owned = false;
  Cell* Cells = nullptr;
  int32_t Error = 0;

 private:
  bool Prepare(int xl, int yl, int xh, int yh);
  void SetRect(int xl, int yl, int xh, int yh);
  // Cells per buffer row.
  int Width() const { return XH - XL + 1; }
};
