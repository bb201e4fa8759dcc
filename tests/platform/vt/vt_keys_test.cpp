// Terminal bytes to PC key entries and mouse entries: single bytes, escape
// sequences with and without modifiers, Alt, UTF-8 letters, mouse reports,
// the lone Esc decided by a short wait, and sequences the decoder does not
// know dropped whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/vt/vt_keys.h"

namespace platform {
namespace {

constexpr int64_t kWait = VtKeyDecoder::kEscWaitMs;

// What the decoder gives at now_ms, as text: keys as "word/shift" in hex,
// then mouse entries as "m col,row/buttons".
std::string Taken(VtKeyDecoder& d, int64_t now_ms) {
  std::string out;
  char text[32];
  KeyEntry k;
  while (d.PollKey(now_ms, &k)) {
    std::snprintf(text, sizeof text, " %04X/%02X", k.word, k.shift);
    out += text;
  }
  MouseEntry m;
  while (d.PollMouse(now_ms, &m)) {
    std::snprintf(text, sizeof text, " m%d,%d/%d", m.col, m.row, m.buttons);
    out += text;
  }
  return out.empty() ? out : out.substr(1);
}

TEST(VtKeys, SingleBytesGiveTheirPcKeys) {
  struct Case {
    uint8_t byte;
    uint16_t word;
    uint8_t shift;
  };
  const Case cases[] = {
      {'a', 0x1E61, 0x20},  {'z', 0x2C7A, 0x20},
      {'n', 0x316E, 0x20},  {'A', 0x1E41, 0x23},
      {'N', 0x314E, 0x23},  {'1', 0x0231, 0x20},
      {'!', 0x0221, 0x23},  {'@', 0x0340, 0x23},
      {'0', 0x0B30, 0x20},  {' ', kKeySpace, 0x20},
      {'~', 0x297E, 0x23},  {'/', 0x352F, 0x20},
      {'?', 0x353F, 0x23},  {'\\', 0x2B5C, 0x20},
      {'|', 0x2B7C, 0x23},  {'+', 0x0D2B, 0x23},
      {'"', 0x2822, 0x23},  {0x0D, kKeyEnter, 0x20},  // Enter
      {0x09, kKeyTab, 0x20},  // Tab, and Ctrl+I, which sends the same byte
      {0x7F, kKeyBackspace, 0x20},  // Backspace as most terminals send it
      {0x08, kKeyBackspace, 0x20},  // and as some others do
      {0x1B, kKeyEsc, 0x20},  // Esc
      {0x11, 0x1011, 0x24},  // Ctrl+Q, which the terminal lets through
      {0x01, 0x1E01, 0x24},  // Ctrl+A
      {0x1A, 0x2C1A, 0x24},  // Ctrl+Z typed while signals are off
      {0x0A, kKeyEnter, 0x20},  // keypad Enter as tmux sends it, and Ctrl+J
      {0x00, 0x0300, 0x24},  // Ctrl+2 (also Ctrl+Space and Ctrl+@)
      {0x1C, 0x2B1C, 0x24},  // Ctrl+backslash typed while signals are off
      {0x1D, 0x1B1D, 0x24},  // Ctrl+]
      {0x1E, 0x071E, 0x24},  // Ctrl+6
      {0x1F, 0x0C1F, 0x24},  // Ctrl+-
  };
  for (const Case& c : cases) {
    KeyEntry k{};
    ASSERT_TRUE(KeyForByte(c.byte, &k)) << int(c.byte);
    EXPECT_EQ(k.word, c.word) << int(c.byte);
    EXPECT_EQ(k.shift, c.shift) << int(c.byte);
  }
  KeyEntry k{};
  EXPECT_FALSE(KeyForByte(0xC4, &k));  // a byte of a UTF-8 character
}

// Bytes fed at once; what comes out at once, and what more after the wait.
struct Case {
  const char* what;
  std::string bytes;
  std::string now;
  std::string later = "";
};

void Check(const Case& c) {
  VtKeyDecoder d;
  d.Feed(c.bytes, 0);
  EXPECT_EQ(Taken(d, 0), c.now) << c.what;
  EXPECT_EQ(Taken(d, kWait), c.later) << c.what;
}

TEST(VtKeys, CursorEditingAndFunctionKeys) {
  const Case cases[] = {
      {"Up", "\x1b[A", "4800/20"},
      {"Down", "\x1b[B", "5000/20"},
      {"Right, application mode", "\x1bOC", "4D00/20"},
      {"Left, application mode", "\x1bOD", "4B00/20"},
      {"Home", "\x1b[H", "4700/20"},
      {"Home, application mode", "\x1bOH", "4700/20"},
      {"Home, VT220", "\x1b[1~", "4700/20"},
      {"Home, rxvt", "\x1b[7~", "4700/20"},
      {"End", "\x1b[F", "4F00/20"},
      {"End, VT220", "\x1b[4~", "4F00/20"},
      {"Page Up", "\x1b[5~", "4900/20"},
      {"Page Down", "\x1b[6~", "5100/20"},
      {"Insert", "\x1b[2~", "5200/20"},
      {"Delete", "\x1b[3~", "5300/20"},
      {"F1", "\x1bOP", "3B00/20"},
      {"F4", "\x1bOS", "3E00/20"},
      {"F1, old xterm", "\x1b[11~", "3B00/20"},
      {"F5", "\x1b[15~", "3F00/20"},
      {"F6", "\x1b[17~", "4000/20"},
      {"F10", "\x1b[21~", "4400/20"},
      {"F11", "\x1b[23~", "8500/20"},
      {"F12", "\x1b[24~", "8600/20"},
      {"F1, Linux console", "\x1b[[A", "3B00/20"},
      {"F5, Linux console", "\x1b[[E", "3F00/20"},
      {"Shift+Tab", "\x1b[Z", "0F00/23"},
      // The xterm modifier parameter picks the PC combination.
      {"Shift+Up", "\x1b[1;2A", "4800/23"},
      {"Alt+Down", "\x1b[1;3B", "A000/28"},
      {"Ctrl+Left", "\x1b[1;5D", "7300/24"},
      {"Ctrl+Shift+Right", "\x1b[1;6C", "7400/27"},
      {"Meta+Up as Alt", "\x1b[1;9A", "9800/28"},
      {"Ctrl+Delete", "\x1b[3;5~", "9300/24"},
      {"Shift+F1", "\x1b[1;2P", "5400/23"},
      {"Ctrl+F5", "\x1b[15;5~", "6200/24"},
      {"Alt+F10", "\x1b[21;3~", "7100/28"},
      {"Ctrl+F1, modifier after SS3", "\x1bO5P", "5E00/24"},
      {"keys one after the other", "\x1b[A\x1b[B\x1bOPq",
       "4800/20 5000/20 3B00/20 1071/20"},
  };
  for (const Case& c : cases) Check(c);
}

// The keypad in application mode: Enter is Enter, the other keys their
// characters.
TEST(VtKeys, KeypadInApplicationMode) {
  const Case cases[] = {
      {"Enter", "\x1bOM", "1C0D/20"},
      {"0", "\x1bOp", "0B30/20"},
      {"9", "\x1bOy", "0A39/20"},
      {"*", "\x1bOj", "092A/23"},
      {"+", "\x1bOk", "0D2B/23"},
      {"-", "\x1bOm", "0C2D/20"},
      {".", "\x1bOn", "342E/20"},
      {"/", "\x1bOo", "352F/20"},
      {"=", "\x1bOX", "0D3D/20"},
      {"Enter then a key", "\x1bOMx", "1C0D/20 2D78/20"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(VtKeys, AltLettersUtf8AndTheLoneEsc) {
  const Case cases[] = {
      {"Alt+N", "\x1bn", "3100/28"},
      {"Alt+Shift+N", "\x1bN", "3100/2B"},
      {"Alt+A",
       "\x1b"
       "a",
       "1E00/28"},
      {"Alt+Shift+A",
       "\x1b"
       "A",
       "1E00/2B"},
      {"Alt+1",
       "\x1b"
       "1",
       "7800/28"},
      {"Alt+Enter", "\x1b\r", "1C00/28"},
      {"Alt+Backspace", "\x1b\x7f", "0E00/28"},
      {"Alt+Tab", "\x1b\t", "A500/28"},
      {"Ctrl+Alt+Q", "\x1b\x11", "1000/2C"},
      {"Alt+[ is told from a CSI by the wait", "\x1b[", "", "1A00/28"},
      {"Alt+Shift+O is told from an SS3 by the wait", "\x1bO", "", "1800/2B"},
      {"Alt with a Polish letter: its key", "\x1b\xC4\x85", "1E00/28"},
      // Polish letters: the code page 852 character on its key.
      {"ą", "\xC4\x85", "1EA5/20"},
      {"Ą", "\xC4\x84", "1EA4/23"},
      {"ć ę ł ń", "\xC4\x87\xC4\x99\xC5\x82\xC5\x84",
       "2E86/20 12A9/20 2688/20 31E4/20"},
      {"ó Ó", "\xC3\xB3\xC3\x93", "18A2/20 18E0/23"},
      {"ś Ś", "\xC5\x9B\xC5\x9A", "1F98/20 1F97/23"},
      {"ź Ź on X", "\xC5\xBA\xC5\xB9", "2DAB/20 2D8D/23"},
      {"ż Ż", "\xC5\xBC\xC5\xBB", "2CBE/20 2CBD/23"},
      {"another character of the code page", "\xC3\xA9", "0082/20"},
      {"a character the code page lacks",
       "\xE2\x82\xAC"
       "a",
       "1E61/20"},
      {"a broken character",
       "\xC4"
       "a",
       "1E61/20"},
      {"a stray continuation byte",
       "\x85"
       "a",
       "1E61/20"},
      {"a character cut off for good", "\xC4", "", ""},
      {"lone Esc", "\x1b", "", "011B/20"},
      {"Esc, Esc", "\x1b\x1b", "011B/20", "011B/20"},
      {"Esc before a sequence", "\x1b\x1b[A", "011B/20 4800/20"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(VtKeys, MouseReports) {
  const Case cases[] = {
      {"left press", "\x1b[<0;10;5M", "m9,4/1"},
      {"left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", "m9,4/1 m9,4/0"},
      {"middle", "\x1b[<1;80;25M", "m79,24/4"},
      {"right", "\x1b[<2;1;1M", "m0,0/2"},
      {"right pressed while left is held",
       "\x1b[<0;3;3M\x1b[<2;3;3M\x1b[<2;3;3m\x1b[<0;3;3m",
       "m2,2/1 m2,2/3 m2,2/1 m2,2/0"},
      {"release of a button not held", "\x1b[<2;3;3m", "m2,2/0"},
      {"Shift, Alt or Ctrl held", "\x1b[<28;4;4M", "m3,3/1"},
      {"motion", "\x1b[<32;5;5M\x1b[<35;6;5M", ""},
      {"wheel", "\x1b[<64;5;5M\x1b[<65;5;5M", ""},
      {"more buttons", "\x1b[<128;5;5M", ""},
      {"old report: press, then release",
       "\x1b[M"
       "\x20\x2A\x25"
       "\x1b[M"
       "\x23\x2A\x25",
       "m9,4/1 m9,4/0"},
      {"old report: motion",
       "\x1b[M"
       "\x40\x2A\x25",
       ""},
      {"keys around a report", "n\x1b[<0;10;5Mx", "316E/20 2D78/20 m9,4/1"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(VtKeys, UnknownSequencesAreDroppedWhole) {
  const Case cases[] = {
      {"unknown number", "\x1b[99~x", "2D78/20"},
      {"bracketed paste mark", "\x1b[200~x", "2D78/20"},
      {"answer to a query", "\x1b[?1;2cx", "2D78/20"},
      {"focus report", "\x1b[Ix", "2D78/20"},
      {"keypad 5", "\x1b[1;5Ex", "2D78/20"},
      {"sub-parameters", "\x1b[1:5Ax", "2D78/20"},
      {"intermediate byte", "\x1b[1 qx", "2D78/20"},
      {"mouse report of another kind", "\x1b[<0;10;5Xx", "2D78/20"},
      {"mouse report cut short", "\x1b[<0;10Mx", "2D78/20"},
      {"long parameters", std::string("\x1b[").append(100, '1') + "Ax", "2D78/20"},
      {"broken by a control byte", "\x1b[1\ra", "1C0D/20 1E61/20"},
      {"never finished", "\x1b[1;2", "", ""},
      {"old report never finished", "\x1b[M\x20", "", ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST(VtKeys, LoneEscIsAKeyOnlyAfterTheWait) {
  VtKeyDecoder d;
  d.Feed("\x1b", 1000);
  EXPECT_FALSE(d.KeyWaiting(1000));
  EXPECT_FALSE(d.KeyWaiting(1000 + kWait - 1));
  EXPECT_TRUE(d.KeyWaiting(1000 + kWait));
  EXPECT_EQ(Taken(d, 1000 + kWait), "011B/20");
  EXPECT_FALSE(d.KeyWaiting(5000));
}

TEST(VtKeys, DiscardDropsEverythingFedSoFarTheLoneEscIncluded) {
  VtKeyDecoder d;
  // A key, a click (press and release) and an Esc typed just now.
  d.Feed("n\x1b[<0;5;5M\x1b[<0;5;5m\x1b", 1000);
  d.Discard(1001);
  MouseEntry m{};
  EXPECT_FALSE(d.KeyWaiting(5000));
  EXPECT_FALSE(d.PollMouse(5000, &m));
  // What comes afterwards comes as usual.
  d.Feed("\x1b", 6000);
  EXPECT_EQ(Taken(d, 6000 + kWait), "011B/20");
}

TEST(VtKeys, PiecesSplitOverReadsAreStillOnePiece) {
  struct Split {
    const char* what;
    std::string first, second;
    std::string want;
  };
  const Split cases[] = {
      {"after the Esc", "\x1b", "[B", "5000/20"},
      {"inside the parameters", "\x1b[1;", "5A", "8D00/24"},
      {"inside a mouse report", "\x1b[<0;1", "0;5M", "m9,4/1"},
      {"inside a UTF-8 letter", "\xC5", "\x82", "2688/20"},
      {"between Esc and a letter", "\x1b", "n", "3100/28"},
  };
  for (const Split& c : cases) {
    VtKeyDecoder d;
    d.Feed(c.first, 0);
    EXPECT_EQ(Taken(d, kWait - 10), "") << c.what;
    // The wait counts from the last bytes that came.
    d.Feed(c.second, kWait - 10);
    EXPECT_EQ(Taken(d, 2 * kWait - 11), c.want) << c.what;
  }
}

}  // namespace
}  // namespace platform
