#include "platform/vt/vt_keys.h"

#include <algorithm>
#include <vector>

#include "platform/cp852.h"
#include "platform/pc_keys.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;

// Terminals report no lock keys: every key says Num Lock on.
KeyEntry Entry(uint16_t word, uint8_t mods) {
  return KeyEntry{word, static_cast<uint8_t>(kShiftNumLock | mods)};
}

// The key with the modifiers held, Num Lock on.
KeyEntry KeyWithMods(const PcKey& k, uint8_t mods) {
  return KeyWith(k, static_cast<uint8_t>(kShiftNumLock | mods));
}

// Alt held with a key that came without it; false for a character that has
// no key of its own.
bool WithAlt(KeyEntry* key) {
  const PcKey* k = KeyByScan(static_cast<uint8_t>(key->word >> 8));
  if (k == nullptr) return false;
  *key = KeyWithMods(
      *k, static_cast<uint8_t>((key->shift & ~kShiftNumLock) | kShiftAlt));
  return true;
}

// Control bytes that stand for a key of their own on a terminal.
struct ControlByte {
  uint8_t byte;
  uint8_t scan;
};
constexpr ControlByte kControlBytes[] = {
    {0x0D, kScanEnter},      // also Ctrl+M
    {0x0A, kScanEnter},      // keypad Enter as tmux sends it (also Ctrl+J)
    {0x09, kScanTab},        // also Ctrl+I: a terminal sends the same byte
    {0x7F, kScanBackspace},  // Backspace as most terminals send it
    {0x08, kScanBackspace},  // and as some others do (also Ctrl+H)
    {kEsc, kScanEsc},
};

KeyEntry KeyForChar(uint8_t ch) {
  if (const PolishKey* p = PolishKeyFor(ch))
    return Entry(static_cast<uint16_t>(p->scan << 8 | ch),
                 p->capital ? kShiftShift : 0);
  return Entry(ch, 0);
}

// What one key or character at the start of the input gave.
struct Piece {
  size_t length = 0;  // bytes it takes; 0 while it is not complete
  bool found = false;
  KeyEntry key{};
};

// The key of the byte or UTF-8 character at the start of in. A character
// cut off at the end of the input waits for the rest, and is dropped once
// nothing more came within the wait.
Piece CharAt(std::string_view in, bool waited) {
  Piece piece;
  const uint8_t lead = static_cast<uint8_t>(in[0]);
  if (lead < 0x80) {
    piece.length = 1;
    piece.found = KeyForByte(lead, &piece.key);
    return piece;
  }
  const size_t len = (lead >= 0xC2 && lead <= 0xDF)   ? 2
                     : (lead >= 0xE0 && lead <= 0xEF) ? 3
                     : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                                      : 0;
  if (len == 0) {
    piece.length = 1;  // not the start of a character
    return piece;
  }
  char32_t cp = lead & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    if (i == in.size()) {
      piece.length = waited ? i : 0;
      return piece;
    }
    const uint8_t next = static_cast<uint8_t>(in[i]);
    if ((next & 0xC0) != 0x80) {
      piece.length = i;  // broken off: what follows is read anew
      return piece;
    }
    cp = cp << 6 | (next & 0x3F);
  }
  piece.length = len;
  const int ch = cp >= 0x80 ? Cp852FromCodePoint(cp) : -1;
  if (ch >= 0) {
    piece.found = true;
    piece.key = KeyForChar(static_cast<uint8_t>(ch));
  }
  return piece;
}

// ---- Escape sequences ------------------------------------------------------

enum class SeqState { kComplete, kIncomplete, kMalformed };

struct SeqEnd {
  SeqState state;
  size_t length;  // complete: the whole sequence; malformed: what to drop
};

// Where the CSI or SS3 sequence at the start of in ends.
SeqEnd SequenceEnd(std::string_view in) {
  // Fixed-length forms: the old mouse report (CSI M and three bytes) and
  // the function keys of the Linux console (CSI [ and a letter).
  size_t fixed = 0;
  if (in[1] == '[' && in.size() > 2 && in[2] == 'M') fixed = 6;
  if (in[1] == '[' && in.size() > 2 && in[2] == '[') fixed = 4;
  if (fixed != 0)
    return {in.size() >= fixed ? SeqState::kComplete : SeqState::kIncomplete,
            fixed};
  // Parameter and intermediate bytes, then one final byte. A byte that
  // belongs to neither ends a malformed sequence before it.
  for (size_t i = 2; i < in.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(in[i]);
    if (b >= 0x40 && b <= 0x7E) return {SeqState::kComplete, i + 1};
    if (b < 0x20 || b > 0x3F) return {SeqState::kMalformed, i};
  }
  return {SeqState::kIncomplete, in.size()};
}

