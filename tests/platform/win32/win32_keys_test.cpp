// Console key and mouse events to the PC key entries the dialogs read.
#include "platform/win32/win32_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>

namespace platform {
namespace {

constexpr uint32_t kShift = SHIFT_PRESSED;
constexpr uint32_t kLCtrl = LEFT_CTRL_PRESSED;
constexpr uint32_t kLAlt = LEFT_ALT_PRESSED;
constexpr uint32_t kAltGr = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;
constexpr uint32_t kNum = NUMLOCK_ON;
constexpr uint32_t kCaps = CAPSLOCK_ON;
constexpr uint32_t kEnhanced = ENHANCED_KEY;

struct KeyCase {
  const char* name;
  ConsoleKeyEvent event;
  bool gives;
  uint16_t word;
  uint8_t shift;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyEventTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyEventTest, GivesTheKeyWordAndShiftState) {
  const KeyCase& c = GetParam();
  KeyEntry key{0xFFFF, 0xFF};
  ASSERT_EQ(KeyFromEvent(c.event, &key), c.gives);
  if (!c.gives) return;
  EXPECT_EQ(key.word, c.word) << std::hex << key.word;
  EXPECT_EQ(key.shift, c.shift) << std::hex << int{key.shift};
}

// Events as a Windows console reports them: down, virtual key, scan code,
// character, control-key state.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventTest,
    ::testing::Values(
        KeyCase{"Letter", {true, 'A', 0x1E, u'a', 0}, true, 0x1E61, 0x00},
        KeyCase{"ShiftLetter", {true, 'A', 0x1E, u'A', kShift}, true, 0x1E41,
                0x03},
        // Caps Lock is in the character; the scan code stays.
        KeyCase{"CapsLockLetter", {true, 'A', 0x1E, u'A', kCaps}, true, 0x1E41,
                0x40},
        KeyCase{"CapsLockShiftLetter", {true, 'A', 0x1E, u'a', kCaps | kShift},
                true, 0x1E61, 0x43},
        KeyCase{"ShiftDigit", {true, '1', 0x02, u'!', kShift}, true, 0x0221,
                0x03},
        KeyCase{"Space", {true, VK_SPACE, 0x39, u' ', 0}, true, 0x3920, 0x00},
        KeyCase{"Enter", {true, VK_RETURN, 0x1C, u'\r', 0}, true, 0x1C0D, 0x00},
        KeyCase{"CtrlEnter", {true, VK_RETURN, 0x1C, u'\n', kLCtrl}, true,
                0x1C0A, 0x04},
        KeyCase{"Esc", {true, VK_ESCAPE, 0x01, 0x1B, 0}, true, 0x011B, 0x00},
        KeyCase{"Backspace", {true, VK_BACK, 0x0E, 0x08, 0}, true, 0x0E08,
                0x00},
        KeyCase{"Tab", {true, VK_TAB, 0x0F, u'\t', 0}, true, 0x0F09, 0x00},
        KeyCase{"ShiftTab", {true, VK_TAB, 0x0F, u'\t', kShift}, true, 0x0F00,
                0x03},
        // Ctrl+I is its own key here, not Tab as on a terminal.
        KeyCase{"CtrlI", {true, 'I', 0x17, 0x09, kLCtrl}, true, 0x1709, 0x04},
        KeyCase{"CtrlQ", {true, 'Q', 0x10, 0x11, kLCtrl}, true, 0x1011, 0x04},
        KeyCase{"CtrlTwo", {true, '2', 0x03, 0, kLCtrl}, true, 0x0300, 0x04},
        KeyCase{"F1", {true, VK_F1, 0x3B, 0, 0}, true, 0x3B00, 0x00},
        KeyCase{"ShiftF1", {true, VK_F1, 0x3B, 0, kShift}, true, 0x5400, 0x03},
        KeyCase{"AltF4", {true, VK_F4, 0x3E, 0, kLAlt}, true, 0x6B00, 0x08},
        KeyCase{"F12", {true, VK_F12, 0x58, 0, 0}, true, 0x8600, 0x00},
        KeyCase{"GreyUp", {true, VK_UP, 0x48, 0, kEnhanced | kNum}, true,
                0x4800, 0x20},
        KeyCase{"CtrlLeft", {true, VK_LEFT, 0x4B, 0, kLCtrl}, true, 0x7300,
                0x04},
        // The number pad: digits with Num Lock on, the editing keys with it
        // off or with Shift.
        KeyCase{"PadSevenNumLock", {true, VK_NUMPAD7, 0x47, u'7', kNum}, true,
                0x4737, 0x20},
        KeyCase{"PadInsert", {true, VK_INSERT, 0x52, 0, 0}, true, 0x5200, 0x00},
        KeyCase{"ShiftPadInsertNumLock",
                {true, VK_INSERT, 0x52, 0, kShift | kNum}, true, 0x5200, 0x23},
        KeyCase{"PadStar", {true, VK_MULTIPLY, 0x37, u'*', 0}, true, 0x372A,
                0x00},
        // Alt with a letter: the Alt key word, whatever the character; the
        // dialogs make the Polish letter of it.
        KeyCase{"AltA", {true, 'A', 0x1E, u'a', kLAlt}, true, 0x1E00, 0x08},
        KeyCase{"AltShiftANumLock",
                {true, 'A', 0x1E, u'A', kLAlt | kShift | kNum}, true, 0x1E00,
                0x2B},
        KeyCase{"AltANumLockCapsLock",
                {true, 'A', 0x1E, u'A', kLAlt | kNum | kCaps}, true, 0x1E00,
                0x68},
        KeyCase{"AltDigit", {true, '1', 0x02, u'1', kLAlt}, true, 0x7800,
                0x08},
        // AltGr (Ctrl and Alt) typing a Polish letter: the letter in code
        // page 852 on its key.
        KeyCase{"AltGrA", {true, 'A', 0x1E, u'\u0105', kAltGr}, true, 0x1EA5,
                0x0C},
        KeyCase{"AltGrShiftZ", {true, 'Z', 0x2C, u'\u017B', kAltGr | kShift},
                true, 0x2CBD, 0x0F},
        KeyCase{"AltGrX", {true, 'X', 0x2D, u'\u017A', kAltGr}, true, 0x2DAB,
                0x0C},
        // AltGr with a key that types nothing is Alt with the key.
        KeyCase{"AltGrB", {true, 'B', 0x30, 0, kAltGr}, true, 0x3000, 0x0C},
        KeyCase{"ScrollLock", {true, 'A', 0x1E, u'a', SCROLLLOCK_ON}, true,
                0x1E61, 0x10},
        // Characters sent without a key (pasted, or by a program): the key
        // that types them where there is one.
        KeyCase{"PastedPolishLetter", {true, 0, 0, u'\u0142', 0}, true, 0x2688,
                0x00},
        KeyCase{"PastedAscii", {true, 0, 0, u'q', 0}, true, 0x1071, 0x00},
        KeyCase{"PastedOtherLetter", {true, 0, 0, u'\u00E9', 0}, true, 0x0082,
                0x00},
        KeyCase{"LetterTheCodePageLacks", {true, 0, 0, u'\u20AC', 0}, false, 0,
                0},
        // Alt and the number pad: the character comes with the release of
        // Alt.
        KeyCase{"AltNumberPad", {false, VK_MENU, 0x38, u'\u00F3', kNum}, true,
                0x18A2, 0x20},
        KeyCase{"Release", {false, 'A', 0x1E, u'a', 0}, false, 0, 0},
        KeyCase{"ShiftAlone", {true, VK_SHIFT, 0x2A, 0, kShift}, false, 0, 0},
        KeyCase{"CtrlAlone", {true, VK_CONTROL, 0x1D, 0, kLCtrl}, false, 0, 0},
        KeyCase{"AltAlone", {true, VK_MENU, 0x38, 0, kLAlt}, false, 0, 0},
        KeyCase{"CapsLockKey", {true, VK_CAPITAL, 0x3A, 0, kCaps}, false, 0, 0},
        KeyCase{"WindowsKey", {true, VK_LWIN, 0x5B, 0, kEnhanced}, false, 0, 0},
        KeyCase{"CtrlBreak", {true, VK_CANCEL, 0x46, 0x03, kLCtrl}, false, 0,
                0},
        KeyCase{"UnknownKeyWithoutCharacter", {true, VK_APPS, 0x5D, 0, 0},
                false, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      return std::string(info.param.name);
    });

TEST(ShiftStateTest, EachControlKeyStateBit) {
  struct Bit {
    uint32_t state;
    uint8_t shift;
  };
  const Bit bits[] = {
      {SHIFT_PRESSED, 0x03},      {LEFT_CTRL_PRESSED, 0x04},
      {RIGHT_CTRL_PRESSED, 0x04}, {LEFT_ALT_PRESSED, 0x08},
      {RIGHT_ALT_PRESSED, 0x08},  {SCROLLLOCK_ON, 0x10},
      {NUMLOCK_ON, 0x20},         {CAPSLOCK_ON, 0x40},
      {ENHANCED_KEY, 0x00},       {0, 0x00},
  };
  for (const Bit& b : bits)
    EXPECT_EQ(ShiftStateFor(b.state), b.shift) << std::hex << b.state;
  EXPECT_EQ(ShiftStateFor(SHIFT_PRESSED | LEFT_ALT_PRESSED | NUMLOCK_ON), 0x2B);
}

struct MouseCase {
  const char* name;
  ConsoleMouseEvent event;
  bool gives;
  MouseEntry entry;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class MouseEventTest : public ::testing::TestWithParam<MouseCase> {};

// The window's top-left cell lies at column 3, row 40 of the buffer.
TEST_P(MouseEventTest, GivesTheWindowPositionAndButtons) {
  const MouseCase& c = GetParam();
  MouseEntry m{-1, -1, 0xFFFF};
  ASSERT_EQ(MouseFromEvent(c.event, 3, 40, &m), c.gives);
  if (!c.gives) return;
  EXPECT_EQ(m.col, c.entry.col);
  EXPECT_EQ(m.row, c.entry.row);
  EXPECT_EQ(m.buttons, c.entry.buttons);
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, MouseEventTest,
    ::testing::Values(
        MouseCase{"LeftPress", {10, 45, FROM_LEFT_1ST_BUTTON_PRESSED, 0}, true,
                  {7, 5, 1}},
        MouseCase{"RightPress", {3, 40, RIGHTMOST_BUTTON_PRESSED, 0}, true,
                  {0, 0, 2}},
        MouseCase{"MiddlePress", {3, 40, FROM_LEFT_2ND_BUTTON_PRESSED, 0}, true,
                  {0, 0, 4}},
        MouseCase{"LeftAndRight",
                  {3, 40,
                   FROM_LEFT_1ST_BUTTON_PRESSED | RIGHTMOST_BUTTON_PRESSED, 0},
                  true, {0, 0, 3}},
        MouseCase{"Release", {10, 45, 0, 0}, true, {7, 5, 0}},
        MouseCase{"DoubleClick",
                  {10, 45, FROM_LEFT_1ST_BUTTON_PRESSED, DOUBLE_CLICK}, true,
                  {7, 5, 1}},
        // Buttons past the third are not the dialogs'.
        MouseCase{"FourthButton", {10, 45, FROM_LEFT_3RD_BUTTON_PRESSED, 0},
                  true, {7, 5, 0}},
        // Above the window (the buffer's rows scrolled out of it).
        MouseCase{"AboveTheWindow", {1, 2, FROM_LEFT_1ST_BUTTON_PRESSED, 0},
                  true, {0, 0, 1}},
        MouseCase{"Motion", {10, 45, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED},
                  false, {}},
        MouseCase{"Wheel", {10, 45, 0x00780000, MOUSE_WHEELED}, false, {}},
        MouseCase{"SidewaysWheel", {10, 45, 0, MOUSE_HWHEELED}, false, {}}),
    [](const ::testing::TestParamInfo<MouseCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace platform
