// Terminal input bytes to PC key entries and mouse entries.
//
// A pure decoder: it is fed the bytes read from the terminal and asked for
// entries with the present time, so that a lone Esc (one not followed by the
// rest of an escape sequence within kEscWaitMs) can be told from the start
// of a sequence. Keys come as a PC keyboard reports them (key word = scan
// code * 256 + character, and the shift-state byte):
//
// - printable ASCII with the scan code of its key, Shift for the shifted
//   characters; Enter (CR, and LF, as tmux sends keypad Enter), Tab,
//   Backspace (0x7F or 0x08), Esc; the other control bytes as Ctrl with the
//   key that gives them (0x01-0x1A Ctrl+A..Z, 0x00 Ctrl+2). A terminal sends
//   Ctrl+I as Tab, Ctrl+M as Enter, Ctrl+J as LF and Ctrl+H as Backspace, so
//   those four never arrive as Ctrl keys;
// - the keypad in application mode (SS3 M Enter, SS3 j to y and X its
//   operators, digits and '='): Enter, and the key of each character;
// - cursor, editing and function keys in their CSI and SS3 forms, with the
//   xterm modifier parameter (CSI 1;5A is Ctrl+Up) choosing the key word of
//   that combination as a PC gives it; CSI Z is Shift+Tab;
// - Esc followed by a key is Alt with that key (Alt+letter: the letter's
//   scan code, character 0, Alt bit 0x08 plus the Shift bits of the letter);
// - a character of code page 852 typed as UTF-8 arrives as that code page
//   852 character. The Polish letters come with the scan code of the key
//   that gives them with AltGr on a Polish keyboard (the letter's own key,
//   X for ź and Ź; the same keys as the Alt letters of the dialogs), the
//   capitals with Shift; every other character with scan code 0, as a PC
//   gives a character entered with Alt and the number pad. Characters the
//   code page lacks are dropped.
//
// Terminals report neither Num Lock nor Caps Lock: every key says Num Lock
// on and Caps Lock off (so Alt+Shift+A has the state 0x2B, as on a PC with
// Num Lock on).
//
// Mouse: xterm SGR reports (CSI < b ; x ; y M for a press, m for a release)
// and, from terminals without them, the older CSI M b x y. Buttons 0, 1 and
// 2 are the left, middle and right one (bits 1, 4 and 2); an entry carries
// the buttons held down after the change, so a release of the only button
// held is an entry with no button down. Motion and wheel reports are
// dropped. Positions are 0-based.
//
// A sequence the decoder does not know is dropped whole; its bytes never
// arrive as keys.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/pc_keys.h"
#include "platform/platform.h"

namespace platform {

// The PC key of one input byte (its key word and shift-state byte); false
// for a byte that is not a key on its own (the bytes of UTF-8 characters).
bool KeyForByte(uint8_t byte, KeyEntry* out);

class VtKeyDecoder {
 public:
  static constexpr int kEscWaitMs = 30;

  // Bytes read from the terminal at now_ms.
  void Feed(std::string_view bytes, int64_t now_ms);

  // Whether a key can be taken at now_ms (takes nothing).
  bool KeyWaiting(int64_t now_ms);
  // Takes the next key; false when none is ready at now_ms.
  bool PollKey(int64_t now_ms, KeyEntry* out);
  // Takes the next mouse entry; false when none is ready at now_ms.
  bool PollMouse(int64_t now_ms, MouseEntry* out);
  // Drops every key and mouse entry fed so far; a lone Esc at the end counts
  // as typed (it is not waited on), so nothing fed before comes out later.
  void Discard(int64_t now_ms);

 private:
  // Decodes what the input holds, as far as it can at now_ms.
  void Decode(int64_t now_ms);
  // Takes what the escape sequence at the start of in gives; returns the
  // bytes it took, 0 while it waits for more.
  size_t TakeEscape(std::string_view in, bool waited);
  // A whole CSI or SS3 sequence: a key, a mouse report or nothing.
  void TakeSequence(std::string_view seq);
  // A mouse report: button 0, 1 or 2 pressed or released, or with release
  // and button -1 every button released.
  void Mouse(int button, bool press, int col, int row);

  std::string input_;
  int64_t last_feed_ms_ = 0;
  std::deque<KeyEntry> keys_;
  std::deque<MouseEntry> mice_;
  uint16_t held_ = 0;  // mouse buttons down
};

}  // namespace platform
