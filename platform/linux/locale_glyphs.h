// The bytes that show each cell character on a terminal in the character
// set of the user's locale.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

using GlyphTable = std::array<std::string, 256>;

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), as the
// C library names it ("UTF-8", "ISO-8859-2", "ANSI_X3.4-1968"); the
// program's own locale is left as it was.
std::string LocaleCodeset();

// Whether a character set name is UTF-8, however it is spelled.
bool IsUtf8Codeset(std::string_view codeset);

// Each code page 852 character in a character set other than UTF-8: its
// bytes in that set through iconv, or its near ASCII form where the set
// lacks it (or iconv does not know the set).
GlyphTable GlyphsForCodeset(const std::string& codeset);

// The table for the user's locale; false for UTF-8 (nothing to change).
bool LocaleGlyphs(GlyphTable* glyphs);

}  // namespace platform
