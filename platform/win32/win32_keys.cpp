#include "platform/win32/win32_keys.h"

#include <windows.h>

#include <algorithm>

#include "platform/cp852.h"
#include "platform/pc_keys.h"

namespace platform {

namespace {

constexpr uint32_t kAnyAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr uint32_t kAnyCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

bool IsModifierKey(uint16_t vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// The scan code of the key that types an ASCII character, for events that
// come without one (text pasted or sent by a program); 0 when no key of the
// tables types it.
uint8_t ScanOfAscii(uint8_t ch) {
  for (const PcKey& k : PcKeys())
    if ((k.plain & 0xFF) == ch || (k.shift & 0xFF) == ch) return k.scan;
  return 0;
}

// A character typed on a key: the key's scan code with the character.
bool CharEntry(uint16_t scan, char16_t ch, uint8_t shift, KeyEntry* out) {
  const int byte = Cp852FromCodePoint(ch);
  if (byte < 0) return false;
  uint8_t key = static_cast<uint8_t>(scan);
  if (key == 0) {
    if (const PolishKey* p = PolishKeyFor(static_cast<uint8_t>(byte))) {
      key = p->scan;
    } else if (byte < 0x80) {
      key = ScanOfAscii(static_cast<uint8_t>(byte));
    }
  }
  *out = KeyEntry{static_cast<uint16_t>(key << 8 | byte), shift};
  return true;
}

}  // namespace

uint8_t ShiftStateFor(uint32_t state) {
  uint8_t shift = 0;
  if (state & SHIFT_PRESSED) shift |= kShiftShift;
  if (state & kAnyCtrl) shift |= kShiftCtrl;
  if (state & kAnyAlt) shift |= kShiftAlt;
  if (state & SCROLLLOCK_ON) shift |= kShiftScrollLock;
  if (state & NUMLOCK_ON) shift |= kShiftNumLock;
  if (state & CAPSLOCK_ON) shift |= kShiftCapsLock;
  return shift;
}

bool KeyFromEvent(const ConsoleKeyEvent& e, KeyEntry* out) {
  const uint8_t shift = ShiftStateFor(e.control_state);
  if (!e.down) {
    // Alt with digits on the number pad: the character comes with the
    // release of Alt.
    if (e.virtual_key == VK_MENU && e.ch != 0)
      return CharEntry(0, e.ch, static_cast<uint8_t>(shift & ~kShiftAlt),
                       out);
    return false;
  }
  if (IsModifierKey(e.virtual_key) || e.virtual_key == VK_CANCEL) return false;
  const bool alt = (e.control_state & kAnyAlt) != 0;
  const bool ctrl = (e.control_state & kAnyCtrl) != 0;
  const bool printable = e.ch >= 0x20 && e.ch != 0x7F;
  if (printable && (!alt || ctrl)) return CharEntry(e.scan, e.ch, shift, out);
  if (const PcKey* k = KeyByScan(static_cast<uint8_t>(e.scan))) {
    *out = KeyWith(*k, shift);
    return true;
  }
  // A key the tables lack that still typed something (a control character
  // of another layout, Alt with a key of the number pad).
  if (e.ch != 0 && e.ch < 0x80) {
    *out = KeyEntry{static_cast<uint16_t>((e.scan & 0xFF) << 8 | e.ch), shift};
    return true;
  }
  return false;
}

bool MouseFromEvent(const ConsoleMouseEvent& e, int left, int top,
                    MouseEntry* out) {
  if (e.flags != 0 && e.flags != DOUBLE_CLICK) return false;
  constexpr uint32_t kButtons = FROM_LEFT_1ST_BUTTON_PRESSED |
                                RIGHTMOST_BUTTON_PRESSED |
                                FROM_LEFT_2ND_BUTTON_PRESSED;
  *out = MouseEntry{std::max(e.x - left, 0), std::max(e.y - top, 0),
                    static_cast<uint16_t>(e.buttons & kButtons)};
  return true;
}

}  // namespace platform
