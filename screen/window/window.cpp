/*
 * Keeps text windows as a stack that starts at TopWindow and is linked through Below. Draw saves
 * the cursor, output region and attribute it finds, stores the state of the window it covers and
 * puts the new one on top; Erase restores the cells underneath, unlinks the window and lets
 * HandBack pass control on. The top window's cursor lives in the console, that of a covered one in
 * CursorX and CursorY. When the target is an off-screen block the stack works the same way, but
 * the real cursor stays hidden.
 */
#include "screen/window/window.h"

#include <algorithm>

#include "frames/mouse.h"

WindowState WindowLayer;
// A second name for the field in WindowLayer: a change through either one moves the head of the
// stack.
TextWindow*& TopWindow = WindowLayer.TopWindow;

void NoWindowHook(TextWindow&) {}

namespace {

// Init admits only frames inside the screen, at most 255 columns by 234 rows, so the corners it
// accepts fit in bytes.
ByteRect FrameRect(const WindowFrame& f) {
  return {static_cast<uint8_t>(f.XL), static_cast<uint8_t>(f.YL),
          static_cast<uint8_t>(f.XH), static_cast<uint8_t>(f.YH)};
}

void ShowOrHidePointer(bool shown) {
  if (shown) {
    ShowPointer();
  } else {
    HidePointer();
  }
}

}  // namespace

// --- construction and destruction -------------------------------------------------

bool TextWindow::Init(int xl, int yl, int xh, int yh,
                      const WindowColors& colors, uint32_t options) {
  // The parts empty first, so that Done is safe from here on.
  Background.InitOn(1, 1, 1, 1, nullptr);
  Contents.InitOn(1, 1, 1, 1, nullptr);
  ActiveFrame.InitEmpty();
  InactiveFrame.InitEmpty();
  Below = nullptr;
  PrevCursor.Shape = ShapeCodeFor(NormalCursorShape);

  // Without WinDisplayed, the Done calls on the failure paths below skip Erase and leave the stack
  // alone.
  Options = 0;
  BaseObject::Init();
  if (xl > xh || yl > yh) {
    InitError = ErrBadCoords;
    return false;
  }
  XL = xl;
  YL = yl;
  XH = xh;
  YH = yh;
  MinWidth = MinHeight = 1;
  MaxWidth = MaxHeight = 65535;
  MinX = MinY = 1;
  MaxX = MaxY = 65535;
  ZoomRect = {};
  if (xl < 1 || yl < 1 || xh > ScreenCols || yh > ScreenRows) {
    Done(false);
    InitError = ErrBadCoords;
    return false;
  }

  MaxWidth = MaxX = ScreenCols;
  MaxHeight = MaxY = ScreenRows;
  ColorAttr = colors.Pairs[0].Color;
  MonoAttr = colors.Pairs[0].Mono;
  Options = options;
  FillChar = ' ';
  ErrorCode = 0;

  // The frame lies one cell outside the text area: a framed window 10,5 to 30,12 has its frame at
  // 9,4 to 31,13. A framed window that starts in column 1 therefore fails with ErrBadCoords,
  // though its text area would fit.
  const int f = Has(WinFramed) ? 1 : 0;
  const int fxl = xl - f, fyl = yl - f, fxh = xh + f, fyh = yh + f;
  const FrameChars& chars = Has(WinFramed) ? SingleLine : NoFrame;

  int32_t code = 0;
  if (fxl < 1 || fyl < 1 || fxh > ScreenCols || fyh > ScreenRows) {
    code = ErrBadCoords;
  } else if (!Has(WinNoBackground) && !Has(WinBackgroundOnShow) &&
             !Background.Init(fxl, fyl, fxh, fyh)) {
    code = InitError;
  } else {
    ActiveFrame.Init(fxl, fyl, fxh, fyh, chars, colors);
    InactiveFrame.Init(fxl, fyl, fxh, fyh, chars, colors);
    const ByteRect inner = ActiveFrame.InnerRect();
    // Without WinKeepContents the area only records its rectangle, which Draw still needs for
    // WinClearOnShow; no buffer is handed to it.
    if (!Has(WinKeepContents)) {
      Contents.InitOn(inner.XL, inner.YL, inner.XH, inner.YH, nullptr);
    } else if (!Contents.Init(inner.XL, inner.YL, inner.XH, inner.YH)) {
      Background.Done(false);
      code = ErrNoMemory;
    }
  }
  if (code != 0) {
    Done(false);
    // Only the last four decimal digits of the code are passed on: 10008 would arrive as 8.
    InitError = code % 10000;
    return false;
  }

  CursorIndex = NormalCursorShape;
  // The stored cursor is in screen coordinates, not window ones, and starts at the top-left text
  // cell.
  CursorX = static_cast<uint8_t>(XL);
  CursorY = static_cast<uint8_t>(YL);
  if (MouseInstalled) {
    MouseCol = 1;
    MouseRow = 1;
    PointerVisible = PointerShown;
  }
  // Hooks that do nothing spare Draw and Erase a null test before each call.
  BeforeShowHook = NoWindowHook;
  AfterEraseHook = NoWindowHook;
  return true;
}

