/*
 * Exercises a modal dialog's window, focus, hot keys, mouse and closing. Tests of a single step
 * pass one event to HandleEvent and look at FocusIndex, Closing and what is left of the event;
 * tests of the whole loop queue input at set times and compare the command Execute returns.
 * Controls are numbered from 1 in the order of insertion, and FocusIndex, FirstButton and the
 * argument of CmdFocus use these numbers. Closing stays set once a dialog has closed, so a test
 * that goes on with HandleEvent clears it first.
 */
#include <memory>
#include <string>
#include <vector>

#include "dialogs/controls/commands.h"
#include "dialogs/controls/modal.h"
#include "tests/dialogs/dialog_fixture.h"

namespace dialogs_test {
namespace {

// Builds a key event without the console. The low byte of the code is the character, and ch counts
// only when that byte is zero: KeyN gives CharCode 'n' and is not Extended, while a zero low byte
// without ch is Extended.
Event KeyEvent(uint16_t code, uint8_t ch = 0) {
  Event ev{};
  ev.What = EvKey;
  ev.KeyCode = code;
  ev.CharCode = (code & 0xFF) != 0 ? static_cast<uint8_t>(code & 0xFF) : ch;
  ev.Extended = (code & 0xFF) == 0 && ch == 0;
  return ev;
}

class ModalTest : public DialogTest {
 protected:
  // The 77 is the user value that the Init test looks for.
  ModalTest() { EXPECT_TRUE(dialog.Init(kBoxX, kBoxY, 40, 10, " Test ", 77)); }

  // Buttons of width 9 side by side on text row 7, from column 1.
  void AddButtons(const std::vector<std::string>& captions) {
    for (const std::string& caption : captions) {
      // Read before Insert raises the count, and it counts controls of other kinds too. In an
      // empty dialog the buttons get columns 1, 11 and 21 and commands 0xDD01 to 0xDD03; after one
      // probe the first button starts at column 11 with 0xDD02.
      const int n = dialog.ControlCount;
      dialog.Insert(NewPushButton(1 + 10 * n, 7, 9, 1, caption.c_str(),
                                  static_cast<uint16_t>(0xDD01 + n)));
    }
  }

