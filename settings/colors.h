// The colour scheme: 11 attribute bytes that every dialog, wait window,
// button and the status line take their attributes from, optionally
// replaced at start-up from the colours file "kolory.qz".
#pragma once

#include <cstdint>
#include <string>

constexpr int kColorCount = 11;

// The table, index 0 first; built-in 07 0F 1F 70 07 02 0F 0F 4F 0F 70.
// (These values are fields of the settings layer's state, settings/state.h.)
extern uint8_t (&ColorScheme)[kColorCount];
// The built-in table as it was before the file was read.
extern uint8_t (&DefaultColors)[kColorCount];
// Directory of the colours file (a copy of ProgramDir).
extern std::string& ColorDir;

void GetColors(uint8_t* buffer);
// Nothing changes when the first four bytes of the buffer are all zero.
void SetColors(const uint8_t* buffer);
// Reads the file into the buffer, or writes the buffer to it.
bool ColorsFile(bool write, uint8_t* buffer);
// Start-up step: reads the file once.
void InitColors();