void TextWindow::Done(bool dispose) {
  // Must come first: Erase still needs Background for the cells underneath and Contents for the
  // copy.
  if (IsDisplayed()) Erase();
  InactiveFrame.Done(false);
  ActiveFrame.Done(false);
  Contents.Done(false);
  Background.Done(false);
  BaseObject::Done(dispose);
}

// --- the stack ------------------------------------------------------------------------

bool TextWindow::MouseOptions() const {
  return Has(WinMouseInFrame) || Has(WinMouseFullScreen);
}

ColRow TextWindow::AbsCursor() const {
  // While the window is on top, CursorX and CursorY may be out of date; SaveTopState refreshes
  // them when it loses that place.
  if (IsCurrent()) return {WhereXAbs(), WhereYAbs()};
  return {CursorX, CursorY};
}

void TextWindow::SaveTopState() {
  CursorX = static_cast<uint8_t>(WhereXAbs());
  CursorY = static_cast<uint8_t>(WhereYAbs());
  // With an off-screen target Draw leaves the console's cursor hidden, so reading the shape then
  // would record "hidden" as the window's own. A shape that matches no index leaves CursorIndex as
  // it was.
  if (TargetIsVisible()) {
    const uint8_t shape = CurrentCursorShape();
    if (shape != UnknownCursorShape) CursorIndex = shape;
  }
  if (MouseInstalled && Has(WinMouseInFrame)) {
    const MouseState m = MouseStatus();
    MouseCol = static_cast<uint8_t>(m.Col);
    MouseRow = static_cast<uint8_t>(m.Row);
    PointerVisible = PointerShown;
  }
}

void TextWindow::ApplyMouse() {
  if (!MouseInstalled) return;
  // WinMouseFullScreen wins when both mouse options are set, and then neither the pointer's
  // position nor its visibility is restored.
  if (Has(WinMouseFullScreen)) {
    FullMouseWindow();
  } else if (Has(WinMouseInFrame)) {
    const ByteRect r = FrameRect(ActiveFrame);
    SetMouseWindow(r.XL, r.YL, r.XH, r.YH);
    MoveMouse(MouseCol, MouseRow);
    ShowOrHidePointer(PointerVisible);
  }
}

void TextWindow::Reactivate() {
  SetOutputRegion(XL, YL, XH, YH);
  TextAttr = Attr();
  // Has to follow SetOutputRegion, which moves the cursor to the region's top-left cell.
  GotoXYAbs(CursorX, CursorY);
  ApplyMouse();
  if (TargetIsVisible()) ::SetCursorShape(CursorIndex);
}

void TextWindow::HandBack() {
  // A window left on the stack takes over with its own stored state. With the stack empty, the
  // values this window saved in Draw come back instead.
  if (TopWindow != nullptr) {
    if (TopWindow->Has(WinTwoFrames)) TopWindow->ActiveFrame.Draw();
    TopWindow->Reactivate();
    return;
  }
  OutputRegion = PrevRegion;
  TextAttr = PrevTextAttr;
  SetCursorState(TargetIsVisible() ? PrevCursor.Shape : platform::kCursorHidden,
                 PrevCursor.Position);
}

