// TextWindow: a rectangle of text on the screen with an optional frame,
// shown over the screen and stacked. The window on top (TopWindow) owns the
// output region, the text attribute, the cursor and, on request, the mouse
// window. Erasing a window puts the screen under it back and hands all of
// that to the window below it or, for the last one, restores what it found
// when it was first shown.
//
// Coordinates are 1-based screen columns and rows; the text area is the
// rectangle the window writes in, the frame rectangle the text area grown by
// one cell on every side for a framed window (the text area otherwise).
#pragma once

#include <cstdint>

#include "frames/area.h"
#include "frames/frame.h"
#include "frames/limits.h"
#include "frames/objects/objects.h"
#include "frames/objects/rect.h"
#include "frames/objects/shortstr.h"
#include "screen/screen.h"

// Options and state bits.
constexpr uint32_t WinFramed = 0x00000001;
constexpr uint32_t WinClearOnShow = 0x00000002;
constexpr uint32_t WinKeepContents = 0x00000004;
constexpr uint32_t WinTwoFrames = 0x00000020;
constexpr uint32_t WinMouseInFrame = 0x00000040;
constexpr uint32_t WinMouseFullScreen = 0x00000080;
constexpr uint32_t WinResizable = 0x00000100;
constexpr uint32_t WinNoBackground = 0x00000800;
constexpr uint32_t WinBackgroundOnShow = 0x00001000;
constexpr uint32_t WinZoomed = 0x40000000;
constexpr uint32_t WinDisplayed = 0x80000000;

// Error codes a window records or reports, besides the library's own.
constexpr int32_t ErrZoomTooSmall = 18100;
constexpr int32_t ErrNotDisplayed = 18101;
constexpr int32_t ErrNotCurrent = 18102;
constexpr int32_t ErrDisplayed = 18103;
constexpr int32_t ErrNotResizable = 18107;
constexpr int32_t ErrAlreadyZoomed = 28105;

class TextWindow;
using WindowHook = void (*)(TextWindow& window);
// The routine the hooks start as: does nothing.
void NoWindowHook(TextWindow& window);

// What the window layer keeps for the whole process, in one value: a test
// saves it and puts it back as a whole; Reset gives the start values.
struct WindowState {
  // The window on top of the stack, nullptr when none is shown.
  TextWindow* TopWindow = nullptr;

  void Reset() { *this = WindowState{}; }
};
extern WindowState WindowLayer;

extern TextWindow*& TopWindow;

class TextWindow : public BaseObject, public RectLimits {
 public:
  ~TextWindow() override { TextWindow::Done(false); }

  // Erases a displayed window, then releases the frames and buffers.
  void Done(bool dispose) override;
  // TakeError until it gives 0.
  virtual void ClearErrors();
  // Whether the two windows' bounding boxes (text area, frames and header
  // items) intersect.
  virtual bool Overlaps(const TextWindow& other) const;
  // Shows the window on top of the stack, or re-applies it when it is on
  // top already. A window that is shown but covered is refused with
  // ErrNotCurrent.
  virtual void Draw();
  // Fills the text area with FillChar and puts the cursor at 1, 1; only on
  // top.
  virtual void Clear();
  // Takes the window off the screen and out of the stack.
  virtual void Erase();
  // Supplied by derived windows; ends the program on a plain one.
  virtual void DerivedOp();
  virtual void Reserved();
  virtual void SetError(int32_t code);
  // The first recorded code of the window, its frames and its buffers, in
  // that order; only the source that gave it is cleared.
  virtual int32_t TakeError();
  virtual int32_t GetError() const;
  // Moves or re-sizes the text area, on the screen or not.
  virtual void SetRect(int xl, int yl, int xh, int yh);
  virtual void MoveBy(int dx, int dy);
  // Needs WinResizable.
  virtual void ResizeBy(int dw, int dh);
  // The largest rectangle the bounds and limits allow, at their top-left.
  virtual void Zoom();
  virtual void Unzoom();
  // Attributes of the text area; nothing is redrawn.
  virtual void SetAttr(uint8_t color, uint8_t mono);
  virtual void SetFillChar(uint8_t ch);
  // The window's cursor in text-area coordinates.
  virtual void GotoXY(int col, int row);
  virtual ColRow WhereXY() const;
  virtual bool IsDisplayed() const;
  virtual bool IsCurrent() const;
  virtual bool IsZoomed() const;
  virtual WindowFrame* GetActiveFrame();
  virtual WindowFrame* GetInactiveFrame();
  // The frame the window shows now.
  virtual WindowFrame* GetShownFrame();
  virtual void AfterDraw();
  virtual void MakeTop();
  virtual void Deactivated();
  // With WinKeepContents, copies the text area into Contents.
  virtual void SaveContents();
  // The frames carry no sliders in this system: no effect.
  virtual void SetSliderRanges(int min_x, int max_x, int min_y, int max_y);
  virtual void SetSliderValues(int x, int y, int unused1, int unused2);
  // Moves the text area's contents n columns left (n > 0) or right, or n
  // rows up (n > 0) or down; the cells left behind get FillChar.
  virtual void ScrollHoriz(int n);
  virtual void ScrollVert(int n);
  // Keeps the cursor at its text-area position after a move or re-size.
  virtual void RelocateCursor(int old_xl, int old_yl, int old_xh, int old_yh);
  virtual void ReLayFrames(int xl, int yl, int xh, int yh);
  virtual void GrowLimits(int dw, int dh);

