// Terminal bytes to PC key words: single bytes, the lone Esc decided by a
// short wait, and escape sequences taken off the input whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vt_keys.h"

namespace platform {
namespace {

std::vector<uint16_t> Words(VtKeyDecoder& d, int64_t now_ms) {
  std::vector<uint16_t> words;
  KeyEntry k;
  while (d.PollKey(now_ms, &k)) words.push_back(k.word);
  return words;
}

TEST(VtKeys, SingleBytesGiveTheirPcKeys) {
  struct Case {
    uint8_t byte;
    uint16_t word;
    uint8_t shift;
  };
  const Case cases[] = {
      {'a', 0x1E61, 0x20},  {'z', 0x2C7A, 0x20}, {'A', 0x1E41, 0x23},
      {'Q', 0x1051, 0x23},  {'1', 0x0231, 0x20}, {'!', 0x0221, 0x23},
      {'@', 0x0340, 0x23},  {'0', 0x0B30, 0x20}, {' ', 0x3920, 0x20},
      {'~', 0x297E, 0x23},  {'/', 0x352F, 0x20}, {'?', 0x353F, 0x23},
      {'\\', 0x2B5C, 0x20}, {'|', 0x2B7C, 0x23}, {0x0D, 0x1C0D, 0x20},  // Enter
      {0x09, 0x0F09, 0x20},                                             // Tab
      {0x7F, 0x0E08, 0x20},  // Backspace as most terminals send it
      {0x08, 0x0E08, 0x20},  // and as some others do
      {0x11, 0x1011, 0x24},  // Ctrl+Q, which the terminal lets through
      {0x01, 0x1E01, 0x24},  // Ctrl+A
      {0x1A, 0x2C1A, 0x24},  // Ctrl+Z typed while signals are off
  };
  for (const Case& c : cases) {
    KeyEntry k{};
    ASSERT_TRUE(KeyForByte(c.byte, &k)) << int(c.byte);
    EXPECT_EQ(k.word, c.word) << int(c.byte);
    EXPECT_EQ(k.shift, c.shift) << int(c.byte);
  }
  KeyEntry k{};
  EXPECT_FALSE(KeyForByte(0x00, &k));
  EXPECT_FALSE(KeyForByte(0xC4, &k));  // a byte of a UTF-8 character
}

TEST(VtKeys, LoneEscIsAKeyOnlyAfterTheWait) {
  VtKeyDecoder d;
  d.Feed("\x1b", 1000);
  EXPECT_FALSE(d.KeyWaiting(1000));
  EXPECT_FALSE(d.KeyWaiting(1000 + VtKeyDecoder::kEscWaitMs - 1));
  EXPECT_TRUE(d.KeyWaiting(1000 + VtKeyDecoder::kEscWaitMs));
  EXPECT_EQ(Words(d, 1030), std::vector<uint16_t>{0x011B});
  EXPECT_FALSE(d.KeyWaiting(5000));
}

TEST(VtKeys, EscapeSequencesGiveNoKeysAndKeepWhatFollows) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> words;  // at once
    std::vector<uint16_t> later;  // after the Esc wait
  };
  const std::vector<Case> cases = {
      {"cursor key", "\x1b[Ax", {0x2D78}, {}},
      {"function key with parameters", "\x1b[15;2~y", {0x1579}, {}},
      {"SS3 key", "\x1bOPa", {0x1E61}, {}},
      {"Alt with a key",
       "\x1b"
       "bq",
       {0x1071},
       {}},
      {"SGR mouse report", "\x1b[<0;10;5M\r", {0x1C0D}, {}},
      {"two Esc keys", "\x1b\x1b", {0x011B}, {0x011B}},
      {"cut-off sequence", "\x1b[", {}, {0x011B, 0x1A5B}},
      {"sequence broken by a control", "\x1b[1\ra", {0x1C0D, 0x1E61}, {}},
      {"UTF-8 letter",
       "\xC4\x85"
       "a",
       {0x1E61},
       {}},
  };
  for (const Case& c : cases) {
    VtKeyDecoder d;
    d.Feed(c.bytes, 0);
    EXPECT_EQ(Words(d, 0), c.words) << c.what;
    EXPECT_EQ(Words(d, VtKeyDecoder::kEscWaitMs), c.later) << c.what;
  }
}

TEST(VtKeys, SequenceSplitOverTwoReadsIsStillOneSequence) {
  VtKeyDecoder d;
  d.Feed("\x1b", 0);
  EXPECT_FALSE(d.KeyWaiting(20));
  d.Feed("[B", 20);
  d.Feed("n", 60);
  EXPECT_EQ(Words(d, 60), std::vector<uint16_t>{0x316E});
}

}  // namespace
}  // namespace platform
