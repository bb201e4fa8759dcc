// The keys of a PC keyboard as its keyboard queue reports them, whatever
// the host: the key word of each key alone and with Shift, Ctrl or Alt (scan
// code * 256 + character), the bits of the shift-state byte, and the keys
// that give the Polish letters of code page 852. A host's key input (the
// terminal's bytes, a Windows console's key events) is turned into these
// entries with the tables here, and the dialogs read the entries by the
// names and the letters here.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace platform {

// Bits of the shift-state byte.
constexpr uint8_t kShiftShift = 0x03;  // either Shift key
constexpr uint8_t kShiftCtrl = 0x04;
constexpr uint8_t kShiftAlt = 0x08;
constexpr uint8_t kShiftScrollLock = 0x10;
constexpr uint8_t kShiftNumLock = 0x20;
constexpr uint8_t kShiftCapsLock = 0x40;

// Scan codes of keys that have a meaning of their own.
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanF1 = 0x3B;

// Key words of keys that code names on their own (scan code * 256 +
// character, as the table gives them).
constexpr uint16_t kKeyEsc = 0x011B;
constexpr uint16_t kKeyEnter = 0x1C0D;
constexpr uint16_t kKeySpace = 0x3920;
constexpr uint16_t kKeyTab = 0x0F09;
constexpr uint16_t kKeyShiftTab = 0x0F00;
constexpr uint16_t kKeyBackspace = 0x0E08;
constexpr uint16_t kKeyUp = 0x4800;
constexpr uint16_t kKeyDown = 0x5000;
constexpr uint16_t kKeyLeft = 0x4B00;
constexpr uint16_t kKeyRight = 0x4D00;
constexpr uint16_t kKeyInsert = 0x5200;
constexpr uint16_t kKeyF1 = 0x3B00;
constexpr uint16_t kKeyCtrlI = 0x1709;
constexpr uint16_t kKeyCtrlQ = 0x1011;
// The word the dialogs give Shift+Insert: a word of its own, which no key
// of the table reports.
constexpr uint16_t kKeyShiftInsert = 0x0500;

// The key words of a PC keyboard's key: alone, with Shift, with Ctrl (0
// where the combination gives nothing) and with Alt.
struct PcKey {
  uint8_t scan;
  uint16_t plain, shift, ctrl, alt;
};

// Every key of the table. The letters come first: a control character is
// the Ctrl combination of the first key that gives it, so 0x0A is Ctrl+J
// rather than Ctrl+Enter.
std::span<const PcKey> PcKeys();

// The key of a scan code; nullptr for one the table lacks.
const PcKey* KeyByScan(uint8_t scan);

// The key with the shift state held, as a PC reports the combination: Alt
// wins over Ctrl, Ctrl over Shift. The entry carries the state unchanged.
KeyEntry KeyWith(const PcKey& k, uint8_t shift);

// A letter of code page 852 on a letter key with Alt: the Polish letters
// on their own letter's key (X for ź and Ź), which a Polish keyboard types
// with AltGr and Shift, and § on P, which no key types.
struct AltLetter {
  uint8_t scan;
  uint8_t small;
  uint8_t capital;
  bool typed;  // a Polish keyboard types it (AltGr)
};

// Every letter of the table, in its order.
std::span<const AltLetter> AltLetters();

// The letter of the key whose Alt word is word (Alt+A 0x1E00 gives ą Ą);
// nullptr for a word that is no Alt word of a letter key of the table.
const AltLetter* AltLetterFor(uint16_t word);

// A Polish letter of code page 852 and the key that gives it with AltGr on
// a Polish keyboard (the letter's own key, X for ź and Ź); the capitals come
// with Shift. One entry for each typed letter of AltLetters, small and
// capital.
struct PolishKey {
  uint8_t ch;
  uint8_t scan;
  bool capital;
};

// The Polish letter ch; nullptr for any other character.
const PolishKey* PolishKeyFor(uint8_t ch);

}  // namespace platform