  ModalDialog dialog;
};

TEST_F(ModalTest, InitShowsTheWindowAndSetsTheFields) {
  ASSERT_NE(dialog.Window, nullptr);
  EXPECT_EQ(TopWindow, dialog.Window.get());
  // The window is the text area inside the frame, 38 by 8, with its last column and row included.
  // Rect starts at the same cell but ends one past the frame: 59 + 1 = 60 and 17 + 1 = 18.
  EXPECT_EQ((std::vector<int>{dialog.Window->XL, dialog.Window->YL,
                              dialog.Window->XH, dialog.Window->YH}),
            (std::vector<int>{21, 9, 58, 16}));
  EXPECT_EQ((std::vector<int>{dialog.Rect.AX, dialog.Rect.AY, dialog.Rect.BX,
                              dialog.Rect.BY}),
            (std::vector<int>{21, 9, 60, 18}));
  EXPECT_EQ(dialog.UserValue, 77);
  EXPECT_EQ(dialog.ControlCount, 0);
  // Focus stands on number 1 before there is any control, so the first one inserted has it.
  EXPECT_EQ(dialog.FocusIndex, 1);
  EXPECT_TRUE(dialog.HasSelectable);
  EXPECT_FALSE(dialog.HasButtons);
  // Frame in entry 4, text area in entry 5, title centred in entry 6.
  EXPECT_EQ(At(20, 8), (Cell{0xDA, ColorScheme[4]}));
  EXPECT_EQ(Cells(21, 9, 2), Span("  ", ColorScheme[5]));
  // " Test " on a frame 40 wide starts 17 columns right of its corner.
  EXPECT_EQ(Cells(36, 8, 8), Span("\xC4", ColorScheme[4]) +
                                 Span(" Test ", ColorScheme[6]) +
                                 Span("\xC4", ColorScheme[4]));
}

TEST_F(ModalTest, InsertKeepsOrderOwnerAndTheFirstButton) {
  std::vector<int> log;
  // A null control is ignored: the count below is 4, not 5.
  dialog.Insert(nullptr);
  auto probe = std::make_unique<Probe>(0, &log, 1);
  Probe& p = *probe;
  dialog.Insert(std::move(probe));
  AddButtons({"Tak", "Nie"});
  dialog.Insert(std::make_unique<Probe>(0, &log, 4));
  EXPECT_EQ(dialog.ControlCount, 4);
  EXPECT_EQ(p.Owner, &dialog);
  EXPECT_EQ(p.draws, 1);
  EXPECT_TRUE(dialog.HasButtons);
  // The probe is number 1, so the first button is number 2.
  EXPECT_EQ(dialog.FirstButton, 2);

  p.Passive = true;
  dialog.DrawControls();
  // Insert drew it once, and DrawControls passes over a passive control. The last probe, which is
  // not passive, reaches two draws.
  EXPECT_EQ(p.draws, 1);
  EXPECT_EQ(static_cast<Probe&>(*dialog.Controls[4]).draws, 2);

  // Needed before the test ends: the dialog belongs to the fixture and outlives the log, to which
  // the probes write when destroyed. After this call p refers to nothing.
  dialog.Done();
  EXPECT_EQ(log, (std::vector<int>{4, 1}));  // from the last to the first
  EXPECT_EQ(TopWindow, nullptr);
}

// The search steps in the key's direction, wraps at either end and gives up after one full round.
// With 1 and 4 disabled out of four, Tab from 3 tries 4, then 1, and stops at 2.
TEST_F(ModalTest, FocusMovesOverDisabledControlsAndWraps) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> disabled;
    int start;
    uint16_t key;
    int focus;
  };
  const Case cases[] = {
      {"Tab on the last", 3, {}, 3, KeyTab, 1},
      {"Shift+Tab on the first", 3, {}, 1, KeyShiftTab, 3},
      {"Down", 3, {}, 1, KeyDown, 2},
      {"Up", 3, {}, 2, KeyUp, 1},
      {"Right skips a disabled one", 3, {2}, 1, KeyRight, 3},
      {"Left skips a disabled one", 3, {2}, 3, KeyLeft, 1},
      {"Enter moves on", 3, {}, 1, KeyEnter, 2},
      {"Tab over two disabled and around", 4, {1, 4}, 3, KeyTab, 2},
      {"one control", 1, {}, 1, KeyTab, 1},
      {"the only enabled one", 3, {1, 3}, 2, KeyShiftTab, 2},
      {"all disabled: back to the start", 3, {1, 2, 3}, 2, KeyTab, 2},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so that disabled flags do not carry over.
    ModalDialog d;
    ASSERT_TRUE(d.Init(kBoxX, kBoxY, 40, 10, "", 0));
    for (int i = 1; i <= c.count; ++i) d.Insert(std::make_unique<Probe>(0));
    for (int i : c.disabled) d.Controls[i]->Disabled = true;
    d.FocusIndex = static_cast<uint8_t>(c.start);
    Event ev = KeyEvent(c.key);
    d.HandleEvent(ev);
    EXPECT_EQ(d.FocusIndex, c.focus) << c.what;
    EXPECT_FALSE(d.Closing) << c.what;
  }
}

TEST_F(ModalTest, SetFocus) {
  dialog.SetFocus(1);  // no controls: nothing
  EXPECT_EQ(dialog.FocusIndex, 1);
  for (int i = 0; i < 4; ++i) dialog.Insert(std::make_unique<Probe>(0));
  dialog.Controls[3]->Disabled = true;
  dialog.SetFocus(3);
  // A disabled target passes the focus on to the next enabled control, here from 3 to 4.
  EXPECT_EQ(dialog.FocusIndex, 4);
  dialog.SetFocus(9);  // out of range: stays, and 4 is enabled
  EXPECT_EQ(dialog.FocusIndex, 4);
  dialog.SetFocus(2);
  EXPECT_EQ(dialog.FocusIndex, 2);
}

// The hot key is the first character of the caption, compared without regard to case, and the
// button it presses also gets the focus.
TEST_F(ModalTest, HotKeysPressButtonsFromAnyFocus) {
  AddButtons({"Tak", "Nie", "\x8F" "wicz"});  // Ćwicz
  struct Case {
    int focus;
    uint16_t key;
    uint8_t shift;
    uint16_t command;
    int new_focus;
  };
  const Case cases[] = {
      {1, KeyN, kNumLock, CmdNo, 2},
      {3, KeyCapitalN, kNumLock, CmdNo, 2},
      {2, KeyT, kNumLock, CmdYes, 1},
      {1, 0x2E00, 0x28, 0xDD03, 3},  // Alt+C: ć matches Ć
  };
  for (const Case& c : cases) {
    dialog.FocusIndex = static_cast<uint8_t>(c.focus);
    Key(c.key, host.clock.NowMs() + 100, c.shift);
    // Closing is not cleared between the cases, so Execute must start afresh on a dialog that has
    // already closed.
    EXPECT_EQ(dialog.Execute(), c.command) << std::hex << c.key;
    EXPECT_EQ(dialog.FocusIndex, c.new_focus) << std::hex << c.key;
  }
}

