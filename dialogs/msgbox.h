// The message box: a framed box with a title, a few lines and up to four
// buttons; returns the command of the button that closed it.
//
// Text markup: the part before a 0x07 is the title; 0x0D separates lines;
// a line starting with 0x03 is centred.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/controls/commands.h"
#include "frames/objects/shortstr.h"

// Flags: the box kind in the low four bits, the buttons above.
constexpr uint16_t BoxWarning = 0x0000;
constexpr uint16_t BoxError = 0x0001;
constexpr uint16_t BoxInformation = 0x0002;
constexpr uint16_t BoxConfirm = 0x0003;
constexpr uint16_t BoxTimedError = 0x0008;
constexpr uint16_t BoxButtonYes = 0x0100;
constexpr uint16_t BoxButtonNo = 0x0200;
constexpr uint16_t BoxButtonOK = 0x0400;
constexpr uint16_t BoxButtonCancel = 0x0800;

uint16_t MessageBoxAt(uint8_t x, uint8_t y, uint8_t w, uint8_t h,
                      const ShortStr& text, uint16_t flags);
// What a box says when it cannot be shown (no one sees the console): its
// title, then each of its lines, as UTF-8 lines each ending in "\n", without
// the centring marks and the blanks around them, each character as the box
// shows it (a control byte as its glyph); empty ones left out. A
// question (a box with "Tak" or "Nie" that waits for an answer) ends with a
// note that it was counted as declined.
std::string UnshownBoxReport(const ShortStr& text, uint16_t flags);

// The standard box: columns 20 to 59, rows 8 to 17 (of a larger screen,
// in its middle).
uint16_t MessageBox(const ShortStr& text, uint16_t flags);
// Whether the standard box fits on the screen (at least 40 x 10 cells).
bool MessageBoxFits();
// An error box with the single button "OK".
void ErrorBox(const ShortStr& text);

// Start-up step of the dialogs; they keep nothing to settle.
void InitDialogs();