// The numbers of a parameter text "1;5", an empty field as 0.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> numbers(1, 0);
  for (const char c : params) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 99999);
    }
  }
  return numbers;
}

// The xterm modifier parameter (1 + 1 Shift, 2 Alt, 4 Ctrl, 8 Meta; 0 or 1
// for none) as shift-state bits, Meta counting as Alt; false for a value
// that is no modifier.
bool ModifierBits(int param, uint8_t* bits) {
  if (param > 16) return false;
  const int m = param > 1 ? param - 1 : 0;
  *bits = 0;
  if (m & 1) *bits |= kShiftShift;
  if (m & (2 | 8)) *bits |= kShiftAlt;
  if (m & 4) *bits |= kShiftCtrl;
  return true;
}

// Keys of CSI and SS3 sequences: named by the final byte, or by the first
// number of a CSI sequence that ends in "~".
struct SequenceKey {
  int code;
  uint8_t scan;
};
constexpr SequenceKey kFinalKeys[] = {
    {'A', 0x48},      // Up
    {'B', 0x50},      // Down
    {'C', 0x4D},      // Right
    {'D', 0x4B},      // Left
    {'H', 0x47},      // Home
    {'F', 0x4F},      // End
    {'P', kScanF1},   // F1
    {'Q', 0x3C},      // F2
    {'R', 0x3D},      // F3
    {'S', 0x3E},      // F4
    {'Z', kScanTab},  // Shift+Tab
};
// 1 and 7 Home, 4 and 8 End (VT220 and rxvt), 2 Insert, 3 Delete, 5 Page
// Up, 6 Page Down, 11 to 15 and 17 to 21 F1 to F10, 23 and 24 F11 and F12.
constexpr SequenceKey kTildeKeys[] = {
    {1, 0x47},  {2, 0x52},  {3, 0x53},  {4, 0x4F},  {5, 0x49},
    {6, 0x51},  {7, 0x47},  {8, 0x4F},  {11, 0x3B}, {12, 0x3C},
    {13, 0x3D}, {14, 0x3E}, {15, 0x3F}, {17, 0x40}, {18, 0x41},
    {19, 0x42}, {20, 0x43}, {21, 0x44}, {23, 0x57}, {24, 0x58},
};

template <size_t N>
uint8_t ScanFor(const SequenceKey (&table)[N], int code) {
  for (const SequenceKey& k : table)
    if (k.code == code) return k.scan;
  return 0;
}

}  // namespace

bool KeyForByte(uint8_t byte, KeyEntry* out) {
  for (const ControlByte& c : kControlBytes) {
    if (c.byte == byte) {
      *out = KeyWithMods(*KeyByScan(c.scan), 0);
      return true;
    }
  }
  for (const PcKey& k : PcKeys()) {
    if (byte < 0x20) {
      // Ctrl with the first key whose combination gives this character.
      if (k.ctrl != 0 && (k.ctrl & 0xFF) == byte && (k.plain & 0xFF) != 0) {
        *out = Entry(k.ctrl, kShiftCtrl);
        return true;
      }
    } else if (byte < 0x7F) {
      if ((k.plain & 0xFF) == byte) {
        *out = Entry(k.plain, 0);
        return true;
      }
      if ((k.shift & 0xFF) == byte) {
        *out = Entry(k.shift, kShiftShift);
        return true;
      }
    }
  }
  return false;
}

