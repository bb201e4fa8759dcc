/*
 * Lays out and draws a box around a rectangle, with texts and lines set on its sides. Init stores
 * the rectangle and the character set, AddHeader makes an item, places it and hands it to the
 * Headers list, and Draw paints the frame characters first and the items over them. Items hold
 * offsets from an anchor, not screen positions, so ReLay recomputes titles through Place and spans
 * through ReLaySpan when the rectangle changes. AddHeader and ReLay record a lack of memory in
 * ErrorCode, for TakeError to hand over.
 */
#include "frames/frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "frames/mouse.h"
#include "screen/screen.h"

WindowColors DefaultWindowColors() {
  WindowColors colors;
  colors.Pairs[2] = {0x0F, 0x0F};
  colors.Pairs[3] = {0x0F, 0x0F};
  return colors;
}

// --- HeaderItem ----------------------------------------------------------------

namespace {

bool IsSide(FramePos pos) {
  return pos == FramePos::Top || pos == FramePos::Bottom ||
         pos == FramePos::Left || pos == FramePos::Right;
}

bool IsVertical(FramePos pos) {
  return pos == FramePos::Left || pos == FramePos::Right;
}

int KindNumber(HeaderKind kind) { return static_cast<int>(kind); }

}  // namespace

bool HeaderItem::Init(const ShortStr& text, uint8_t color, uint8_t mono,
                      int dx, int dy, HeaderKind kind, FramePos anchor) {
  Text = nullptr;
  ListItem::Init();
  TextCap = static_cast<uint8_t>(text.Length());
  if (!AllocChecked(TextCap + 1u, &Text)) {
    Done(false);
    InitError = ErrNoMemory;
    return false;
  }
  Text[0] = TextCap;
  std::memcpy(Text + 1, text.Data(), TextCap);
  ColorAttr = color;
  MonoAttr = mono;
  DX = static_cast<int16_t>(dx);
  DY = static_cast<int16_t>(dy);
  Kind = kind;
  Anchor = anchor;
  return true;
}

void HeaderItem::Done(bool dispose) {
  FreeChecked(TextCap + 1u, &Text);
  ListItem::Done(dispose);
}

bool HeaderItem::SetText(const ShortStr& text, int dx, int dy) {
  const uint8_t len = static_cast<uint8_t>(text.Length());
  // A text that fits reuses the block and leaves TextCap alone, because FreeChecked is given the
  // size the block was obtained with, not the current length in Text[0].
  if (len > TextCap || Text == nullptr) {
    FreeChecked(TextCap + 1u, &Text);
    TextCap = len;
    if (!AllocChecked(TextCap + 1u, &Text)) return false;
  }
  Text[0] = len;
  std::memcpy(Text + 1, text.Data(), len);
  DX = static_cast<int16_t>(dx);
  DY = static_cast<int16_t>(dy);
  return true;
}

ShortStr HeaderItem::GetText() const {
  if (Text == nullptr) return ShortStr();
  return ShortStr(std::string_view(reinterpret_cast<const char*>(Text + 1), Text[0]));
}

// Only the two right corners measure from xh. Side anchors, Right included, measure from the left
// edge, so ReLaySpan has to carry the frame's width inside DX.
int HeaderItem::AnchorCol(int xl, int xh) const {
  return Anchor == FramePos::TopRight || Anchor == FramePos::BottomRight ? xh
                                                                         : xl;
}

int HeaderItem::AnchorRow(int yl, int yh) const {
  return Anchor == FramePos::BottomLeft || Anchor == FramePos::BottomRight
             ? yh
             : yl;
}

void HeaderItem::Draw(int xl, int yl, int xh, int yh, bool framed) {
  const int col = AnchorCol(xl, xh) + DX;
  const int row = AnchorRow(yl, yh) + DY;
  if (col < 1 || row < 1 || Text == nullptr) return;
  const uint8_t attr = ColorOrMono(ColorAttr, MonoAttr);
  PointerGuard guard;
  ShortStr text = GetText();
  if (Kind == HeaderKind::Span) {
    if (!IsSide(Anchor)) return;
    if (IsVertical(Anchor)) {
      PutTextDown(text, row, col, attr);
    } else {
      PutText(text, row, col, attr);
    }
    return;
  }
  int n;
  if (Kind != HeaderKind::Fixed && yl <= row && row <= yh && xl <= col &&
      col < xh) {
    // A title that starts inside a framed box stops before the right corner: with xh 30 and col 25
    // it gets 5 cells, 25 to 29. Without a frame it gets 6, up to xh itself.
    n = xh - col + (framed ? 0 : 1);
  } else {
    n = ScreenCols + 1 - col;
  }
  if (n <= 0) return;
  text.Cut(n);
  PutText(text, row, col, attr);
}