TEST_F(ModalTest, HotKeysNeedACharacterAndButtons) {
  dialog.Insert(std::make_unique<Probe>(0));
  Event ev = KeyEvent(KeyN);
  dialog.HandleEvent(ev);  // no buttons: a letter is nothing
  // An event the dialog does not use keeps its kind; a used one would have become EvNothing or
  // closed the dialog.
  EXPECT_EQ(ev.What, EvKey);
  AddButtons({"Tak", ""});
  Event f2 = KeyEvent(0x3C00);  // F2: Extended, CharCode ' '
  dialog.HandleEvent(f2);
  EXPECT_EQ(f2.What, EvKey);
  Event space = KeyEvent(KeyWord(0x39, ' '));
  dialog.HandleEvent(space);  // the empty caption has no hot key
  EXPECT_EQ(space.What, EvKey);
  EXPECT_FALSE(dialog.Closing);
}

TEST_F(ModalTest, UpCaseTable) {
  // The brace is the character right after z and checks the end of the letter range; capitals must
  // come back as they are.
  const std::pair<uint8_t, uint8_t> cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {'1', '1'},
      {0x86, 0x8F}, {0xA5, 0xA4}, {0x88, 0x9D}, {0x98, 0x97}, {0xA2, 0xE0},
      {0x8F, 0x8F},
      // Beyond 0xA5 nothing changes, letters or not: ę ń ż ź ž.
      {0xA9, 0xA9}, {0xE4, 0xE4}, {0xBE, 0xBE}, {0xAB, 0xAB}, {0xA7, 0xA7},
      {0x00, 0x00}, {0xFF, 0xFF},
  };
  for (const auto& [ch, up] : cases) EXPECT_EQ(UpCase(ch), up) << std::hex << int(ch);
}

TEST_F(ModalTest, FirstClickFocusesSecondPresses) {
  AddButtons({"Tak", "Nie"});
  // "Nie" stands at text columns 11 to 19 of row 7.
  Event first{};
  first.What = EvMouse;
  first.Buttons = ButtonLeft;
  first.MouseX = static_cast<int16_t>(BoxCol(11));
  first.MouseY = static_cast<int16_t>(BoxRow(7));
  first.LocalX = 11;
  first.LocalY = 7;
  // The click only moves the focus and is then used up, so it cannot press the button as well.
  dialog.HandleEvent(first);
  EXPECT_EQ(dialog.FocusIndex, 2);
  EXPECT_EQ(first.What, EvNothing);

  dialog.FocusIndex = 1;
  // Both clicks hit "Nie" in different cells, the second in its last column. The first moves the
  // focus from 1 to 2, the second presses, and the loop is done 56 ms after it.
  Click(BoxCol0(15), BoxRow0(7), ButtonLeft, 100);
  Click(BoxCol0(19), BoxRow0(7), ButtonLeft, 200);
  EXPECT_EQ(dialog.Execute(), CmdNo);
  EXPECT_EQ(host.clock.NowMs(), 256);
}

TEST_F(ModalTest, ClicksThatDoNothing) {
  AddButtons({"Tak", "Nie"});
  dialog.Controls[2]->Disabled = true;
  struct Case {
    const char* what;
    int col0, row0;
  };
  const Case cases[] = {
      {"outside the dialog", 5, 5},
      {"inside, beside the buttons", BoxCol0(25), BoxRow0(7)},
      {"on a disabled button", BoxCol0(12), BoxRow0(7)},
  };
  for (const Case& c : cases) {
    Click(c.col0, c.row0, ButtonLeft, host.clock.NowMs() + 100);
    Event ev{};
    // Goes through GetEvent, so the event layer works out the local coordinates from the console
    // position.
    GetEvent(ev);
    dialog.HandleEvent(ev);
    EXPECT_EQ(ev.What, EvMouse) << c.what;
    EXPECT_EQ(dialog.FocusIndex, 1) << c.what;
    EXPECT_FALSE(dialog.Closing) << c.what;
  }
}

TEST_F(ModalTest, MouseButtonsThatClose) {
  AddButtons({"Tak", "Nie"});
  const std::pair<uint16_t, uint16_t> cases[] = {
      {ButtonRight, CmdCancel}, {ButtonBoth, CmdOK}, {ButtonMiddle, CmdOK}};
  for (const auto& [buttons, command] : cases) {
    // Anywhere, even outside the dialog.
    Click(70, 20, buttons, host.clock.NowMs() + 100);
    EXPECT_EQ(dialog.Execute(), command) << buttons;
  }
}

// Init leaves HasSelectable true; it is false after Execute, although no test code clears it. The
// clock shows that Enter at 100 did not end the loop, which ran on until Esc at 5000.
TEST_F(ModalTest, WithoutSelectableControlsOnlyEscCloses) {
  for (int i = 0; i < 2; ++i) dialog.Insert(std::make_unique<Probe>(0));
  for (int i = 1; i <= 2; ++i) dialog.Controls[i]->Disabled = true;
  Key(KeyEnter, 100);
  Key(KeyEsc, 5000);
  EXPECT_EQ(dialog.Execute(), CmdCancel);
  EXPECT_FALSE(dialog.HasSelectable);
  EXPECT_GE(host.clock.NowMs(), 5000);
}

