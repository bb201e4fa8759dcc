/*
 * Checks how a window frame draws its border and headers and moves them when its rectangle
 * changes. A typical test gives the frame a rectangle and characters with Init, adds titles
 * through AddHeader or ready-made items through AppendHeader, then looks at the item offsets or at
 * the fake screen after Draw. Offsets count from the frame's top left cell, so DX 1 on a frame at
 * column 11 is column 12. ReLay recomputes titles and spans for a new rectangle without drawing.
 * Memory failures are read with TakeError, which also clears them.
 */
#include "frames/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/frames/objects/no_blocks.h"
#include "tests/screen/fake_screen.h"

namespace {

constexpr uint8_t kFrameAttr = 0x1E;
constexpr uint8_t kTitleAttr = 0x4F;

// Gives frame and titles different attributes, so that a cell's attr shows which pair it was drawn
// with. The first value of a pair is for colour, the second for monochrome.
WindowColors Colors() {
  WindowColors c = DefaultWindowColors();
  c.Pairs[2] = {kFrameAttr, 0x07};
  c.Pairs[3] = {kTitleAttr, 0x70};
  return c;
}

// Walks the list from its head, so index must be below Headers.Count. The cast holds because these
// tests add only HeaderItems to a frame.
HeaderItem& Item(WindowFrame& f, int index) {
  ListItem* it = f.Headers.First();
  for (int i = 0; i < index; ++i) it = it->Next;
  return *static_cast<HeaderItem*>(it);
}

std::string Str(const ShortStr& s) { return s.Str(); }

TEST(WindowFrame, WithoutCharactersNothingIsDrawn) {
  FakeScreen s;
  WindowFrame f;
  f.Init(10, 5, 30, 10, NoFrame, Colors());
  EXPECT_FALSE(f.IsFramed);
  EXPECT_EQ(f.InnerRect(), (ByteRect{10, 5, 30, 10}));
  EXPECT_EQ(f.MinWidth, 1);
  EXPECT_EQ(f.MinHeight, 1);
  EXPECT_EQ(f.MaxWidth, 80);
  EXPECT_EQ(f.MaxHeight, 25);
  const auto before = s.Cells();
  f.Draw();
  EXPECT_EQ(s.Cells(), before);
  EXPECT_EQ(s.Pushes(), 0u);
}

TEST(WindowFrame, SingleLineFrameCellsAndInnerRect) {
  FakeScreen s;
  WindowFrame f;
  f.Init(10, 5, 14, 8, SingleLine, Colors());  // 5 x 4
  EXPECT_TRUE(f.IsFramed);
  EXPECT_EQ(f.MinWidth, 2);
  // The border takes one cell on each side, so 10,5 to 14,8 leaves 11,6 to 13,7. Without
  // characters the inner rectangle is the whole one.
  EXPECT_EQ(f.InnerRect(), (ByteRect{11, 6, 13, 7}));
  const Cell inside = s.At(12, 6);
  f.Draw();
  EXPECT_EQ(s.Text(5, 10, 5), "\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(s.Text(6, 10, 1) + s.Text(6, 14, 1), "\xB3\xB3");
  EXPECT_EQ(s.Text(7, 10, 1) + s.Text(7, 14, 1), "\xB3\xB3");
  EXPECT_EQ(s.Text(8, 10, 5), "\xC0\xC4\xC4\xC4\xD9");
  EXPECT_EQ(s.At(12, 6), inside);
  EXPECT_EQ(s.At(14, 7).attr, kFrameAttr);
  EXPECT_EQ(s.Pushes(), 1u);
  s.ExpectMirrored();
}

TEST(WindowFrame, TwoByTwoShowsOnlyTheCorners) {
  FakeScreen s;
  WindowFrame f;
  f.Init(10, 5, 11, 6, SingleLine, Colors());
  const auto before = s.Cells();
  f.Draw();
  EXPECT_EQ(s.Text(5, 10, 2), "\xDA\xBF");
  EXPECT_EQ(s.Text(6, 10, 2), "\xC0\xD9");
  // The four corners are put back to their old cells, so that one comparison proves nothing else
  // on the screen changed.
  auto after = s.Cells();
  for (int col : {10, 11})
    for (int row : {5, 6}) after[(row - 1) * 80 + col - 1] = before[(row - 1) * 80 + col - 1];
  EXPECT_EQ(after, before);
}

TEST(HeaderItem, TitlesArePlacedOnTheirSide) {
  FakeScreen s;
  const ShortStr title("Twelve chars");  // 12
  struct Case {
    HeaderKind kind;
    const FrameChars* chars;
    int dx, dy;
  } cases[] = {
      {HeaderKind::TopLeftTitle, &SingleLine, 1, 0},
      {HeaderKind::TopCenterTitle, &SingleLine, 14, 0},
      {HeaderKind::TopRightTitle, &SingleLine, 27, 0},
      {HeaderKind::BottomLeftTitle, &SingleLine, 1, 9},
      {HeaderKind::BottomCenterTitle, &SingleLine, 14, 9},
      {HeaderKind::BottomRightTitle, &SingleLine, 27, 9},
      {HeaderKind::TopLeftTitle, &NoFrame, 0, 0},
      {HeaderKind::TopCenterTitle, &NoFrame, 15, 0},
      {HeaderKind::BottomRightTitle, &NoFrame, 27, 9},
  };
  for (const Case& c : cases) {
    WindowFrame f;
    f.Init(11, 5, 50, 14, *c.chars, Colors());  // 40 x 10
    f.AddHeader(title, c.kind);
    ASSERT_EQ(f.Headers.Count, 1);
    const HeaderItem& item = Item(f, 0);
    // On the framed 40 x 10 cases the left title starts after the corner at 1, the centred one at
    // (40 - 12) / 2 = 14 and the right one at 40 - 12 - 1 = 27. Bottom titles get DY 10 - 1 = 9.
    EXPECT_EQ(item.DX, c.dx) << static_cast<int>(c.kind);
    EXPECT_EQ(item.DY, c.dy) << static_cast<int>(c.kind);
    EXPECT_EQ(item.ColorAttr, kTitleAttr);
    EXPECT_EQ(item.Anchor, FramePos::TopLeft);
  }
}

TEST(HeaderItem, ATitleLongerThanTheFrameEndsBeforeTheRightCorner) {
  FakeScreen s;
  WindowFrame f;
  f.Init(11, 5, 20, 8, SingleLine, Colors());  // 10 wide
  f.AddHeader(ShortStr("A title far too long"), HeaderKind::TopCenterTitle);
  // Centring 20 characters in 10 columns would give (10 - 20) / 2 = -5; the title starts at 1
  // instead, just after the corner.
  EXPECT_EQ(Item(f, 0).DX, 1);
  f.Draw();
  // Eight columns are left between the corners. The literal is split because the hex escape would
  // otherwise take in the A as one more digit.
  EXPECT_EQ(s.Text(5, 11, 10), "\xDA" "A title \xBF");
  EXPECT_EQ(s.At(12, 5).attr, kTitleAttr);
  EXPECT_EQ(s.At(20, 5).attr, kFrameAttr);
  // Without characters the title may reach the last column.
  WindowFrame bare;
  bare.Init(11, 10, 20, 12, NoFrame, Colors());
  bare.AddHeader(ShortStr("A title far too long"), HeaderKind::TopLeftTitle);
  bare.Draw();
  EXPECT_EQ(s.Text(10, 11, 10), "A title fa");
  EXPECT_NE(s.Text(10, 21, 1), "r");
}

TEST(HeaderItem, ItemsOffTheFrameAreDrawnToTheScreenEdgeOrNotAtAll) {
  FakeScreen s;
  WindowFrame f;
  f.Init(1, 1, 70, 5, SingleLine, Colors());
  auto add = [&](int dx, int dy) {
    auto item = NewObject<HeaderItem>(ShortStr("12345"), kTitleAttr, 0x70, dx, dy,
                                      HeaderKind::Fixed, FramePos::TopLeft);
    f.AppendHeader(item.release());
  };
  add(77, 2);   // column 78: cut at the right edge, no wrap to row 4
  add(5, -1);   // row 0
  add(-1, 2);   // column 0
  const auto before = s.Cells();
  f.DrawHeaders();
  EXPECT_EQ(s.Text(3, 78, 3), "123");
  auto after = s.Cells();
  for (int col = 78; col <= 80; ++col) after[2 * 80 + col - 1] = before[2 * 80 + col - 1];
  // An item that starts off the screen is skipped whole: the one at column 0 does not show its
  // other four characters either.
  EXPECT_EQ(after, before);
}

TEST(WindowFrame, ReLayReplacesTitlesForTheNewRectangle) {
  FakeScreen s;
  WindowFrame f;
  f.Init(11, 5, 30, 10, SingleLine, Colors());  // 20 x 6
  f.AddHeader(ShortStr("Mid"), HeaderKind::TopCenterTitle);
  f.AddHeader(ShortStr("End"), HeaderKind::BottomRightTitle);
  EXPECT_EQ(Item(f, 0).DX, 8);
  EXPECT_EQ(Item(f, 1).DY, 5);
  f.ReLay(11, 5, 50, 14);  // 40 x 10
  // The centred title goes from (20 - 3) / 2 = 8 to (40 - 3) / 2 = 18, rounded down, and the right
  // one to 40 - 3 - 1 = 36. On the screen these are columns 11 + 18 = 29 and 11 + 36 = 47.
  EXPECT_EQ(Item(f, 0).DX, 18);
  EXPECT_EQ(Item(f, 1).DX, 36);
  EXPECT_EQ(Item(f, 1).DY, 9);
  EXPECT_EQ(s.Pushes(), 0u);  // re-laying draws nothing
  f.Draw();
  EXPECT_EQ(s.Text(5, 29, 3), "Mid");
  EXPECT_EQ(s.Text(14, 47, 3), "End");
}

// A span on Top or Bottom runs across and takes the frame's width; one on Left or Right runs down
// and takes its height. The ends are kept and the middle character is repeated, eight times for
// width 10. At width 2 the text is two middle characters. A Bottom or Right span keeps its
// distance from that edge, so when the width grows from 4 to 7, DX 2 becomes 5.
TEST(WindowFrame, ReLayRebuildsSpansToTheSideLength) {
  FakeScreen s;
  const ShortStr divider("\xC3\xC4\xC4\xB4");  // ├──┤
  struct Case {
    FramePos side;
    int dx, dy;          // on the 4 x 4 frame at 11, 5
    int new_dx, new_dy;  // on the new frame
    ByteRect rect;       // the new frame
    std::string text;
  } cases[] = {
      {FramePos::Top, 0, 2, 0, 2, {11, 5, 20, 8}, std::string("\xC3").append(8, '\xC4') + "\xB4"},
      {FramePos::Top, 0, 1, 0, 1, {11, 5, 12, 8}, "\xC4\xC4"},
      {FramePos::Bottom, 0, 3, 0, 7, {11, 5, 14, 12}, "\xC3\xC4\xC4\xB4"},
      {FramePos::Left, 1, 0, 1, 0, {11, 5, 14, 10}, "\xC3\xC4\xC4\xC4\xC4\xB4"},
      {FramePos::Right, 2, 0, 5, 0, {11, 5, 17, 7}, "\xC3\xC4\xB4"},
  };
  for (const Case& c : cases) {
    WindowFrame f;
    f.Init(11, 5, 14, 8, SingleLine, Colors());
    auto item = NewObject<HeaderItem>(divider, kFrameAttr, 0x07, c.dx, c.dy,
                                      HeaderKind::Span, c.side);
    f.AppendHeader(item.release());
    f.ReLay(c.rect.XL, c.rect.YL, c.rect.XH, c.rect.YH);
    const HeaderItem& span = Item(f, 0);
    EXPECT_EQ(Str(span.GetText()), c.text) << static_cast<int>(c.side);
    EXPECT_EQ(span.DX, c.new_dx) << static_cast<int>(c.side);
    EXPECT_EQ(span.DY, c.new_dy) << static_cast<int>(c.side);
  }
}

TEST(HeaderItem, SpansDrawAlongTheirSideAndCoverItInGetRect) {
  FakeScreen s;
  WindowFrame f;
  f.Init(11, 5, 16, 9, SingleLine, Colors());  // 6 x 5
  auto across = NewObject<HeaderItem>(ShortStr("\xC3\xC4\xC4\xC4\xC4\xB4"), kFrameAttr,
                                      0x07, 0, 2, HeaderKind::Span, FramePos::Top);
  auto down = NewObject<HeaderItem>(ShortStr("\xC2\xB3\xB3\xB3\xC1"), kFrameAttr, 0x07,
                                    3, 0, HeaderKind::Span, FramePos::Left);
  // Asked before release empties the unique_ptrs. DY 2 gives row 5 + 2 = 7, and DX 3 gives column
  // 11 + 3 = 14.
  EXPECT_EQ(across->GetRect(11, 5, 16, 9), (ByteRect{11, 7, 16, 7}));
  EXPECT_EQ(down->GetRect(11, 5, 16, 9), (ByteRect{14, 5, 14, 9}));
  f.AppendHeader(across.release());
  f.AppendHeader(down.release());
  f.Draw();
  EXPECT_EQ(s.Text(7, 11, 6), "\xC3\xC4\xC4\xB3\xC4\xB4");  // drawn in order
  EXPECT_EQ(s.Text(5, 14, 1), "\xC2");
  EXPECT_EQ(s.Text(9, 14, 1), "\xC1");
}

TEST(WindowFrame, AttrsAndErrors) {
  FakeScreen s;
  WindowFrame f;
  f.Init(1, 1, 10, 10, SingleLine, Colors());
  f.SetAttrs(0x1F, 0xFF);
  EXPECT_EQ(f.FrameColor, 0x1F);
  EXPECT_EQ(f.FrameMono, 0x0F);
  f.SetAttrs(0x4F, 0x07);
  EXPECT_EQ(f.FrameMono, 0x07);
  f.SetError(ErrNoMemory);
  EXPECT_EQ(f.GetError(), ErrNoMemory);
  EXPECT_EQ(f.GetError(), ErrNoMemory);
  EXPECT_EQ(f.TakeError(), ErrNoMemory);
  EXPECT_EQ(f.TakeError(), 0);
}

TEST(WindowFrame, OnAMonochromeScreenTheMonoAttributesAreUsed) {
  FakeScreen s;
  ForcedScreenKind = 2;
  WindowFrame f;
  f.Init(1, 1, 10, 3, SingleLine, Colors());
  f.AddHeader(ShortStr("T"), HeaderKind::TopLeftTitle);
  f.Draw();
  EXPECT_EQ(s.At(1, 1).attr, 0x07);
  EXPECT_EQ(s.At(2, 1).attr, 0x70);
}

TEST(WindowFrame, WithoutMemoryHeadersAreRecordedAsErrors) {
  FakeScreen s;
  WindowFrame f;
  f.Init(11, 5, 30, 10, SingleLine, Colors());
  {
    NoBlocks none;
    f.AddHeader(ShortStr("Lost"), HeaderKind::TopCenterTitle);
  }
  EXPECT_EQ(f.Headers.Count, 0);
  EXPECT_EQ(f.TakeError(), ErrNoMemory);

  // A span that cannot grow stops the re-lay: the title after it keeps its
  // old place, and the span is never drawn from a released block.
  auto span = NewObject<HeaderItem>(ShortStr("\xC3\xC4\xB4"), kFrameAttr, 0x07, 0, 2,
                                    HeaderKind::Span, FramePos::Top);
  f.AppendHeader(span.release());
  f.AddHeader(ShortStr("Mid"), HeaderKind::TopCenterTitle);
  const int16_t dx = Item(f, 1).DX;
  {
    NoBlocks none;
    // The span needs a longer text for 40 columns, and that block is refused.
    f.ReLay(11, 5, 50, 10);
  }
  EXPECT_EQ(f.XH, 50);
  EXPECT_EQ(f.TakeError(), ErrNoMemory);
  EXPECT_EQ(Item(f, 1).DX, dx);
  EXPECT_EQ(Item(f, 0).Text, nullptr);
  // Column 12, row 7 is where the span's second character would be; an undrawn span leaves that
  // cell alone.
  const Cell under = s.At(12, 7);
  f.Draw();
  EXPECT_EQ(s.At(12, 7), under);
  // The lost text leaves nothing to rebuild from; later re-lays pass it by.
  f.ReLay(11, 5, 20, 10);
  EXPECT_EQ(f.TakeError(), 0);
  EXPECT_EQ(Item(f, 0).Length(), 0);
}

TEST(WindowFrame, DrawUsesTheDerivedDrawParts) {
  FakeScreen s;
  struct Counting : WindowFrame {
    // Draws nothing itself, so zero pushes show that Draw leaves the output to this virtual
    // method.
    void DrawParts() override { ++parts; }
    int parts = 0;
  } f;
  f.Init(1, 1, 10, 10, SingleLine, Colors());
  f.Draw();
  EXPECT_EQ(f.parts, 1);
  EXPECT_EQ(s.Pushes(), 0u);
}

}  // namespace