void VtKeyDecoder::Feed(std::string_view bytes, int64_t now_ms) {
  if (bytes.empty()) return;
  input_.append(bytes);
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

bool VtKeyDecoder::PollMouse(int64_t now_ms, MouseEntry* out) {
  Decode(now_ms);
  if (mice_.empty()) return false;
  *out = mice_.front();
  mice_.pop_front();
  return true;
}

void VtKeyDecoder::Discard(int64_t now_ms) {
  Decode(std::max(now_ms, last_feed_ms_ + kEscWaitMs));
  keys_.clear();
  mice_.clear();
}

void VtKeyDecoder::Decode(int64_t now_ms) {
  const bool waited = now_ms - last_feed_ms_ >= kEscWaitMs;
  size_t done = 0;
  while (done < input_.size()) {
    const std::string_view in = std::string_view(input_).substr(done);
    size_t taken = 0;
    if (in[0] == kEsc) {
      taken = TakeEscape(in, waited);
    } else {
      const Piece piece = CharAt(in, waited);
      if (piece.found) keys_.push_back(piece.key);
      taken = piece.length;
    }
    if (taken == 0) break;
    done += taken;
  }
  input_.erase(0, done);
}

size_t VtKeyDecoder::TakeEscape(std::string_view in, bool waited) {
  // Esc alone is the Esc key once nothing followed it within the wait. Of
  // Esc, Esc the first one is the Esc key whatever follows.
  if (in.size() == 1 || in[1] == kEsc) {
    if (in.size() == 1 && !waited) return 0;
    keys_.push_back(KeyWithMods(*KeyByScan(kScanEsc), 0));
    return 1;
  }
  if (in[1] == '[' || in[1] == 'O') {
    const SeqEnd end = SequenceEnd(in);
    if (end.state == SeqState::kComplete)
      TakeSequence(in.substr(0, end.length));
    if (end.state != SeqState::kIncomplete) return end.length;
    if (!waited) return 0;
    // Nothing more came: Esc with "[" or "O" alone was Alt with that key;
    // a longer beginning of a sequence is dropped.
    if (in.size() > 2) return in.size();
  }
  // Esc before a key: Alt with that key.
  const Piece piece = CharAt(in.substr(1), waited);
  if (piece.length == 0) return 0;
  KeyEntry key = piece.key;
  if (piece.found && WithAlt(&key)) keys_.push_back(key);
  return 1 + piece.length;
}

void VtKeyDecoder::TakeSequence(std::string_view seq) {
  const bool csi = seq[1] == '[';
  const char final = seq.back();
  if (csi && seq[2] == 'M') {
    // The old mouse report: the button + 32, the column + 33, the row + 33;
    // button 3 releases whatever was held.
    const int b = static_cast<uint8_t>(seq[3]) - 32;
    const int col = static_cast<uint8_t>(seq[4]) - 33;
    const int row = static_cast<uint8_t>(seq[5]) - 33;
    if ((b & (32 | 64)) == 0) {
      const int button = b & 3;
      Mouse(button == 3 ? -1 : button, button != 3, col, row);
    }
    return;
  }
  if (csi && seq[2] == '[') {
    // The Linux console's F1 to F5: CSI [ A to E.
    if (final >= 'A' && final <= 'E')
      keys_.push_back(KeyWithMods(*KeyByScan(kScanF1 + (final - 'A')), 0));
    return;
  }
  const std::string_view params = seq.substr(2, seq.size() - 3);
  if (csi && !params.empty() && params[0] == '<') {
    // SGR mouse report: button; column; row (1-based), M press, m release.
    // Motion (32), the wheel (64) and buttons past the third (128) are not
    // looked at.
    const std::vector<int> n = Numbers(params.substr(1));
    if ((final != 'M' && final != 'm') || n.size() != 3) return;
    const int b = n[0];
    if ((b & (32 | 64 | 128)) == 0 && (b & 3) != 3)
      Mouse(b & 3, final == 'M', n[1] - 1, n[2] - 1);
    return;
  }
  // The keypad in application mode (SS3 and a letter): Enter, and the
  // character of each other key.
  if (!csi && seq.size() == 3) {
    static constexpr std::string_view kKeypad = "jklmnopqrstuvwxyX";
    static constexpr std::string_view kChars = "*+,-./0123456789=";
    KeyEntry key{};
    if (final == 'M') {
      keys_.push_back(KeyWithMods(*KeyByScan(kScanEnter), 0));
      return;
    }
    const size_t at = kKeypad.find(final);
    if (at != std::string_view::npos &&
        KeyForByte(static_cast<uint8_t>(kChars[at]), &key)) {
      keys_.push_back(key);
      return;
    }
  }
  // Keys carry only numbers; anything else (answers to queries, private and
  // intermediate bytes) is no key.
  if (params.find_first_not_of("0123456789;") != std::string_view::npos) return;
  const std::vector<int> n = Numbers(params);
  // CSI 15;5~: the key's number, then the modifier. CSI 1;5A and SS3 5A:
  // the modifier last.
  uint8_t scan = 0;
  int modifier = 0;
  if (csi && final == '~') {
    scan = ScanFor(kTildeKeys, n[0]);
    if (n.size() > 1) modifier = n[1];
  } else {
    scan = ScanFor(kFinalKeys, final);
    modifier = n.back();
  }
  uint8_t mods = 0;
  if (scan == 0 || !ModifierBits(modifier, &mods)) return;
  if (final == 'Z') mods |= kShiftShift;
  keys_.push_back(KeyWithMods(*KeyByScan(scan), mods));
}

void VtKeyDecoder::Mouse(int button, bool press, int col, int row) {
  constexpr uint16_t kButtonBits[] = {1, 4, 2};  // left, middle, right
  if (button < 0) {
    held_ = 0;
  } else if (press) {
    held_ |= kButtonBits[button];
  } else {
    held_ &= static_cast<uint16_t>(~kButtonBits[button]);
  }
  mice_.push_back(MouseEntry{std::max(col, 0), std::max(row, 0), held_});
}

}  // namespace platform