void TextWindow::Draw() {
  const bool displayed = IsDisplayed();
  const bool was_top = TopWindow == this;
  // Bringing a covered window to the front would break the stack.
  if (displayed && !was_top) {
    SetError(ErrNotCurrent);
    return;
  }

  if (!displayed) {
    // Runs before the window changes a cell, while VisibleScreen still holds the console's lines.
    if (TargetIsVisible() && TopWindow == nullptr) KeepLinesUnderWindows(true);
    if (TargetIsVisible()) {
      PrevCursor = GetCursorState();
    } else {
      // The console's shape says nothing useful while drawing goes off-screen, so the shape comes
      // from the window underneath. With no such window, PrevCursor.Shape keeps its earlier value.
      PrevCursor.Position = GetCursorState().Position;
      if (TopWindow != nullptr)
        PrevCursor.Shape = ShapeCodeFor(TopWindow->CursorIndex);
    }
    PrevRegion = OutputRegion;
    PrevTextAttr = TextAttr;
    if (MouseInstalled && MouseOptions()) {
      // Adding 1 turns Left and Top into the 1-based corners that SetMouseWindow is given
      // elsewhere: a Left of 0 is stored as column 1.
      PrevMouseWindow = {static_cast<uint8_t>(MouseWindow.Left + 1),
                         static_cast<uint8_t>(MouseWindow.Top + 1),
                         MouseWindow.XH, MouseWindow.YH};
      const MouseState m = MouseStatus();
      PrevMouseCol = static_cast<uint8_t>(m.Col);
      PrevMouseRow = static_cast<uint8_t>(m.Row);
      PrevPointerVisible = PointerShown;
    }
  }

  if (TopWindow != nullptr && !was_top) {
    TextWindow& top = *TopWindow;
    // The old top window must be saved here, before the cursor is hidden and moved and before new
    // cells cover its contents.
    top.SaveTopState();
    top.SaveContents();
    top.Deactivated();
    if (top.Has(WinTwoFrames)) top.InactiveFrame.Draw();
  }

  HiddenCursor();
  SetOutputRegion(XL, YL, XH, YH);
  TextAttr = Attr();
  GotoXYAbs(CursorX, CursorY);
  // For a window already on top this would link it to itself, and a walk down the stack would
  // never end.
  if (!was_top) Below = TopWindow;
  MakeTop();

  if (!displayed) {
    ScreenBatch batch;
    if (!Has(WinNoBackground)) {
      const ByteRect r = FrameRect(ActiveFrame);
      // This can fail only before a cell is drawn and before WinDisplayed is set. The way back is
      // then short: unlink the window and let the former top one take over again. The error is
      // left in ActiveFrame, where TakeError and GetError find it.
      if (Has(WinBackgroundOnShow) && !Background.Init(r.XL, r.YL, r.XH, r.YH)) {
        ActiveFrame.SetError(ErrNoMemory);
        TopWindow = Below;
        Below = nullptr;
        HandBack();
        return;
      }
      Background.SaveScreen();
    }
    Options |= WinDisplayed;
    if (TargetIsVisible()) BeforeShowHook(*this);
    // HoldsCopy is still false at the first showing unless something saved a copy earlier, so even
    // a WinKeepContents window may then be cleared through the branch below.
    if (Has(WinKeepContents) && Contents.HoldsCopy) {
      Contents.RestoreScreen();
    } else if (Has(WinClearOnShow)) {
      const ByteRect r = Contents.GetRect();
      FillArea(r.XL, r.YL, r.XH, r.YH);
    }
    ActiveFrame.Draw();
  }

  if (TargetIsVisible()) ::SetCursorShape(CursorIndex);
  AfterDraw();
  ApplyMouse();
}

void TextWindow::Erase() {
  if (!IsDisplayed()) return;
  // Noted now because TopWindow changes further down, while the last steps still depend on the
  // answer.
  const bool was_top = TopWindow == this;
  if (was_top) {
    SaveTopState();
    SaveContents();
    HiddenCursor();
  }
  if (TargetIsVisible()) AfterEraseHook(*this);
  if (!Has(WinNoBackground)) {
    Background.RestoreScreen();
    if (Has(WinBackgroundOnShow)) Background.Done(false);
  }
  if (was_top) {
    Deactivated();
    TopWindow = Below;
    if (TopWindow == nullptr && TargetIsVisible()) KeepLinesUnderWindows(false);
  } else {
    // Finds the window directly above and links past this one: with A over B over C, erasing B
    // makes C the Below of A.
    for (TextWindow* w = TopWindow; w != nullptr; w = w->Below) {
      if (w->Below == this) {
        w->Below = Below;
        break;
      }
    }
  }
  Below = nullptr;
  Options &= ~WinDisplayed;
  // The cursor, region and pointer belong to the window on top, so removing a covered one leaves
  // them as they are.
  if (!was_top) return;

  // Comes before HandBack, so that the mouse settings of the next top window, if it has any,
  // replace these.
  if (MouseInstalled && MouseOptions()) {
    SetMouseWindow(PrevMouseWindow.XL, PrevMouseWindow.YL, PrevMouseWindow.XH,
                   PrevMouseWindow.YH);
    MoveMouse(PrevMouseCol, PrevMouseRow);
    ShowOrHidePointer(PrevPointerVisible);
  }
  HandBack();
}

