// Record numbers as the user writes them on the command line.
#pragma once

#include <cstdint>
#include <string_view>

// Reads a signed 32-bit number: leading blanks, an optional "+" or "-", then
// decimal digits or "$" and hexadecimal digits (a 32-bit two's-complement
// pattern), and nothing after them. False when the text is malformed or the
// value does not fit.
bool ReadNumber(std::string_view text, int32_t* value);
