// Moving, re-sizing, zooming and scrolling a TextWindow. A window on the
// screen is moved out of sight: the screen is copied into an OffScreen, the
// window is erased, moved and drawn again there, and the result is copied
// back in one go.
#include <algorithm>
#include <cstdlib>

#include "frames/mouse.h"
#include "screen/window/offscreen.h"
#include "screen/window/window.h"

void TextWindow::SetRect(int xl, int yl, int xh, int yh) {
  if (IsDisplayed()) {
    MoveShown(xl, yl, xh, yh);
  } else {
    MoveHidden(xl, yl, xh, yh);
  }
}

void TextWindow::MoveBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  SetRect(XL + dx, YL + dy, XH + dx, YH + dy);
}

void TextWindow::ResizeBy(int dw, int dh) {
  if (IsZoomed()) EndZoom();
  if (!Has(WinResizable)) {
    SetError(ErrNotResizable);
    return;
  }
  if (dw != 0 || dh != 0) SetRect(XL, YL, XH + dw, YH + dh);
}

void TextWindow::Zoom() {
  if (IsZoomed()) {
    SetError(ErrAlreadyZoomed);
    return;
  }
  if (!Has(WinResizable)) {
    SetError(ErrNotResizable);
    return;
  }
  int xl, yl, xh, yh;
  if (!ZoomTarget(&xl, &yl, &xh, &yh)) return;
  ZoomRect = {XL, XH, YL, YH};
  ClearErrors();
  // Zoomed only when the target was really applied: a rectangle the check
  // refuses records no code.
  rect_applied_ = false;
  SetRect(xl, yl, xh, yh);
  if (rect_applied_ && GetError() == 0) {
    Options |= WinZoomed;
  } else {
    ZoomRect = {};
  }
}

void TextWindow::Unzoom() {
  if (!IsZoomed()) return;
  ClearErrors();
  rect_applied_ = false;
  SetRect(ZoomRect.XL, ZoomRect.YL, ZoomRect.XH, ZoomRect.YH);
  if (rect_applied_ && GetError() == 0) EndZoom();
}

void TextWindow::EndZoom() {
  Options &= ~WinZoomed;
  ZoomRect = {};
}

bool TextWindow::ZoomTarget(int* xl, int* yl, int* xh, int* yh) {
  const WindowFrame& f = ActiveFrame;
  int fxl = MinX, fyl = MinY, fxh = MaxX, fyh = MaxY;
  if (fxh < fxl + f.MinWidth - 1 || fyh < fyl + f.MinHeight - 1) {
    ActiveFrame.SetError(ErrZoomTooSmall);
    return false;
  }
  fxh = std::min(fxh, fxl + f.MaxWidth - 1);
  fyh = std::min(fyh, fyl + f.MaxHeight - 1);
  *xl = fxl + (XL - f.XL);
  *yl = fyl + (YL - f.YL);
  *xh = fxh + (XH - f.XH);
  *yh = fyh + (YH - f.YH);
  if (*xh - *xl + 1 < MinWidth || *yh - *yl + 1 < MinHeight) {
    SetError(ErrZoomTooSmall);
    return false;
  }
  *xh = std::min(*xh, *xl + MaxWidth - 1);
  *yh = std::min(*yh, *yl + MaxHeight - 1);
  return true;
}

bool TextWindow::CheckRect(int xl, int yl, int xh, int yh,
                           ByteRect* frame) const {
  if (xh < xl + MinWidth - 1 || yh < yl + MinHeight - 1 ||
      xh > xl + MaxWidth - 1 || yh > yl + MaxHeight - 1)
    return false;
  const WindowFrame& f = ActiveFrame;
  const int fxl = xl + (f.XL - XL), fyl = yl + (f.YL - YL);
  const int fxh = xh + (f.XH - XH), fyh = yh + (f.YH - YH);
  if (fxl < MinX || fyl < MinY || fxh > MaxX || fyh > MaxY) return false;
  if (fxh < fxl + f.MinWidth - 1 || fyh < fyl + f.MinHeight - 1 ||
      fxh > fxl + f.MaxWidth - 1 || fyh > fyl + f.MaxHeight - 1)
    return false;
  // Whatever the bounds say, the frame stays on the screen: cell output
  // goes on at the start of the next row, so a frame reaching past the
  // right edge would be drawn onto cells its background does not keep.
  if (fxl < 1 || fyl < 1 || fxh > ScreenCols || fyh > ScreenRows) return false;
  *frame = {static_cast<uint8_t>(fxl), static_cast<uint8_t>(fyl),
            static_cast<uint8_t>(fxh), static_cast<uint8_t>(fyh)};
  return true;
}

