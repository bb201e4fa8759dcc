// The cell characters in the character set of a locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/cp852.h"
#include "platform/linux/locale_glyphs.h"

namespace platform {
namespace {

TEST(IsUtf8CodesetTest, EverySpellingOfUtf8AndNothingElse) {
  for (const char* name : {"UTF-8", "utf8", "Utf_8", "UTF8"})
    EXPECT_TRUE(IsUtf8Codeset(name)) << name;
  for (const char* name : {"", "ISO-8859-2", "ANSI_X3.4-1968", "UTF-16", "utf"})
    EXPECT_FALSE(IsUtf8Codeset(name)) << name;
}

TEST(GlyphsForCodesetTest, WhatTheSetHasItsOwnBytesTheRestNearAscii) {
  struct Case {
    const char* codeset;
    uint8_t ch;     // code page 852
    const char* shown;
  };
  const Case cases[] = {
      // ISO-8859-2 has the Polish letters, at bytes of its own.
      {"ISO-8859-2", 0xA5, "\xB1"},  // ą
      {"ISO-8859-2", 0x9D, "\xA3"},  // Ł
      {"ISO-8859-2", 'A', "A"},
      // It has no box drawing: frames in ASCII.
      {"ISO-8859-2", 0xDA, "+"},
      {"ISO-8859-2", 0xC4, "-"},
      {"ISO-8859-2", 0xB3, "|"},
      // Nor the bar's shades and blocks: its empty and full cells differ.
      {"ISO-8859-2", 0xB0, "."},
      {"ISO-8859-2", 0xB1, ":"},
      {"ISO-8859-2", 0xDB, "#"},
      // ASCII alone: every letter in its near form.
      {"ANSI_X3.4-1968", 0xA5, "a"},
      {"ANSI_X3.4-1968", 0x9D, "L"},
      // A set iconv does not know: the near forms too.
      {"NO-SUCH-SET-HERE", 0xA5, "a"},
      {"", 0xDA, "+"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GlyphsForCodeset(c.codeset)[c.ch], c.shown)
        << c.codeset << " " << int{c.ch};
}

// The process's locale is asked as the user's: LC_ALL set for the test.
class LocaleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (had_)
      setenv("LC_ALL", before_.c_str(), 1);
    else
      unsetenv("LC_ALL");
  }
  void SetLocale(const char* name) { setenv("LC_ALL", name, 1); }

 private:
  bool had_ = std::getenv("LC_ALL") != nullptr;
  std::string before_ = had_ ? std::getenv("LC_ALL") : "";
};

TEST_F(LocaleTest, AUtf8LocaleNeedsNoTableAndCGetsTheAsciiForms) {
  SetLocale("C.UTF-8");
  GlyphTable glyphs;
  EXPECT_FALSE(LocaleGlyphs(&glyphs));
  SetLocale("C");
  ASSERT_TRUE(LocaleGlyphs(&glyphs));
  for (int ch = 0; ch < 256; ++ch)
    ASSERT_EQ(glyphs[ch], std::string(1, AsciiGlyph(static_cast<uint8_t>(ch))))
        << ch;
}

}  // namespace
}  // namespace platform
