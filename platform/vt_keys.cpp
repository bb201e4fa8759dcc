#include "platform/vt_keys.h"

#include <algorithm>
#include <vector>

#include "platform/cp852.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;

// The key words of a PC keyboard's keys: alone, with Shift, with Ctrl (0
// where the combination gives nothing) and with Alt.
struct PcKey {
  uint8_t scan;
  uint16_t plain, shift, ctrl, alt;
};
// The letters come first: a control byte is the Ctrl combination of the
// first key that gives it, so 0x0A is Ctrl+J rather than Ctrl+Enter.
constexpr PcKey kPcKeys[] = {
    {0x1E, 0x1E61, 0x1E41, 0x1E01, 0x1E00},  // A
    {0x30, 0x3062, 0x3042, 0x3002, 0x3000},  // B
    {0x2E, 0x2E63, 0x2E43, 0x2E03, 0x2E00},  // C
    {0x20, 0x2064, 0x2044, 0x2004, 0x2000},  // D
    {0x12, 0x1265, 0x1245, 0x1205, 0x1200},  // E
    {0x21, 0x2166, 0x2146, 0x2106, 0x2100},  // F
    {0x22, 0x2267, 0x2247, 0x2207, 0x2200},  // G
    {0x23, 0x2368, 0x2348, 0x2308, 0x2300},  // H
    {0x17, 0x1769, 0x1749, 0x1709, 0x1700},  // I
    {0x24, 0x246A, 0x244A, 0x240A, 0x2400},  // J
    {0x25, 0x256B, 0x254B, 0x250B, 0x2500},  // K
    {0x26, 0x266C, 0x264C, 0x260C, 0x2600},  // L
    {0x32, 0x326D, 0x324D, 0x320D, 0x3200},  // M
    {0x31, 0x316E, 0x314E, 0x310E, 0x3100},  // N
    {0x18, 0x186F, 0x184F, 0x180F, 0x1800},  // O
    {0x19, 0x1970, 0x1950, 0x1910, 0x1900},  // P
    {0x10, 0x1071, 0x1051, 0x1011, 0x1000},  // Q
    {0x13, 0x1372, 0x1352, 0x1312, 0x1300},  // R
    {0x1F, 0x1F73, 0x1F53, 0x1F13, 0x1F00},  // S
    {0x14, 0x1474, 0x1454, 0x1414, 0x1400},  // T
    {0x16, 0x1675, 0x1655, 0x1615, 0x1600},  // U
    {0x2F, 0x2F76, 0x2F56, 0x2F16, 0x2F00},  // V
    {0x11, 0x1177, 0x1157, 0x1117, 0x1100},  // W
    {0x2D, 0x2D78, 0x2D58, 0x2D18, 0x2D00},  // X
    {0x15, 0x1579, 0x1559, 0x1519, 0x1500},  // Y
    {0x2C, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // Z
    {0x02, 0x0231, 0x0221, 0, 0x7800},       // 1
    {0x03, 0x0332, 0x0340, 0x0300, 0x7900},  // 2
    {0x04, 0x0433, 0x0423, 0, 0x7A00},       // 3
    {0x05, 0x0534, 0x0524, 0, 0x7B00},       // 4
    {0x06, 0x0635, 0x0625, 0, 0x7C00},       // 5
    {0x07, 0x0736, 0x075E, 0x071E, 0x7D00},  // 6
    {0x08, 0x0837, 0x0826, 0, 0x7E00},       // 7
    {0x09, 0x0938, 0x092A, 0, 0x7F00},       // 8
    {0x0A, 0x0A39, 0x0A28, 0, 0x8000},       // 9
    {0x0B, 0x0B30, 0x0B29, 0, 0x8100},       // 0
    {0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // -
    {0x0D, 0x0D3D, 0x0D2B, 0, 0x8300},       // =
    {0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // [
    {0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ]
    {0x27, 0x273B, 0x273A, 0, 0x2700},       // ;
    {0x28, 0x2827, 0x2822, 0, 0x2800},       // '
    {0x29, 0x2960, 0x297E, 0, 0x2900},       // `
    {0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // backslash
    {0x33, 0x332C, 0x333C, 0, 0x3300},       // ,
    {0x34, 0x342E, 0x343E, 0, 0x3400},       // .
    {0x35, 0x352F, 0x353F, 0, 0x3500},       // /
    {0x01, 0x011B, 0x011B, 0x011B, 0x0100},  // Esc
    {0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
    {0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab
    {0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
    {0x39, 0x3920, 0x3920, 0x3920, 0x3920},  // Space
    {0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C, 0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D, 0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E, 0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F, 0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x40, 0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x41, 0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x42, 0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x43, 0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x44, 0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x57, 0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x58, 0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    {0x47, 0x4700, 0x4700, 0x7700, 0x9700},  // Home
    {0x48, 0x4800, 0x4800, 0x8D00, 0x9800},  // Up
    {0x49, 0x4900, 0x4900, 0x8400, 0x9900},  // PageUp
    {0x4B, 0x4B00, 0x4B00, 0x7300, 0x9B00},  // Left
    {0x4D, 0x4D00, 0x4D00, 0x7400, 0x9D00},  // Right
    {0x4F, 0x4F00, 0x4F00, 0x7500, 0x9F00},  // End
    {0x50, 0x5000, 0x5000, 0x9100, 0xA000},  // Down
    {0x51, 0x5100, 0x5100, 0x7600, 0xA100},  // PageDown
    {0x52, 0x5200, 0x5200, 0x9200, 0xA200},  // Insert
    {0x53, 0x5300, 0x5300, 0x9300, 0xA300},  // Delete
};

constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanF1 = 0x3B;

const PcKey* KeyByScan(uint8_t scan) {
  for (const PcKey& k : kPcKeys)
    if (k.scan == scan) return &k;
  return nullptr;
}

KeyEntry Entry(uint16_t word, uint8_t mods) {
  return KeyEntry{word, static_cast<uint8_t>(kShiftNumLock | mods)};
}

// The key with the modifiers held, as a PC reports the combination: Alt
// wins over Ctrl, Ctrl over Shift; the state has every bit held.
KeyEntry KeyWith(const PcKey& k, uint8_t mods) {
  uint16_t word = k.plain;
  if (mods & kShiftAlt) {
    word = k.alt;
  } else if ((mods & kShiftCtrl) && k.ctrl != 0) {
    word = k.ctrl;
  } else if (mods & kShiftShift) {
    word = k.shift;
  }
  return Entry(word, mods);
}

// Alt held with a key that came without it; false for a character that has
// no key of its own.
bool WithAlt(KeyEntry* key) {
  const PcKey* k = KeyByScan(static_cast<uint8_t>(key->word >> 8));
  if (k == nullptr) return false;
  *key = KeyWith(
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
    {0x09, kScanTab},        // also Ctrl+I: a terminal sends the same byte
    {0x7F, kScanBackspace},  // Backspace as most terminals send it
    {0x08, kScanBackspace},  // and as some others do (also Ctrl+H)
    {kEsc, kScanEsc},
};

// The Polish letters of code page 852 and the key that gives each with
// AltGr on a Polish keyboard (ź on X).
struct PolishKey {
  uint8_t ch;
  uint8_t scan;
  bool capital;
};
constexpr PolishKey kPolishKeys[] = {
    {0xA5, 0x1E, false}, {0xA4, 0x1E, true},  // ą Ą
    {0x86, 0x2E, false}, {0x8F, 0x2E, true},  // ć Ć
    {0xA9, 0x12, false}, {0xA8, 0x12, true},  // ę Ę
    {0x88, 0x26, false}, {0x9D, 0x26, true},  // ł Ł
    {0xE4, 0x31, false}, {0xE3, 0x31, true},  // ń Ń
    {0xA2, 0x18, false}, {0xE0, 0x18, true},  // ó Ó
    {0x98, 0x1F, false}, {0x97, 0x1F, true},  // ś Ś
    {0xBE, 0x2C, false}, {0xBD, 0x2C, true},  // ż Ż
    {0xAB, 0x2D, false}, {0x8D, 0x2D, true},  // ź Ź
};

KeyEntry KeyForChar(uint8_t ch) {
  for (const PolishKey& p : kPolishKeys)
    if (p.ch == ch)
      return Entry(static_cast<uint16_t>(p.scan << 8 | ch),
                   p.capital ? kShiftShift : 0);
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
      *out = KeyWith(*KeyByScan(c.scan), 0);
      return true;
    }
  }
  for (const PcKey& k : kPcKeys) {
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
    keys_.push_back(KeyWith(*KeyByScan(kScanEsc), 0));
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
      keys_.push_back(KeyWith(*KeyByScan(kScanF1 + (final - 'A')), 0));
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
  keys_.push_back(KeyWith(*KeyByScan(scan), mods));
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