// Each step is judged by its own code: a code an earlier call left behind
// neither stops the move half done nor is taken for the step's.
int32_t TextWindow::ApplyRect(int xl, int yl, int xh, int yh,
                              const ByteRect& frame) {
  if (!Has(WinNoBackground) && !Has(WinBackgroundOnShow)) {
    Background.Resize(frame.XL, frame.YL, frame.XH, frame.YH);
    if (const int32_t code = Background.TakeError()) {
      SetError(code);
      return code;
    }
  }
  const uint16_t earlier = ErrorCode;
  ErrorCode = 0;
  ReLayFrames(frame.XL, frame.YL, frame.XH, frame.YH);
  if (const int32_t code = ErrorCode) return code;
  ErrorCode = earlier;
  const ByteRect inner = ActiveFrame.InnerRect();
  if (!Has(WinKeepContents)) {
    Contents.InitOn(inner.XL, inner.YL, inner.XH, inner.YH, nullptr);
  } else {
    Contents.ResizeKeep(inner.XL, inner.YL, inner.XH, inner.YH, FillChar,
                        Attr());
    if (const int32_t code = Contents.TakeError()) {
      SetError(code);
      return code;
    }
  }
  const int old_xl = XL, old_yl = YL, old_xh = XH, old_yh = YH;
  XL = xl;
  YL = yl;
  XH = xh;
  YH = yh;
  RelocateCursor(old_xl, old_yl, old_xh, old_yh);
  rect_applied_ = true;
  return 0;
}

void TextWindow::ReLayFrames(int xl, int yl, int xh, int yh) {
  for (WindowFrame* f : {&ActiveFrame, &InactiveFrame}) {
    f->ReLay(xl, yl, xh, yh);
    if (const int32_t code = f->TakeError()) {
      SetError(code);
      return;
    }
  }
}

void TextWindow::RelocateCursor(int old_xl, int old_yl, int old_xh,
                                int old_yh) {
  const ColRow at = AbsCursor();
  if (at.Col < old_xl || at.Col > old_xh || at.Row < old_yl || at.Row > old_yh)
    return;
  const int col = std::min(at.Col - old_xl + 1, XH - XL + 1);
  const int row = std::min(at.Row - old_yl + 1, YH - YL + 1);
  GotoXY(col, row);
}

void TextWindow::MoveHidden(int xl, int yl, int xh, int yh) {
  ByteRect frame;
  if (CheckRect(xl, yl, xh, yh, &frame)) ApplyRect(xl, yl, xh, yh, frame);
}

void TextWindow::MoveShown(int xl, int yl, int xh, int yh) {
  if (!IsCurrent()) {
    SetError(ErrNotCurrent);
    return;
  }
  ByteRect frame;
  if (!CheckRect(xl, yl, xh, yh, &frame)) return;
  std::unique_ptr<OffScreen> off =
      NewObject<OffScreen>(TargetScreen.Rows, TargetScreen.Cols);
  if (!off) {
    SetError(ErrNoMemory);
    return;
  }
  off->CopyFromScreen(1, 1);
  off->Activate();
  Erase();
  const int32_t code = ApplyRect(xl, yl, xh, yh, frame);
  // A buffer that kept its old size still lets the window be shown.
  if (code == 0 || code >= 10000) Draw();
  SetCursorShape(CursorIndex);
  off->Deactivate();
  off->CopyToScreen(1, 1);
}

// --- scrolling ------------------------------------------------------------------

void TextWindow::ScrollHoriz(int n) { Scroll(n, false); }

void TextWindow::ScrollVert(int n) { Scroll(n, true); }

void TextWindow::Scroll(int n, bool vertical) {
  if (!IsDisplayed()) {
    SetError(ErrNotDisplayed);
    return;
  }
  if (n == 0) return;
  // The cells as the target screen shows them.
  const int xh = std::min<int>(XH, TargetScreen.Cols);
  const int yh = std::min<int>(YH, TargetScreen.Rows);
  const int width = xh - XL + 1;
  const int height = yh - YL + 1;
  if (width <= 0 || height <= 0) return;
  const int m = std::abs(n);
  PointerGuard guard;
  ScreenBatch batch;
  if (m >= (vertical ? height : width)) {
    FillArea(XL, YL, xh, yh);
    return;
  }
  auto at = [](int col, int row) {
    return TargetScreen.Cells + (row - 1) * TargetScreen.Cols + (col - 1);
  };
  if (vertical) {
    if (n > 0) {
      for (int row = YL; row <= yh - m; ++row)
        MoveCells(at(XL, row + m), at(XL, row), width);
      FillArea(XL, yh - m + 1, xh, yh);
    } else {
      for (int row = yh; row >= YL + m; --row)
        MoveCells(at(XL, row - m), at(XL, row), width);
      FillArea(XL, YL, xh, YL + m - 1);
    }
  } else {
    for (int row = YL; row <= yh; ++row) {
      if (n > 0) {
        MoveCells(at(XL + m, row), at(XL, row), width - m);
      } else {
        MoveCells(at(XL, row), at(XL + m, row), width - m);
      }
    }
    if (n > 0) {
      FillArea(xh - m + 1, YL, xh, yh);
    } else {
      FillArea(XL, YL, XL + m - 1, yh);
    }
  }
}
