// Windows console input records to PC key entries and mouse entries.
//
// Pure translation, without system calls, so that it can be checked case by
// case. A key event of the console carries the key's real scan code, its
// virtual key, the character it typed (UTF-16) and the control-key state;
// the entry keeps the scan code and builds the shift-state byte from the
// state:
//
// - a printable character typed without Alt, or with AltGr (Ctrl and Alt
//   together, as Windows reports AltGr), is the key's scan code with that
//   character in code page 852; a character the code page lacks is dropped.
//   Caps Lock is already in the character the console reports;
// - every other key is the key word of the PC key tables for its scan code
//   and the state (Alt wins over Ctrl, Ctrl over Shift): Ctrl+I is 0x1709,
//   not Tab; Alt+A is 0x1E00; Shift+Tab is 0x0F00;
// - modifier keys alone, key releases and keys the tables lack that type
//   nothing give no entry; a character entered with Alt and the number pad
//   arrives on the release of Alt and is taken there.
//
// Mouse events: presses and releases (and double clicks, which are
// presses) with the buttons held after the change (1 left, 2 right, 4
// middle); motion and wheel events are dropped. Positions are made relative
// to the console's window.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// The fields of a console key event that the translation looks at.
struct ConsoleKeyEvent {
  bool down;
  uint16_t virtual_key;
  uint16_t scan;
  char16_t ch;
  uint32_t control_state;
};

// The shift-state byte of a control-key state: Shift 0x03, Ctrl 0x04,
// Alt 0x08, Scroll Lock 0x10, Num Lock 0x20, Caps Lock 0x40.
uint8_t ShiftStateFor(uint32_t control_state);

// The key entry of a key event; false when the event gives none.
bool KeyFromEvent(const ConsoleKeyEvent& event, KeyEntry* out);

// The fields of a console mouse event that the translation looks at.
struct ConsoleMouseEvent {
  int x, y;  // in the console's buffer
  uint32_t buttons;
  uint32_t flags;
};

// The mouse entry of a mouse event, its position taken relative to the
// window's top-left cell (left, top) in the buffer; false for motion and
// the wheel.
bool MouseFromEvent(const ConsoleMouseEvent& event, int left, int top,
                    MouseEntry* out);

}  // namespace platform
