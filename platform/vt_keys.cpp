#include "platform/vt_keys.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Scan codes of the letter keys, 'a' to 'z'.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,
                                     0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31,
                                     0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16,
                                     0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The other keys with a printable character: the character without and
// with Shift, and the scan code.
struct CharKey {
  char plain;
  char shifted;
  uint8_t scan;
};
constexpr CharKey kCharKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06}, {'6', '^', 0x07},  {'7', '&', 0x08}, {'8', '*', 0x09},
    {'9', '(', 0x0A}, {'0', ')', 0x0B},  {'-', '_', 0x0C}, {'=', '+', 0x0D},
    {'[', '{', 0x1A}, {']', '}', 0x1B},  {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33}, {'.', '>', 0x34},
    {'/', '?', 0x35}, {' ', ' ', 0x39},
};

// Keys whose byte is a control character: the byte, the scan code and the
// key word's character.
struct ControlKey {
  uint8_t byte;
  uint8_t scan;
  uint8_t ch;
};
constexpr ControlKey kControlKeys[] = {
    {0x0D, 0x1C, 0x0D},  // Enter
    {0x09, 0x0F, 0x09},  // Tab
    {0x7F, 0x0E, 0x08},  // Backspace as most terminals send it
    {0x08, 0x0E, 0x08},  // and as some others do
    {kEsc, 0x01, kEsc},
};

KeyEntry Key(uint8_t scan, uint8_t ch, uint8_t shift) {
  return KeyEntry{static_cast<uint16_t>(scan << 8 | ch),
                  static_cast<uint8_t>(kShiftNumLock | shift)};
}

}  // namespace

bool KeyForByte(uint8_t byte, KeyEntry* out) {
  for (const ControlKey& k : kControlKeys) {
    if (byte == k.byte) {
      *out = Key(k.scan, k.ch, 0);
      return true;
    }
  }
  if (byte >= 'a' && byte <= 'z') {
    *out = Key(kLetterScan[byte - 'a'], byte, 0);
    return true;
  }
  if (byte >= 'A' && byte <= 'Z') {
    *out = Key(kLetterScan[byte - 'A'], byte, kShiftShift);
    return true;
  }
  if (byte >= 0x01 && byte <= 0x1A) {  // Ctrl with a letter
    *out = Key(kLetterScan[byte - 1], byte, kShiftCtrl);
    return true;
  }
  for (const CharKey& k : kCharKeys) {
    if (byte == static_cast<uint8_t>(k.plain)) {
      *out = Key(k.scan, byte, 0);
      return true;
    }
    if (byte == static_cast<uint8_t>(k.shifted)) {
      *out = Key(k.scan, byte, kShiftShift);
      return true;
    }
  }
  return false;
}

void VtKeyDecoder::Feed(std::string_view bytes, int64_t now_ms) {
  if (bytes.empty()) return;
  input_.insert(input_.end(), bytes.begin(), bytes.end());
  last_feed_ms_ = now_ms;
}

bool VtKeyDecoder::KeyWaiting(int64_t now_ms) {
  Decode(now_ms);
  return !keys_.empty();
}

bool VtKeyDecoder::PollKey(int64_t now_ms, KeyEntry* out) {
  Decode(now_ms);
  if (keys_.empty()) return false;
  *out = keys_.front();
  keys_.pop_front();
  return true;
}

void VtKeyDecoder::Decode(int64_t now_ms) {
  const bool waited = now_ms - last_feed_ms_ >= kEscWaitMs;
  while (!input_.empty()) {
    // Esc, Esc: the first one is the Esc key whatever follows.
    if (input_.front() == kEsc && !(input_.size() > 1 && input_[1] == kEsc)) {
      const size_t len = input_.size() > 1 ? SequenceLength() : 0;
      if (len > 0) {
        // A whole escape sequence: not decoded into keys yet.
        input_.erase(input_.begin(), input_.begin() + static_cast<long>(len));
        continue;
      }
      // A lone Esc, or a sequence that never completed: once the wait is
      // over the Esc is a key and what followed it is read as typed.
      if (!waited) return;
    }
    KeyEntry key;
    if (KeyForByte(input_.front(), &key)) keys_.push_back(key);
    input_.pop_front();
  }
}

size_t VtKeyDecoder::SequenceLength() const {
  const uint8_t intro = input_[1];
  if (intro == 'O') return input_.size() >= 3 ? 3 : 0;  // SS3 and one byte
  if (intro != '[') return 2;                           // Esc with a key
  // CSI: parameter and intermediate bytes, then one final byte. A byte
  // that belongs to neither ends a malformed sequence before it.
  for (size_t i = 2; i < input_.size(); ++i) {
    const uint8_t b = input_[i];
    if (b >= 0x40 && b <= 0x7E) return i + 1;
    if (b < 0x20 || b > 0x3F) return i;
  }
  return 0;
}

}  // namespace platform