// --- text -------------------------------------------------------------------------------

void TextWindow::FillArea(int xl, int yl, int xh, int yh) {
  PointerGuard guard;
  FillRect(xl, yl, xh, yh, FillChar, Attr());
}

void TextWindow::Clear() {
  if (!IsCurrent()) {
    SetError(ErrNotCurrent);
    return;
  }
  FillArea(XL, YL, XH, YH);
  // This is the window's own GotoXY, so 1, 1 means the cell at XL, YL.
  GotoXY(1, 1);
}

void TextWindow::WriteAt(const ShortStr& text, int row, int col, uint8_t attr) {
  if (!IsDisplayed()) {
    SetError(ErrNotDisplayed);
    return;
  }
  // Positions are byte values: nothing lies left of column 0 or above row 0.
  if (row < 0 || col < 0) return;
  // Column 0 and row 0 reach the left and top frame lines. With XL 10 and XH 30, column 0 is
  // screen column 9 and leaves room for 22 characters; column 21 is screen column 30 and leaves
  // room for one. Cells right of XH or below YH are not written.
  const int c = col + XL - 1;
  const int r = row + YL - 1;
  const int room = XH - c + 1;
  if (room <= 0 || r > YH) return;
  PointerGuard guard;
  // The cut is made on a copy. Uncut, PutText would carry a long text on into the next screen row.
  ShortStr cut = text;
  cut.Cut(room);
  PutText(cut, r, c, attr);
}

void TextWindow::WriteCentered(const ShortStr& text, int row, uint8_t attr) {
  const int width = XH - XL + 1;
  const int len = text.Length();
  // An odd remainder goes to the right: 4 characters in a width of 21 start at column 9, with 8
  // cells before them and 9 after. A text too long to centre starts at column 1 and is cut by
  // WriteAt.
  WriteAt(text, row, len >= width ? 1 : 1 + (width - len) / 2, attr);
}

// With no window open, row and col count from the corner of the target instead of a window's
// corner.
void WriteInTop(const ShortStr& text, int row, int col, uint8_t attr) {
  if (TopWindow != nullptr) {
    TopWindow->WriteAt(text, row, col, attr);
  } else {
    PutText(text, row, col, attr);
  }
  HiddenCursor();
}

// --- errors ----------------------------------------------------------------------------

void TextWindow::SetError(int32_t code) { ErrorCode = static_cast<uint16_t>(code); }

int32_t TextWindow::TakeError() {
  // Stops at the first error found, the window's own before those of its parts; errors further
  // down the line wait for later calls.
  int32_t code = ErrorCode;
  ErrorCode = 0;
  if (code == 0) code = ActiveFrame.TakeError();
  if (code == 0) code = InactiveFrame.TakeError();
  if (code == 0) code = Background.TakeError();
  if (code == 0) code = Contents.TakeError();
  return code;
}

int32_t TextWindow::GetError() const {
  // Looks in the same order as TakeError but clears nothing.
  for (int32_t code : {static_cast<int32_t>(ErrorCode), ActiveFrame.GetError(),
                       InactiveFrame.GetError(), Background.Error, Contents.Error}) {
    if (code != 0) return code;
  }
  return 0;
}

void TextWindow::ClearErrors() {
  // Several parts may hold an error at once and each call takes one, hence the loop.
  while (TakeError() != 0) {
  }
}

// --- small operations --------------------------------------------------------------------

void TextWindow::DerivedOp() { AbstractCall(); }
void TextWindow::Reserved() {}
void TextWindow::AfterDraw() {}
// Runs while TopWindow still names this window, both when Draw covers it and when Erase removes it
// from the top.
void TextWindow::Deactivated() {}
void TextWindow::MakeTop() { TopWindow = this; }
void TextWindow::SetSliderRanges(int, int, int, int) {}
void TextWindow::SetSliderValues(int, int, int, int) {}

void TextWindow::SetAttr(uint8_t color, uint8_t mono) {
  ColorAttr = color;
  // A mono of 0xFF picks the match for the colour: 0x1F gives 0x0F.
  MonoAttr = MonoFor(color, mono);
}