  // A window that is not displayed yet. False, with the code in InitError
  // (ErrBadCoords, ErrNoMemory), when none is made.
  bool Init(int xl, int yl, int xh, int yh, const WindowColors& colors,
            uint32_t options);
  // Text at a row and column of the text area, cut at its right edge; rows
  // below the text area are dropped. Row 0 is the frame's top line.
  void WriteAt(const ShortStr& text, int row, int col, uint8_t attr);
  // Text centred on a row of the text area.
  void WriteCentered(const ShortStr& text, int row, uint8_t attr);
  // The shape the window wants while it is on top.
  void SetCursorShape(int index);
  // Limits (RectLimits) of the text area's size and of the frame
  // rectangle's corners; the corners' bounds are given to both frames too.
  void SetPosLimits(int min_x, int min_y, int max_x, int max_y);

  // Text area, inclusive.
  int32_t XL = 0;
  int32_t XH = 0;
  int32_t YL = 0;
  int32_t YH = 0;
  // The text area before Zoom; zero otherwise.
  struct {
    int32_t XL = 0;
    int32_t XH = 0;
    int32_t YL = 0;
    int32_t YH = 0;
  } ZoomRect;
  uint8_t ColorAttr = 0;
  uint8_t MonoAttr = 0;
  uint32_t Options = 0;
  uint8_t FillChar = ' ';
  uint16_t ErrorCode = 0;
  uint8_t CursorIndex = NormalCursorShape;
  // The cursor (absolute) while the window is not on top.
  uint8_t CursorX = 0;
  uint8_t CursorY = 0;
  // What the window found when it was first shown.
  uint8_t PrevTextAttr = 0;
  Region PrevRegion;
  CursorState PrevCursor;
  // The mouse position kept for the window, relative to its mouse window.
  uint8_t MouseCol = 0;
  uint8_t MouseRow = 0;
  bool PointerVisible = false;
  ByteRect PrevMouseWindow;
  uint8_t PrevMouseCol = 0;
  uint8_t PrevMouseRow = 0;
  bool PrevPointerVisible = false;
  WindowFrame ActiveFrame;
  WindowFrame InactiveFrame;
  AreaBuffer Contents;
  AreaBuffer Background;
  WindowHook BeforeShowHook = NoWindowHook;
  WindowHook AfterEraseHook = NoWindowHook;
  // The window that was on top before this one was shown.
  TextWindow* Below = nullptr;

 private:
  bool Has(uint32_t bit) const { return (Options & bit) != 0; }
  uint8_t Attr() const { return ColorOrMono(ColorAttr, MonoAttr); }
  bool MouseOptions() const;
  // The window's cursor, absolute.
  ColRow AbsCursor() const;
  void SaveTopState();
  void Reactivate();
  // The mouse window, position and pointer of a window on top.
  void ApplyMouse();
  // Hands the screen state to the window on top now, or puts back what
  // this window found when none is.
  void HandBack();
  // The bounding box that Overlaps compares.
  ByteRect Bounds() const;
  // Moves and re-sizes (the text area's distance to the frame never
  // changes).
  bool CheckRect(int xl, int yl, int xh, int yh, ByteRect* frame) const;
  // Returns the code it recorded, 0 when the whole rectangle was applied.
  int32_t ApplyRect(int xl, int yl, int xh, int yh, const ByteRect& frame);
  void MoveHidden(int xl, int yl, int xh, int yh);
  void MoveShown(int xl, int yl, int xh, int yh);
  bool ZoomTarget(int* xl, int* yl, int* xh, int* yh);
  void EndZoom();
  // Fills a rectangle of the text area with FillChar, guard held.
  void FillArea(int xl, int yl, int xh, int yh);
  // ScrollHoriz and ScrollVert.
  void Scroll(int n, bool vertical);

  // Set by ApplyRect when it applied a whole rectangle; Zoom and Unzoom
  // clear it before their SetRect.
  bool rect_applied_ = false;
};

// Text at a row and column of the top window's text area (cut at its
// edges), or at that absolute screen position when no window is shown; then
// the cursor is hidden.
void WriteInTop(const ShortStr& text, int row, int col, uint8_t attr);
