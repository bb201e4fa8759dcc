// What the settings layer keeps for the whole process, in one value: the
// colour scheme, the start-up dates, the program's paths and code page, and
// the sound switch. A test saves it and puts it back as a whole; Reset
// gives the values a start of the program has, before its start-up steps
// (the built-in colours, no paths, sound on). Each module's header names
// its own fields (colors.h ColorScheme, dates.h TodayDate, ...).
#pragma once

#include <cstdint>
#include <string>

#include "frames/objects/shortstr.h"
#include "settings/colors.h"
#include "settings/dates.h"
#include "settings/paths.h"

struct SettingsState {
  // colors.h
  uint8_t ColorScheme[kColorCount] = {0x07, 0x0F, 0x1F, 0x70, 0x07, 0x02,
                                      0x0F, 0x0F, 0x4F, 0x0F, 0x70};
  uint8_t DefaultColors[kColorCount] = {};
  std::string ColorDir;
  // dates.h
  Date TodayDate{};
  Date StartDate{};
  Date Tomorrow{};
  Date Yesterday{};
  uint8_t WeekDay = 0;
  // paths.h
  std::string ProgramPath;
  ShortStr StartDir;
  std::string ProgramDir;
  uint16_t LiteralCodePage = kCodePagePlain;
  uint16_t CurrentCodePage = kCodePagePlain;
  // sound.h
  bool SoundOff = false;

  void Reset() { *this = SettingsState{}; }
};
extern SettingsState SettingsLayer;
