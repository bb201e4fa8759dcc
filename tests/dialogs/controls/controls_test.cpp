/*
 * Checks how buttons are painted and how a control waits for its event, on the in-memory console.
 * The painting tests put buttons into a 40 by 10 dialog and compare runs of cells, reading the
 * expected colours from ColorScheme and ButtonPalette. The waiting tests queue a key or click a
 * little ahead of the fake clock, call RunFocused, and sample the screen or the cursor through
 * IdleHook while it waits. IdleHook, InsertMode and the colour tables are globals, so a test sets
 * them before the call they affect.
 */
#include <memory>
#include <string>
#include <vector>

#include "dialogs/controls/commands.h"
#include "dialogs/controls/controls.h"
#include "dialogs/controls/modal.h"
#include "tests/dialogs/dialog_fixture.h"

namespace dialogs_test {
namespace {

class ControlsTest : public DialogTest {
 protected:
  // EXPECT and not ASSERT: a fatal assertion returns from its function with a value, which a
  // constructor does not allow.
  ControlsTest() { EXPECT_TRUE(dialog.Init(kBoxX, kBoxY, 40, 10, " Test ", 0)); }

  // Insert takes the pointer over and draws the button, so the reference is taken before the move
  // and holds only while the dialog keeps the control. A test that changes a field afterwards
  // calls Draw itself.
  PushButton& AddButton(int col, int row, int w, int h, const ShortStr& caption,
                        uint16_t command = CmdYes) {
    auto button = NewPushButton(col, row, w, h, caption, command);
    PushButton& b = *button;
    dialog.Insert(std::move(button));
    return b;
  }
  // Takes the dialog's text coordinates: Face(7, 7, 10) reads screen columns 27 to 36 of row 15.
  std::vector<Cell> Face(int col, int row, int count) const {
    return Cells(BoxCol(col), BoxRow(row), count);
  }

