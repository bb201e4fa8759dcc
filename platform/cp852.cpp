#include "platform/cp852.h"

#include <array>

namespace platform {

namespace {

struct GlyphTable {
  std::array<std::string, 256> utf8;
  GlyphTable() {
    for (int i = 0; i < 256; ++i) AppendUtf8(utf8[i], kCp852Glyph[i]);
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string_view GlyphUtf8(uint8_t ch) { return Glyphs().utf8[ch]; }

char AsciiGlyph(uint8_t ch) {
  static constexpr char kAscii[] =
      " oo*****#o#oo***><|!PS-|^v><L-^v"
      " !\"#$%&'()*+,-./0123456789:;<=>?"
      "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
      "`abcdefghijklmnopqrstuvwxyz{|}~^"
      "CueaauccleOoiZACELlooLlSsOUTtLxc"
      "aiouAaZzEe-zCs<>.:#|+AAES+|++Zz+"
      "++++-+Aa+++++-+*dDDEdNIIe++##TU#"
      "OsONnnSsRUrUyYt'-\",''S/,o\"'uRr# ";
  static_assert(sizeof kAscii == 257);
  return kAscii[ch];
}

std::string Cp852ToUtf8(std::string_view cp852) {
  std::string out;
  out.reserve(cp852.size() * 2);
  for (unsigned char c : cp852) {
    if (c < 0x20 || c == 0x7F)
      out.push_back(static_cast<char>(c));
    else
      out.append(Glyphs().utf8[c]);
  }
  return out;
}

int Cp852FromCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp == 0x00A7) return 0xF5;  // the section sign of the letters, not 0x15
  for (int i = 0x80; i < 256; ++i)
    if (kCp852Glyph[i] == cp) return i;
  return -1;
}

namespace {

// Capital of a small letter of Latin-1 and Latin Extended-A, or the code
// point itself.
char32_t UpperCodePoint(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 0x20;
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp == 0xFF) return 0x178;
  // Latin Extended-A pairs capital and small letter: even/odd from 0x100 to
  // 0x137 and 0x14A to 0x177, odd/even from 0x139 to 0x148 and 0x179 to
  // 0x17E.
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177))
    return (cp & 1) ? cp - 1 : cp;
  if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E))
    return (cp & 1) ? cp : cp - 1;
  return cp;
}

}  // namespace

void UpperCase(uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    if (b < 0x20 || b == 0x7F) continue;  // control glyphs are not letters
    char32_t up = UpperCodePoint(kCp852Glyph[b]);
    if (up == kCp852Glyph[b]) continue;
    int c = Cp852FromCodePoint(up);
    if (c >= 0) bytes[i] = static_cast<uint8_t>(c);
  }
}

namespace {

// One character of a UTF-8 text at byte i: its code point, or -1 for a byte
// that starts no valid sequence (it counts as one character of its own);
// *len is the number of bytes it takes.
int32_t DecodeUtf8At(std::string_view utf8, size_t i, size_t* len) {
  const unsigned char c = static_cast<unsigned char>(utf8[i]);
  *len = 1;
  if (c < 0x80) return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return -1;
  }
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= utf8.size()) return -1;
    const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
    if ((cc & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (cc & 0x3F);
  }
  *len = static_cast<size_t>(extra) + 1;
  return static_cast<int32_t>(cp);
}

}  // namespace

std::string Utf8ToCp852(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t len = 0;
  for (size_t i = 0; i < utf8.size(); i += len) {
    const int32_t cp = DecodeUtf8At(utf8, i, &len);
    const int b = cp < 0 ? -1 : Cp852FromCodePoint(static_cast<char32_t>(cp));
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

size_t Utf8PrefixBytes(std::string_view utf8, size_t max_chars,
                       size_t max_bytes) {
  size_t end = 0;
  size_t len = 0;
  for (size_t chars = 0; chars < max_chars && end < utf8.size(); ++chars) {
    DecodeUtf8At(utf8, end, &len);
    if (end + len > max_bytes) break;
    end += len;
  }
  return end;
}

}  // namespace platform
