/*
 * Builds, for a locale that is not UTF-8, the table of bytes that show each of the 256 character
 * codes. LocaleGlyphs gets the set's name from LocaleCodeset, stops if it is UTF-8, and otherwise
 * has GlyphsForCodeset fill the table through iconv. Each entry starts as its ASCII form and is
 * replaced only when the whole conversion succeeds.
 */
#include "platform/linux/locale_glyphs.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/cp852.h"

namespace platform {

std::string LocaleCodeset() {
  std::string codeset;
  const char* was = setlocale(LC_CTYPE, nullptr);
  // Copied, because the next setlocale may overwrite the string it returned.
  const std::string before = was != nullptr ? was : "C";
  if (setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
  setlocale(LC_CTYPE, before.c_str());
  return codeset;
}

bool IsUtf8Codeset(std::string_view codeset) {
  std::string lower;
  for (char c : codeset)
    if (c != '-' && c != '_')
      lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return lower == "utf8";
}

GlyphTable GlyphsForCodeset(const std::string& codeset) {
  GlyphTable glyphs;
  iconv_t cd = codeset.empty() ? reinterpret_cast<iconv_t>(-1)
                               : iconv_open(codeset.c_str(), "UTF-8");
  for (int ch = 0; ch < 256; ++ch) {
    const auto byte = static_cast<uint8_t>(ch);
    std::string& out = glyphs[ch];
    out.assign(1, AsciiGlyph(byte));
    const std::string_view utf8 = GlyphUtf8(byte);
    if (cd == reinterpret_cast<iconv_t>(-1) ||
        (utf8.size() == 1 && utf8[0] >= 0x20 && utf8[0] < 0x7F))
      continue;
    char in_buf[8], out_buf[16];
    std::memcpy(in_buf, utf8.data(), std::min(utf8.size(), sizeof in_buf));
    char* in = in_buf;
    char* to = out_buf;
    size_t in_left = std::min(utf8.size(), sizeof in_buf);
    size_t out_left = sizeof out_buf;
    // Back to the initial shift state, so that nothing of the previous character's conversion,
    // failed or not, carries over.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &in_left, &to, &out_left) != static_cast<size_t>(-1) &&
        in_left == 0 &&
        iconv(cd, nullptr, nullptr, &to, &out_left) != static_cast<size_t>(-1))
      out.assign(out_buf, static_cast<size_t>(to - out_buf));
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return glyphs;
}

bool LocaleGlyphs(GlyphTable* glyphs) {
  const std::string codeset = LocaleCodeset();
  // An empty name, as when the locale cannot be set, passes here and gives the ASCII forms.
  if (IsUtf8Codeset(codeset)) return false;
  *glyphs = GlyphsForCodeset(codeset);
  return true;
}

}  // namespace platform