  ModalDialog dialog;
};

TEST_F(ControlsTest, RaisedButtonWithShadow) {
  AddButton(7, 7, 9, 1, "Tak");
  const uint8_t face = ColorScheme[10], shadow = ButtonPalette[1];
  // Three characters on a face of nine leave six blanks, three on each side. The shadow stands
  // beside the face in column 16 and below it from column 8 on, so column 7 of the lower row stays
  // blank.
  EXPECT_EQ(Face(7, 7, 10), Span("   Tak   ", face) + Span("\xDC", shadow));
  EXPECT_EQ(Face(7, 8, 10), Span(std::string(" ").append(9, '\xDF'), shadow));
}

TEST_F(ControlsTest, PressedButtonWithArrows) {
  PushButton& b = AddButton(7, 7, 9, 1, "Porzu\x86", CmdCancel);
  b.Focused = true;
  b.Draw();
  const uint8_t face = ButtonPalette[3], back = ColorScheme[5];
  const uint8_t blink = face | 0x80;
  // Pressing moves the face one column right, to columns 8 to 16, and uncovers column 7. The
  // arrows take its two end cells, so the six characters have seven cells left and the odd blank
  // goes to the left.
  EXPECT_EQ(Face(7, 7, 10), Span(" ", back) + Span("\xAF", blink) +
                                Span(" Porzu\x86", face) + Span("\xAE", blink))
      << Show(Face(7, 7, 10));
  // The pressed face has no shadow, so drawing it must also wipe what the raised one left in the
  // row below.
  EXPECT_EQ(Face(7, 8, 10), Span(std::string(10, ' '), back));

  // An even spare is split evenly.
  PushButton& tak = AddButton(20, 2, 9, 1, "Tak");
  tak.Focused = true;
  tak.Draw();
  EXPECT_EQ(Face(22, 2, 7), Span("  Tak  ", face));
}

TEST_F(ControlsTest, TallButtonsHaveTheirCaptionInTheMiddleRow) {
  PushButton& b = AddButton(3, 2, 6, 3, "OK");
  const uint8_t face = ColorScheme[10], shadow = ButtonPalette[1];
  // Height 3 puts the caption in row 3. The shadow beside the face is a half block in the top row
  // and a full block in the rows under it.
  EXPECT_EQ(Face(3, 2, 7), Span("      ", face) + Span("\xDC", shadow));
  EXPECT_EQ(Face(3, 3, 7), Span("  OK  ", face) + Span("\xDB", shadow));
  EXPECT_EQ(Face(3, 4, 7), Span("      ", face) + Span("\xDB", shadow));
  EXPECT_EQ(Face(3, 5, 7), Span(" \xDF\xDF\xDF\xDF\xDF\xDF", shadow));

  b.Focused = true;
  b.Draw();
  const uint8_t pressed = ButtonPalette[3], back = ColorScheme[5];
  // The pressed face moves sideways only and still starts in row 2. Six cells less two arrows
  // leave four, so OK has one blank on each side.
  EXPECT_EQ(Face(3, 2, 7), Span(" ", back) + Span("      ", pressed));
  EXPECT_EQ(Face(3, 3, 7), Span(" ", back) + Span("\xAF", pressed | 0x80) +
                               Span(" OK ", pressed) + Span("\xAE", pressed | 0x80));
  EXPECT_EQ(Face(3, 5, 7), Span("       ", back));
}

TEST_F(ControlsTest, PassiveFaceTakesThePaletteColour) {
  auto button = NewPushButton(7, 3, 9, 1, "Nie", CmdNo);
  // Set before Insert, which does the first drawing. The face takes the colour of a pressed one
  // but stays at column 7 and has no arrows.
  button->Passive = true;
  dialog.Insert(std::move(button));
  EXPECT_EQ(Face(7, 3, 9), Span("   Nie   ", ButtonPalette[3]));
}

TEST_F(ControlsTest, LongCaptionIsWrittenWholeAndCutByTheWindowOnly) {
  // The 19 characters do not fit the face of 9, so the text starts at its first column without
  // padding. Columns 25 to 38 have room for 14 of them; the last five are lost.
  AddButton(25, 2, 9, 1, "Porzu\x86-bardzo-d\x88ugo");  // Porzuć-bardzo-długo
  const std::string caption = "Porzu\x86-bardzo-d\x88ugo";
  const uint8_t face = ColorScheme[10];
  // Text columns 25 to 38: the caption, with the shadow written over its
  // tenth character; the frame's right line stays.
  EXPECT_EQ(Face(25, 2, 15), Span(caption.substr(0, 9), face) +
                                 Span("\xDC", ButtonPalette[1]) +
                                 Span(caption.substr(10, 4), face) +
                                 Span("\xB3", ColorScheme[4]));
}

TEST_F(ControlsTest, CaptionIsKeptToSeventyCharacters) {
  PushButton& b = AddButton(1, 1, 9, 1, std::string(80, 'c').c_str());
  EXPECT_EQ(b.Caption.Length(), PushButton::kCaptionMax);
  EXPECT_EQ(b.ControlKind, KindPushButton);
  EXPECT_EQ(b.ExtraArea, nullptr);
  // BX and BY lie one past the button: 1 + 9 = 10 and 1 + 1 = 2.
  EXPECT_EQ((std::vector<int>{b.Rect.AX, b.Rect.AY, b.Rect.BX, b.Rect.BY}),
            (std::vector<int>{1, 1, 10, 2}));
}

// An event that does not press the button comes back with its own kind, for the caller to handle;
// one that does is turned into the button's command.
TEST_F(ControlsTest, RunFocusedPressesOnEnterSpaceOrAClickOnItsFace) {
  PushButton& b = AddButton(7, 7, 9, 1, "Tak", CmdYes);
  // Face at text columns 7 to 15 of row 7.
  struct Case {
    const char* what;
    uint16_t key;  // 0: a click at the text column and row below
    int col, row;
    uint16_t buttons;
    uint8_t what_kind;
  };
  const Case cases[] = {
      {"Enter", KeyEnter, 0, 0, 0, EvCommand},
      {"Space", KeySpace, 0, 0, 0, EvCommand},
      {"other key", KeyX, 0, 0, 0, EvKey},
      {"left click on the face", 0, 7, 7, ButtonLeft, EvCommand},
      {"left click on its last cell", 0, 15, 7, ButtonLeft, EvCommand},
      {"left click on the shadow", 0, 16, 7, ButtonLeft, EvMouse},
      {"left click below", 0, 7, 8, ButtonLeft, EvMouse},
      {"right click on the face", 0, 7, 7, ButtonRight, EvMouse},
  };
  // Static, so that the lambda reaches it without a capture.
  static Cell arrow_while_waiting;
  for (const Case& c : cases) {
    // The event lies 100 ms ahead, so RunFocused has to wait and the idle hook gets its turn.
    const int64_t at = host.clock.NowMs() + 100;
    if (c.key != 0) {
      Key(c.key, at);
    } else {
      Click(BoxCol0(c.col), BoxRow0(c.row), c.buttons, at);
    }
    // The cell right of the face's first: » while pressed.
    IdleHook = [] {
      arrow_while_waiting = VisibleScreen[BoxRow0(7) * 80 + BoxCol0(8)];
    };
    Event ev{};
    b.RunFocused(ev);
    IdleHook = nullptr;
    EXPECT_EQ(ev.What, c.what_kind) << c.what;
    if (ev.What == EvCommand) {
      EXPECT_EQ(ev.Command, CmdYes) << c.what;
      EXPECT_EQ(ev.Origin, OriginDialog) << c.what;
    }
    if (ev.What == EvMouse) {
      EXPECT_EQ(ev.Buttons, c.buttons) << c.what;
    }
    // Pressed while it waited, raised again after.
    EXPECT_EQ(arrow_while_waiting.ch, 0xAF) << c.what;
    // The test never clears Focused: RunFocused does that and redraws the raised face before it
    // returns, whatever the event was.
    EXPECT_FALSE(b.Focused);
    EXPECT_EQ(Face(7, 7, 10), Span("   Tak   ", ColorScheme[10]) +
                                  Span("\xDC", ButtonPalette[1]))
        << c.what;
  }
}

// The probe's RunFocused is ControlGetEvent alone. Its rectangle covers text columns 1 to 5 of row
// 1, so a click at column 5 still hits and one at column 6 misses.
TEST_F(ControlsTest, ControlGetEventCursorAndClickToneByKind) {
  struct Case {
    const char* what;
    uint8_t kind;
    bool insert_mode;
    bool extra_area;
    uint16_t buttons;
    int text_col;  // of the click, on text row 1
    uint8_t cursor;
    int tone_hz;  // 0: none, and the click stays an event
  };
  const Case cases[] = {
      {"push button", KindPushButton, true, false, ButtonLeft, 2, HiddenCursorShape, 0},
      {"kind 0, insert mode", 0, true, false, ButtonLeft, 2, NormalCursorShape, 300},
      {"kind 0, overwrite", 0, false, false, ButtonLeft, 2, InsertCursorShape, 300},
      {"kind 19, overwrite", 19, false, false, ButtonLeft, 2, BlockCursorShape, 0},
      {"kind 19, insert mode", 19, true, false, ButtonLeft, 2, NormalCursorShape, 0},
      {"kind 14 keeps the cursor", 14, true, false, ButtonLeft, 2, HiddenCursorShape, 300},
      {"kind 8", 8, true, false, ButtonLeft, 5, NormalCursorShape, 300},
      {"kind 1 does not click", 1, true, false, ButtonLeft, 2, NormalCursorShape, 0},
      {"outside the rectangle", 0, true, false, ButtonLeft, 6, NormalCursorShape, 0},
      {"right button", 0, true, false, ButtonRight, 2, NormalCursorShape, 0},
      {"second area", 1, true, true, ButtonLeft, 20, NormalCursorShape, 4000},
  };
  static uint8_t cursor_while_waiting;
  for (const Case& c : cases) {
    Probe probe(c.kind);
    if (c.extra_area) {
      probe.ExtraArea = std::make_unique<SmallRect>();
      probe.ExtraArea->Assign(20, 1, 22, 2);
    }
    InsertMode = c.insert_mode;
    // Starting from a hidden cursor shows which kinds leave it alone, and lets the check after the
    // call see that the shape was put back.
    HiddenCursor();
    host.clock.tones.clear();
    Click(BoxCol0(c.text_col), BoxRow0(1), c.buttons,
          host.clock.NowMs() + 100);
    IdleHook = [] { cursor_while_waiting = CurrentCursorShape(); };
    Event ev{};
    probe.RunFocused(ev);
    IdleHook = nullptr;
    EXPECT_EQ(cursor_while_waiting, c.cursor) << c.what;
    EXPECT_EQ(CurrentCursorShape(), HiddenCursorShape) << c.what;
    if (c.tone_hz != 0) {
      EXPECT_EQ(host.clock.tones,
                (std::vector<std::pair<int, int>>{{c.tone_hz, 96}}))
          << c.what;
      EXPECT_EQ(ev.What, EvNothing) << c.what;
    } else {
      EXPECT_TRUE(host.clock.tones.empty()) << c.what;
      EXPECT_EQ(ev.What, EvMouse) << c.what;
    }
  }
}

TEST_F(ControlsTest, ButtonPaletteIsTakenOnceAtStartUp) {
  ColorScheme[1] = 0x5A;
  ColorScheme[3] = 0x6B;
  // The table is a copy: new values in ColorScheme do not reach it until InitButtonPalette runs
  // again, which then renews entries 1 and 3.
  EXPECT_EQ(ButtonPalette[1], kBuiltInColors[1]);
  InitButtonPalette();
  EXPECT_EQ((std::vector<uint8_t>(ButtonPalette, ButtonPalette + 4)),
            (std::vector<uint8_t>{0x07, 0x5A, 0x1F, 0x6B}));
}

}  // namespace
}  // namespace dialogs_test
