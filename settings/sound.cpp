/*
 * Mutes tones through the shared SoundOff flag, which InitSound sets but does not clear; the match
 * is case-sensitive.
 */
#include "settings/sound.h"

#include <string>

#include "platform/platform.h"
#include "settings/state.h"

bool& SoundOff = SettingsLayer.SoundOff;

void InitSound() {
  std::string value;
  if (platform::CurrentEnvironment().Get("QZSOUND", &value) && value == "OFF") {
    SoundOff = true;
  }
}

void PlayTone(uint16_t hz, uint16_t units) {
  if (SoundOff) return;
  platform::CurrentClock().Tone(hz, units * kToneUnitMs);
}
