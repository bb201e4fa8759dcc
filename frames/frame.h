// Window frames and their header items. A frame draws up to eight
// characters around a window's text area (corners and sides) and owns a list
// of header items: titles placed on its top or bottom side, fixed texts and
// span lines rebuilt to a side's length when the frame changes size.
#pragma once

#include <array>
#include <cstdint>

#include "frames/limits.h"
#include "frames/objects/list.h"
#include "frames/objects/objects.h"
#include "frames/objects/rect.h"
#include "frames/objects/shortstr.h"

// Positions on a frame; they index FrameChars and name an item's anchor.
enum class FramePos : uint8_t {
  TopLeft = 0,
  BottomLeft = 1,
  TopRight = 2,
  BottomRight = 3,
  Top = 4,
  Bottom = 5,
  Left = 6,
  Right = 7,
};

// One character per FramePos; 0xFF draws nothing there.
using FrameChars = std::array<uint8_t, 8>;
// ┌ └ ┐ ┘ ─ ─ │ │
constexpr FrameChars SingleLine = {0xDA, 0xC0, 0xBF, 0xD9,
                                   0xC4, 0xC4, 0xB3, 0xB3};
constexpr FrameChars NoFrame = {0xFF, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF};

// The colour set handed to a window: pairs of (colour, monochrome)
// attributes. Pair 0 is the text area, pair 2 the frame, pair 3 the header
// items; the rest is carried along unread.
struct ColorPair {
  uint8_t Color = 0x07;
  uint8_t Mono = 0x07;
};
constexpr int kWindowColorPairs = 31;
struct WindowColors {
  std::array<ColorPair, kWindowColorPairs> Pairs{};
};
// The built-in record dialogs start from: (07,07), (07,07), (0F,0F),
// (0F,0F), then (07,07).
WindowColors DefaultWindowColors();

enum class HeaderKind : uint8_t {
  Fixed = 0,              // at its offsets from its anchor, never re-placed
  Span = 1,               // a line along the side its anchor names
  TopLeftTitle = 2,
  TopCenterTitle = 3,
  TopRightTitle = 4,
  BottomLeftTitle = 5,
  BottomCenterTitle = 6,
  BottomRightTitle = 7,
};

// A text on a frame. A heap object, owned by its frame's header list.
class HeaderItem : public ListItem {
 public:
  ~HeaderItem() override { HeaderItem::Done(false); }

  // Releases the text block.
  void Done(bool dispose) override;
  // Replaces the text and the offsets; a longer text needs a new block, and
  // without one the item is left without text and false is returned.
  virtual bool SetText(const ShortStr& text, int dx, int dy);
  // Draws the item for a frame with that rectangle.
  virtual void Draw(int xl, int yl, int xh, int yh, bool framed);
  // The cells the item covers.
  virtual ByteRect GetRect(int xl, int yl, int xh, int yh) const;
  // Re-places a title for the frame's rectangle; fixed items and spans
  // stay.
  virtual void Place(int xl, int yl, int xh, int yh, bool framed);

  bool Init(const ShortStr& text, uint8_t color, uint8_t mono, int dx, int dy,
            HeaderKind kind, FramePos anchor);

  // The text, empty when the item has no text block.
  ShortStr GetText() const;
  int Length() const { return Text ? Text[0] : 0; }

  // Owned block of TextCap + 1 bytes: the length, then the characters.
  uint8_t* Text = nullptr;
  uint8_t TextCap = 0;
  uint8_t ColorAttr = 0;
  uint8_t MonoAttr = 0;
  int16_t DX = 0;
  int16_t DY = 0;
  HeaderKind Kind = HeaderKind::Fixed;
  FramePos Anchor = FramePos::TopLeft;

 private:
  // The column and row of the anchor point on a frame with that rectangle.
  int AnchorCol(int xl, int xh) const;
  int AnchorRow(int yl, int yh) const;
};

class WindowFrame : public BaseObject, public RectLimits {
 public:
  ~WindowFrame() override { WindowFrame::Done(false); }

  // Destroys the header items.
  void Done(bool dispose) override;
  // 0xFF as mono derives the monochrome attribute from the colour one.
  virtual void SetAttrs(uint8_t color, uint8_t mono);
  virtual void SetError(int32_t code);
  virtual int32_t TakeError();
  virtual int32_t GetError() const;
  // DrawParts through the table of virtual operations.
  virtual void Draw();
  // DrawChars, then DrawHeaders.
  virtual void DrawParts();

  // Empty header list and no error: Done is safe from here on.
  void InitEmpty();
  // Does not validate the rectangle; cannot fail.
  void Init(int xl, int yl, int xh, int yh, const FrameChars& chars,
            const WindowColors& colors);
  // The rectangle inside the drawn sides.
  ByteRect InnerRect() const;
  // Adds a header item in HeaderColor and HeaderMono, placed for the
  // frame's rectangle; does not draw.
  void AddHeader(const ShortStr& text, HeaderKind kind);
  // Appends an item; nullptr records ErrNoMemory.
  void AppendHeader(HeaderItem* item);
  void DrawChars();
  void DrawHeaders();
  // Stores a new rectangle and re-places the header items; does not draw.
  void ReLay(int xl, int yl, int xh, int yh);

  int32_t XL = 0;
  int32_t YL = 0;
  int32_t XH = 0;
  int32_t YH = 0;
  uint8_t FrameColor = 0;
  uint8_t FrameMono = 0;
  uint8_t HeaderColor = 0;
  uint8_t HeaderMono = 0;
  bool IsFramed = false;
  FrameChars Chars = NoFrame;
  int32_t ErrorCode = 0;
  LinkedList Headers;

 private:
  bool Drawn(FramePos pos) const {
    return Chars[static_cast<int>(pos)] != 0xFF;
  }
  // Rebuilds a span item for the new rectangle; false without memory.
  bool ReLaySpan(HeaderItem& item, int old_xl, int old_yl, int old_xh,
                 int old_yh);
};
