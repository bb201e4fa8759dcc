// The sound switch: the dialogs' click tones go through PlayTone, which
// stays silent when the environment variable QZSOUND is "OFF".
#pragma once

#include <cstdint>

// Length of one tone unit, in milliseconds.
constexpr int kToneUnitMs = 48;

// A field of the settings layer's state (settings/state.h).
extern bool& SoundOff;

// Start-up step: reads QZSOUND once.
void InitSound();
// A tone of hz for units of 48 ms; returns when it has ended, or at once
// when sound is off.
void PlayTone(uint16_t hz, uint16_t units);
