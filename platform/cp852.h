// Code page 852 <-> UTF-8 at the edges of the program (terminal output,
// plain standard output, command-line arguments). Everything inside the
// program is code page 852 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What each byte shows on a console, control range included.
extern const char32_t kCp852Glyph[256];

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// The glyph of a screen cell's character as UTF-8 (never a control byte).
std::string_view GlyphUtf8(uint8_t ch);

// A near ASCII form of a screen cell's character, for a terminal whose
// character set lacks its glyph: box lines as '+', '-' and '|', the light
// and medium shades as '.' and ':' and the dark shade and the blocks as
// '#' (so that a bar's empty and full cells still differ), letters without
// their accents, the other symbols as a printable character that looks
// like them.
char AsciiGlyph(uint8_t ch);

// Text conversion: bytes below 0x20 and 0x7F pass through as they are
// (they are controls in a text, not glyphs); the rest follows the table.
std::string Cp852ToUtf8(std::string_view cp852);

// UTF-8 to code page 852; a character the code page lacks, and any byte
// that is not valid UTF-8, becomes '?'.
std::string Utf8ToCp852(std::string_view utf8);

// The length in bytes of the longest beginning of a UTF-8 text that holds at
// most max_chars characters as Utf8ToCp852 counts them (each becomes one
// byte of the code page) and at most max_bytes bytes; never cuts a
// character in half.
size_t Utf8PrefixBytes(std::string_view utf8, size_t max_chars,
                       size_t max_bytes);

// One code point to its code page 852 byte, or -1 when it has none.
int Cp852FromCodePoint(char32_t cp);

// Upper-case conversion of a buffer of code page 852 bytes, in place:
// a-z and the accented small letters of the code page become their
// capitals where the code page has them; every other byte stays.
void UpperCase(uint8_t* bytes, int count);

}  // namespace platform
