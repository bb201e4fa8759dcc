// The arithmetic of the Windows console backend: characters and attributes,
// the rows a push touches, cursor shapes and sizes, scrolls in the buffer.
#include "platform/win32/win32_cells.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ConsoleCharTest, CodePage852GlyphsBothWays) {
  struct Case {
    uint8_t ch;
    char16_t glyph;
  };
  const Case cases[] = {
      {'A', u'A'},      {' ', u' '},      {0xA5, u'\u0105'},  // ą
      {0x9D, u'\u0141'},                                      // Ł
      {0xBE, u'\u017C'},                                      // ż
      {0xB3, u'\u2502'}, {0xDA, u'\u250C'}, {0xC4, u'\u2500'},  // frame
      {0xDB, u'\u2588'}, {0xB0, u'\u2591'},                     // bar
      {0xAF, u'\u00BB'}, {0xAE, u'\u00AB'},                     // » «
      {0x01, u'\u263A'}, {0x1E, u'\u25B2'},  // glyphs of the control range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToConsoleChar(Cell{c.ch, 0x1F}), (ConsoleChar{c.glyph, 0x1F}))
        << std::hex << int{c.ch};
    EXPECT_EQ(FromConsoleChar(ConsoleChar{c.glyph, 0x1F}), (Cell{c.ch, 0x1F}))
        << std::hex << int{c.ch};
  }
}

TEST(ConsoleCharTest, WhatTheCodePageCannotShowComesBackAsAQuestionMark) {
  EXPECT_EQ(FromConsoleChar(ConsoleChar{u'\u20AC', 0x07}), (Cell{'?', 0x07}));
  EXPECT_EQ(FromConsoleChar(ConsoleChar{u'\u4E2D', 0x07}), (Cell{'?', 0x07}));
  // A cell never written holds 0: a blank.
  EXPECT_EQ(FromConsoleChar(ConsoleChar{0, 0x07}), (Cell{' ', 0x07}));
}

TEST(ConsoleCharTest, TheAttributeIsTheLowByteOfTheConsoleAttribute) {
  // The high bits (grid lines, reverse video of other programs) are not
  // the screen's.
  EXPECT_EQ(FromConsoleChar(ConsoleChar{u'x', 0x84F1}).attr, 0xF1);
  EXPECT_EQ(ToConsoleChar(Cell{'x', 0xF1}).attr, 0x00F1);
}

TEST(RowsOfRunTest, RowsTouchedByAPush) {
  struct Case {
    int offset, count;
    bool touches;
    int first, last;
  };
  // An 80 x 25 screen.
  const Case cases[] = {
      {0, 80, true, 0, 0},        {79, 2, true, 0, 1},
      {160, 1, true, 2, 2},       {0, 2000, true, 0, 24},
      {1990, 100, true, 24, 24},  // cut at the end
      {-5, 10, true, 0, 0},       // cut at the start
      {2000, 5, false, 0, 0},     {10, 0, false, 0, 0},
      {-10, 5, false, 0, 0},
  };
  for (const Case& c : cases) {
    int first = -1, last = -1;
    ASSERT_EQ(RowsOfRun(c.offset, c.count, 80, 25, &first, &last), c.touches)
        << c.offset << "+" << c.count;
    if (!c.touches) continue;
    EXPECT_EQ(first, c.first) << c.offset << "+" << c.count;
    EXPECT_EQ(last, c.last) << c.offset << "+" << c.count;
  }
}

TEST(CursorShapeTest, TheShapesOfTheScreenKindsHaveTheirSizes) {
  struct Case {
    uint16_t code;
    int rows;
    CursorLook look;
  };
  const Case cases[] = {
      {0x0607, 25, {20, true}},  {0x0507, 25, {50, true}},
      {0x0007, 25, {100, true}}, {0x0507, 50, {20, true}},
      {0x0307, 43, {50, true}},  {0x0007, 50, {100, true}},
      // Another code covers its share of the cell.
      {0x0407, 25, {50, true}},  {0x0707, 25, {12, true}},
      {0x0B0C, 25, {15, true}},  {0x0700, 25, {100, true}},
      // Hidden keeps the size the cursor had.
      {0x2000, 25, {33, false}}, {0x2607, 25, {33, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LookOfShape(c.code, c.rows, 33), c.look)
        << std::hex << c.code << std::dec << " on " << c.rows << " rows";
}

TEST(CursorShapeTest, EverySizeReadFromTheConsoleComesBack) {
  for (const int rows : {25, 43, 50}) {
    for (int percent = 1; percent <= 100; ++percent) {
      for (const bool visible : {true, false}) {
        const CursorLook look{percent, visible};
        const uint16_t code = ShapeCodeOf(look, rows);
        EXPECT_EQ(LookOfShape(code, rows, percent), look)
            << percent << "% on " << rows << " rows";
      }
    }
  }
  // The known sizes read back as the screen's own codes.
  EXPECT_EQ(ShapeCodeOf({20, true}, 25), 0x0607);
  EXPECT_EQ(ShapeCodeOf({50, true}, 50), 0x0307);
  EXPECT_EQ(ShapeCodeOf({100, true}, 25), 0x0007);
  EXPECT_EQ(ShapeCodeOf({25, false}, 25), kCursorHidden);
  // Windows' usual 25 percent is none of them, and shows a cursor.
  EXPECT_TRUE((ShapeCodeOf({25, true}, 25) & kCursorHidden) == 0);
}

TEST(PlanScrollTest, TheWindowMovesDownWhileTheBufferHasRoom) {
  struct Case {
    int rows_up, top, window_rows, buffer_rows;
    ScrollPlan plan;
  };
  const Case cases[] = {
      {1, 0, 25, 300, {1, 0}},     // room below
      {3, 270, 25, 300, {3, 0}},   // just room
      {3, 273, 25, 300, {2, 1}},   // partly
      {3, 275, 25, 300, {0, 3}},   // at the end of the buffer
      {2, 0, 25, 25, {0, 2}},      // the buffer is the window
      {40, 0, 25, 300, {25, 0}},   // more than a screen: the whole screen
      {40, 275, 25, 300, {0, 25}},
      {0, 0, 25, 300, {0, 0}},
      {-1, 0, 25, 300, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlanScroll(c.rows_up, c.top, c.window_rows, c.buffer_rows),
              c.plan)
        << c.rows_up << " at " << c.top;
}

}  // namespace
}  // namespace platform
