/*
 * Tests that an environment variable can silence the tones and that tone lengths become
 * milliseconds. InitSound() sets SoundOff from the variable, PlayTone() obeys it, and the fake
 * clock records what was played.
 */
#include "settings/sound.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_host.h"

namespace {

struct SoundCase {
  std::string name;
  std::optional<std::string> value;  // nullopt: not set
  bool off;
};

void PrintTo(const SoundCase& c, std::ostream* os) {
  *os << c.name << "=" << c.value.value_or("(not set)");
}

class SoundSwitchTest : public ::testing::TestWithParam<SoundCase> {
 protected:
  // SoundOff is global, so a silencing case would otherwise mute later tests.
  void SetUp() override { SoundOff = false; }
  void TearDown() override { SoundOff = false; }
  platform::testing::FakeHost host_;
};

TEST_P(SoundSwitchTest, OnlyExactOffSilences) {
  const SoundCase& c = GetParam();
  if (c.value) host_.env.Set(c.name, *c.value);
  InitSound();
  EXPECT_EQ(SoundOff, c.off);

  PlayTone(300, 2);
  PlayTone(4000, 2);
  using Tones = std::vector<std::pair<int, int>>;
  EXPECT_EQ(host_.clock.tones,
            c.off ? Tones() : Tones({{300, 96}, {4000, 96}}));
  // Two tones of 2 units at 48 ms make 192 ms; a silenced tone takes no time at all.
  EXPECT_EQ(host_.clock.NowMs(), c.off ? 0 : 192);
}

// The name matches in any letter case but must be whole; the value must be exactly OFF, without
// spaces or small letters.
INSTANTIATE_TEST_SUITE_P(
    Values, SoundSwitchTest,
    ::testing::Values(
        SoundCase{"QZSOUND", "OFF", true}, SoundCase{"qzsound", "OFF", true},
        SoundCase{"QzSound", "OFF", true}, SoundCase{"QZSOUND", "off", false},
        SoundCase{"QZSOUND", "Off", false}, SoundCase{"QZSOUND", "OFF ", false},
        SoundCase{"QZSOUND", " OFF", false}, SoundCase{"QZSOUND", "", false},
        SoundCase{"QZSOUND", "ON", false}, SoundCase{"QZSOUNDS", "OFF", false},
        SoundCase{"QZSOUND", std::nullopt, false}));

TEST(PlayToneTest, UnitsAreFortyEightMilliseconds) {
  platform::testing::FakeHost host;
  SoundOff = false;
  // A tone of no length still reaches the host.
  PlayTone(440, 0);
  PlayTone(440, 1);
  // 65535 * 48 is 3145680, so the product must not be cut to 16 bits.
  PlayTone(65535, 65535);
  using Tones = std::vector<std::pair<int, int>>;
  EXPECT_EQ(host.clock.tones,
            (Tones{{440, 0}, {440, 48}, {65535, 65535 * 48}}));
}

}  // namespace