ByteRect HeaderItem::GetRect(int xl, int yl, int xh, int yh) const {
  const int x1 = AnchorCol(xl, xh) + DX;
  const int y1 = AnchorRow(yl, yh) + DY;
  const int last = Length() - 1;
  const bool down = Kind == HeaderKind::Span && IsVertical(Anchor);
  return {static_cast<uint8_t>(x1), static_cast<uint8_t>(y1),
          static_cast<uint8_t>(down ? x1 : x1 + last),
          static_cast<uint8_t>(down ? y1 + last : y1)};
}

void HeaderItem::Place(int xl, int yl, int xh, int yh, bool framed) {
  if (Kind == HeaderKind::Fixed || Kind == HeaderKind::Span) return;
  const int f = framed ? 1 : 0;
  const int width = xh - xl + 1;
  const int len = Length();
  const int kind = KindNumber(Kind);
  // This relies on the order of HeaderKind: the bottom titles follow the top ones in the same
  // sequence, so kind 7 gives (7 - 2) % 3 = 2, right-aligned.
  const bool bottom = kind >= KindNumber(HeaderKind::BottomLeftTitle);
  // Titles come in threes: left-aligned, centred, right-aligned.
  const int align = (kind - KindNumber(HeaderKind::TopLeftTitle)) % 3;
  // Both offsets are counted from the top-left corner, so they fit only an anchor that resolves to
  // it, as the TopLeft passed by AddHeader does.
  DY = static_cast<int16_t>(bottom ? yh - yl : 0);
  int dx;
  if (align == 0) {
    dx = f;
  } else if (align == 1) {
    // Width 40, framed, 10 characters: (40 - 2 - 10) / 2 + 1 = 15, which leaves 15 cells on each
    // side. A text too long for the frame starts at f, and Draw cuts it.
    dx = std::max((width - 2 * f - len) / 2 + 1, f);
  } else {
    // Leaves the last cell free: width 40 and 10 characters give 29, so the text covers offsets 29
    // to 38.
    dx = std::max(width - len - 1, f);
  }
  DX = static_cast<int16_t>(dx);
}

// --- WindowFrame ---------------------------------------------------------------

void WindowFrame::Done(bool dispose) {
  Headers.Done(false);
  BaseObject::Done(dispose);
}

void WindowFrame::SetAttrs(uint8_t color, uint8_t mono) {
  FrameColor = color;
  FrameMono = MonoFor(color, mono);
}

void WindowFrame::SetError(int32_t code) { ErrorCode = code; }

int32_t WindowFrame::TakeError() {
  int32_t code = ErrorCode;
  ErrorCode = 0;
  return code;
}

int32_t WindowFrame::GetError() const { return ErrorCode; }

void WindowFrame::Draw() {
  ScreenBatch batch;
  DrawParts();
}

void WindowFrame::DrawParts() {
  DrawChars();
  DrawHeaders();
}

void WindowFrame::InitEmpty() {
  Headers.Init();
  ErrorCode = 0;
}

void WindowFrame::Init(int xl, int yl, int xh, int yh, const FrameChars& chars,
                       const WindowColors& colors) {
  InitEmpty();
  XL = static_cast<uint8_t>(xl);
  YL = static_cast<uint8_t>(yl);
  XH = static_cast<uint8_t>(xh);
  YH = static_cast<uint8_t>(yh);
  FrameColor = colors.Pairs[2].Color;
  FrameMono = colors.Pairs[2].Mono;
  HeaderColor = colors.Pairs[3].Color;
  HeaderMono = colors.Pairs[3].Mono;
  Chars = chars;
  IsFramed = std::any_of(Chars.begin(), Chars.end(),
                         [](uint8_t c) { return c != 0xFF; });
  const int m = IsFramed ? 2 : 1;
  SetSizeLimits(m, m, ScreenCols, ScreenRows);
  SetPosLimits(1, 1, ScreenCols, ScreenRows);
}

// Each side counts on its own: with only the top drawn, rows 5 to 15 become 6 to 15 and the
// columns stay.
ByteRect WindowFrame::InnerRect() const {
  return {static_cast<uint8_t>(XL + (Drawn(FramePos::Left) ? 1 : 0)),
          static_cast<uint8_t>(YL + (Drawn(FramePos::Top) ? 1 : 0)),
          static_cast<uint8_t>(XH - (Drawn(FramePos::Right) ? 1 : 0)),
          static_cast<uint8_t>(YH - (Drawn(FramePos::Bottom) ? 1 : 0))};
}

void WindowFrame::AddHeader(const ShortStr& text, HeaderKind kind) {
  std::unique_ptr<HeaderItem> item = NewObject<HeaderItem>(
      text, HeaderColor, HeaderMono, 0, 0, kind, FramePos::TopLeft);
  if (item) item->Place(XL, YL, XH, YH, IsFramed);
  // For an item that could not be made, release() gives nullptr, which AppendHeader records as
  // ErrNoMemory; otherwise ownership moves to the list.
  AppendHeader(item.release());
}