void TextWindow::SetFillChar(uint8_t ch) { FillChar = ch; }

void TextWindow::GotoXY(int col, int row) {
  // With XL 10, column 3 is stored as 12. A covered window only remembers the position, and
  // Reactivate applies it later.
  CursorX = static_cast<uint8_t>(col + XL - 1);
  CursorY = static_cast<uint8_t>(row + YL - 1);
  if (IsCurrent()) GotoXYAbs(CursorX, CursorY);
}

ColRow TextWindow::WhereXY() const {
  const ColRow abs = AbsCursor();
  return {abs.Col - (XL - 1), abs.Row - (YL - 1)};
}

bool TextWindow::IsDisplayed() const { return Has(WinDisplayed); }
bool TextWindow::IsCurrent() const { return TopWindow == this; }
bool TextWindow::IsZoomed() const { return Has(WinZoomed); }
WindowFrame* TextWindow::GetActiveFrame() { return &ActiveFrame; }
WindowFrame* TextWindow::GetInactiveFrame() { return &InactiveFrame; }

WindowFrame* TextWindow::GetShownFrame() {
  // A window with WinTwoFrames that is not displayed also gets its inactive frame here, as only
  // the top one counts as current.
  return !IsCurrent() && Has(WinTwoFrames) ? &InactiveFrame : &ActiveFrame;
}

void TextWindow::SaveContents() {
  if (!IsDisplayed()) {
    SetError(ErrNotDisplayed);
    return;
  }
  if (!Has(WinKeepContents)) return;
  Contents.SaveScreen();
  // From now on Draw restores this copy instead of clearing the area.
  Contents.HoldsCopy = true;
}

void TextWindow::SetCursorShape(int index) {
  // Stored for a covered window too; Reactivate sets the shape when it returns to the top of the
  // visible screen.
  CursorIndex = static_cast<uint8_t>(index);
  if (IsCurrent()) ::SetCursorShape(index);
}

void TextWindow::SetPosLimits(int min_x, int min_y, int max_x, int max_y) {
  RectLimits::SetPosLimits(min_x, min_y, max_x, max_y);
  ActiveFrame.SetPosLimits(min_x, min_y, max_x, max_y);
  InactiveFrame.SetPosLimits(min_x, min_y, max_x, max_y);
}

void TextWindow::GrowLimits(int dw, int dh) {
  SetSizeLimits(MinWidth, MinHeight, MaxWidth + dw, MaxHeight + dh);
  SetPosLimits(MinX, MinY, MaxX + dw, MaxY + dh);
  // SetPosLimits has already passed the position limits to both frames. Their size limits grow
  // from each frame's own values, which may differ from the window's.
  for (WindowFrame* f : {&ActiveFrame, &InactiveFrame})
    f->SetSizeLimits(f->MinWidth, f->MinHeight, f->MaxWidth + dw,
                     f->MaxHeight + dh);
}

ByteRect TextWindow::Bounds() const {
  int xl = XL, yl = YL, xh = XH, yh = YH;
  auto cover = [&](int x1, int y1, int x2, int y2) {
    xl = std::min(xl, x1);
    yl = std::min(yl, y1);
    xh = std::max(xh, x2);
    yh = std::max(yh, y2);
  };
  // Both frames count, whichever is shown, and so do their headers, whose rectangles may widen the
  // result.
  for (const WindowFrame* f : {&ActiveFrame, &InactiveFrame}) {
    cover(f->XL, f->YL, f->XH, f->YH);
    for (const ListItem* it = f->Headers.First(); it != nullptr; it = it->Next) {
      const ByteRect r =
          static_cast<const HeaderItem*>(it)->GetRect(f->XL, f->YL, f->XH, f->YH);
      cover(r.XL, r.YL, r.XH, r.YH);
    }
  }
  return {static_cast<uint8_t>(xl), static_cast<uint8_t>(yl),
          static_cast<uint8_t>(xh), static_cast<uint8_t>(yh)};
}

bool TextWindow::Overlaps(const TextWindow& other) const {
  const ByteRect a = Bounds();
  const ByteRect b = other.Bounds();
  // The corners are inclusive: with rows in common, windows that share column 20 overlap, while
  // one ending at 20 and one starting at 21 do not.
  return a.XL <= b.XH && a.XH >= b.XL && a.YL <= b.YH && a.YH >= b.YL;
}