TEST_F(ModalTest, F1CallsTheHelpRoutine) {
  static std::vector<uint16_t> helps;
  // The vector is static so that the lambda needs no capture, and would keep its entries if the
  // test were repeated in one process.
  helps.clear();
  AddButtons({"Tak", "Nie"});
  // The default routine does nothing and the dialog stays open.
  Key(KeyF1, 100);
  Key(KeyEsc, 200);
  EXPECT_EQ(dialog.Execute(), CmdCancel);

  dialog.HelpRoutine = [](uint16_t n) { helps.push_back(n); };
  dialog.HelpContext = 9;
  dialog.Controls[2]->HelpContext = 7;
  // Esc left it set, and the check at the end must see only what F1 does.
  dialog.Closing = false;
  for (int focus : {1, 2}) {
    dialog.FocusIndex = static_cast<uint8_t>(focus);
    Event ev = KeyEvent(KeyF1);
    dialog.HandleEvent(ev);
  }
  // The first button has no help number of its own and falls back on the dialog's 9; the second
  // one's 7 goes before it.
  EXPECT_EQ(helps, (std::vector<uint16_t>{9, 7}));
  EXPECT_FALSE(dialog.Closing);
}

TEST_F(ModalTest, Commands) {
  AddButtons({"Tak", "Nie", "OK"});
  struct Case {
    uint16_t command;
    uint8_t argument;
    bool closes;
    int focus;
  };
  // With three buttons, focus arguments 0 and 4 are out of range and leave the focus on 1. Of the
  // plain commands 0xDD05, 0xDD07 and CmdYes close the dialog, while 0xDD08 and 0 do not.
  const Case cases[] = {
      {CmdFocus, 3, false, 3}, {CmdFocus, 0, false, 1}, {CmdFocus, 4, false, 1},
      {0xDD05, 0, true, 1},    {0xDD07, 0, true, 1},    {0xDD06 + 2, 0, false, 1},
      {CmdYes, 0, true, 1},    {0, 0, false, 1},
  };
  for (const Case& c : cases) {
    dialog.FocusIndex = 1;
    dialog.Closing = false;
    Event ev{};
    ev.What = EvCommand;
    ev.Command = c.command;
    ev.Argument = c.argument;
    dialog.HandleEvent(ev);
    EXPECT_EQ(dialog.Closing, c.closes) << std::hex << c.command;
    EXPECT_EQ(dialog.FocusIndex, c.focus) << std::hex << c.command;
  }
}

TEST_F(ModalTest, WindowThatCannotBeMadeGivesNoDialog) {
  const std::vector<Cell> before = Screen().cells;
  ModalDialog d;
  // Column 0 lies left of the 1-based screen. The second dialog fails at the other side: 50 + 40 -
  // 1 = 89 is past column 80. Neither may draw anything or displace the fixture's window at the
  // top.
  EXPECT_FALSE(d.Init(0, 8, 40, 10, " X ", 0));
  EXPECT_EQ(InitError, ErrBadCoords);
  EXPECT_EQ(d.Window, nullptr);
  ModalDialog wide;
  EXPECT_FALSE(wide.Init(50, 8, 40, 10, " X ", 0));
  EXPECT_EQ(Screen().cells, before);
  EXPECT_EQ(TopWindow, dialog.Window.get());
}

TEST_F(ModalTest, DoneRestoresTheScreen) {
  // Puts the fixture's own dialog away first, so that the picture kept for comparison is the bare
  // pattern and no window is left under the new one.
  dialog.Done();
  const std::vector<Cell> before = Screen().cells;
  {
    ModalDialog d;
    ASSERT_TRUE(d.Init(10, 3, 30, 12, " Okno ", 0));
    d.Insert(NewPushButton(2, 5, 9, 1, "Tak", CmdYes));
    d.Status = std::make_unique<StatusLine>();
    d.Status->Init(NewStatusItem("?", 0, 0, nullptr));
    // Makes sure that the dialog did draw, or the comparison after the block would prove nothing.
    // Leaving the block destroys the dialog, which has to restore the screen without a call to
    // Done.
    EXPECT_NE(Screen().cells, before);
  }
  // Everything comes back, the status row included.
  EXPECT_EQ(Screen().cells, before);
  EXPECT_EQ(TopWindow, nullptr);
  EXPECT_EQ(CurrentStatusLine, nullptr);
}

}  // namespace
}  // namespace dialogs_test