void WindowFrame::AppendHeader(HeaderItem* item) {
  if (item == nullptr) {
    SetError(ErrNoMemory);
    return;
  }
  Headers.Append(item);
}

void WindowFrame::DrawChars() {
  PointerGuard guard;
  ScreenBatch batch;
  const uint8_t attr = ColorOrMono(FrameColor, FrameMono);
  const int width = XH - XL + 1;
  const int height = YH - YL + 1;
  auto ch = [&](FramePos pos) { return Chars[static_cast<int>(pos)]; };
  auto side_down = [&](FramePos pos, int col) {
    // With two rows or fewer no row is left between the corners, and a negative height - 2 would
    // become a huge string length.
    if (!Drawn(pos) || height <= 2) return;
    PutTextDown(ShortStr(std::string(height - 2, static_cast<char>(ch(pos)))),
                YL + 1, col, attr);
  };
  if (Drawn(FramePos::Top)) PutChars(width - 2, ch(FramePos::Top), YL, XL + 1, attr);
  if (Drawn(FramePos::Bottom))
    PutChars(width - 2, ch(FramePos::Bottom), YH, XL + 1, attr);
  side_down(FramePos::Left, XL);
  side_down(FramePos::Right, XH);
  const struct {
    FramePos pos;
    int col, row;
  } corners[] = {{FramePos::TopLeft, XL, YL},
                 {FramePos::TopRight, XH, YL},
                 {FramePos::BottomLeft, XL, YH},
                 {FramePos::BottomRight, XH, YH}};
  for (const auto& c : corners)
    if (Drawn(c.pos)) PutChars(1, ch(c.pos), c.row, c.col, attr);
}

void WindowFrame::DrawHeaders() {
  for (ListItem* item = Headers.First(); item != nullptr;
       item = Headers.Next(item))
    static_cast<HeaderItem*>(item)->Draw(XL, YL, XH, YH, IsFramed);
}

// Keeps a span's first and last characters and repeats its second one between them: "[--]" on a
// top side grown from 4 to 6 cells becomes "[----]". Empty items and those anchored to a corner
// are left as they are and count as done.
bool WindowFrame::ReLaySpan(HeaderItem& item, int old_xl, int old_yl,
                            int old_xh, int old_yh) {
  const ShortStr old = item.GetText();
  const int len = old.Length();
  if (len == 0 || !IsSide(item.Anchor)) return true;
  const uint8_t first = old[0];
  const uint8_t fill = len > 1 ? old[1] : old[0];
  const uint8_t last = old[len - 1];
  int dx = 0, dy = 0, p = 0, count = 0;
  switch (item.Anchor) {
    case FramePos::Top:
      p = item.DY;
      dy = p;
      count = XH - XL + 1;
      break;
    case FramePos::Bottom:
      // p is the distance from the bottom side: DY 9 in a frame over rows 5 to 15 gives -1, so
      // when the frame grows to row 20 the new DY is 15 - 1 = 14.
      p = item.DY - (old_yh - old_yl);
      dy = (YH - YL) + p;
      count = XH - XL + 1;
      break;
    case FramePos::Left:
      p = item.DX;
      dx = p;
      count = YH - YL + 1;
      break;
    default:  // Right
      p = item.DX - (old_xh - old_xl);
      dx = (XH - XL) + p;
      count = YH - YL + 1;
      break;
  }
  std::string text(static_cast<size_t>(std::max(count, 0)), static_cast<char>(fill));
  // One or two cells hold only the fill character.
  if (text.size() > 2) {
    text.front() = static_cast<char>(first);
    text.back() = static_cast<char>(last);
  }
  return item.SetText(ShortStr(text), dx, dy);
}

void WindowFrame::ReLay(int xl, int yl, int xh, int yh) {
  // The old edges are saved before the new ones are stored, because ReLaySpan needs both to tell
  // how far a span lay from its side.
  const int old_xl = XL, old_yl = YL, old_xh = XH, old_yh = YH;
  XL = static_cast<uint8_t>(xl);
  YL = static_cast<uint8_t>(yl);
  XH = static_cast<uint8_t>(xh);
  YH = static_cast<uint8_t>(yh);
  for (ListItem* it = Headers.First(); it != nullptr; it = Headers.Next(it)) {
    auto& item = *static_cast<HeaderItem*>(it);
    if (item.Kind == HeaderKind::Fixed) continue;
    if (item.Kind != HeaderKind::Span) {
      item.Place(XL, YL, XH, YH, IsFramed);
    } else if (!ReLaySpan(item, old_xl, old_yl, old_xh, old_yh)) {
      // The new rectangle stays stored, but the items after this one keep their old offsets.
      SetError(ErrNoMemory);
      return;
    }
  }
}
