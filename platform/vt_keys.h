// Terminal input bytes to PC key entries.
//
// A pure decoder: it is fed the bytes read from the terminal and asked for
// keys with the present time, so that a lone Esc (one not followed by the
// rest of an escape sequence within kEscWaitMs) can be told from the start
// of a sequence. It knows the plain keys so far: printable ASCII, Enter,
// Tab, Backspace, Esc and Ctrl with a letter; escape sequences (cursor and
// function keys, Alt, mouse reports) are taken off the input whole and give
// nothing yet, and so do bytes of other characters.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// The shift-state byte that comes with a key: Num Lock on, plus the Shift or
// Ctrl bits that the character shows were held.
constexpr uint8_t kShiftNumLock = 0x20;
constexpr uint8_t kShiftShift = 0x03;
constexpr uint8_t kShiftCtrl = 0x04;

// The PC key of one input byte (its key word and shift-state byte); false
// for a byte that is not a key on its own.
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

 private:
  // Decodes what the input holds into keys, as far as it can at now_ms.
  void Decode(int64_t now_ms);
  // Length of the escape sequence at the start of the input; 0 while it is
  // not complete yet.
  size_t SequenceLength() const;

  std::deque<uint8_t> input_;
  int64_t last_feed_ms_ = 0;
  std::deque<KeyEntry> keys_;
};

}  // namespace platform
