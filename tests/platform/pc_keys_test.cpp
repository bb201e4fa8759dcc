// The letters of the PC key table: what a key with Alt gives in a dialog,
// and which characters come on a key of their own when typed (the typed
// Polish letters themselves: tests/platform/vt and win32).
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace platform {
namespace {

// § comes from Alt+P in a dialog, but no key types it: typed, it is a
// character like any other. Plain letters are no Polish letters either.
TEST(PcKeysTest, SectionSignAndPlainLettersHaveNoKeyOfTheirOwn) {
  for (uint8_t ch : {uint8_t{0x15}, uint8_t{'a'}, uint8_t{'A'}, uint8_t{0x80}})
    EXPECT_EQ(PolishKeyFor(ch), nullptr) << int{ch};
  const AltLetter* p = AltLetterFor(0x1900);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->small, 0x15);
  EXPECT_EQ(p->capital, 0x15);
}

// Only the Alt word of a letter key gives a letter: the same key with a
// character, or with Ctrl, gives none.
TEST(PcKeysTest, OnlyAltWordsOfLetterKeysGiveLetters) {
  ASSERT_NE(AltLetterFor(0x1E00), nullptr);
  EXPECT_EQ(AltLetterFor(0x1E00)->small, 0xA5);
  for (uint16_t word : {uint16_t{0x1E61}, uint16_t{0x1E41}, uint16_t{0x1E01},
                        uint16_t{0x1000}, uint16_t{0x0000}, kKeyShiftInsert})
    EXPECT_EQ(AltLetterFor(word), nullptr) << std::hex << word;
}

}  // namespace
}  // namespace platform
