// Console text output: the front end's lines. The text flows through the
// screen layer's output region at its cursor, in TextAttr (carriage return,
// line feed with scrolling, backspace and bell are obeyed), so that windows
// drawn over it save and restore it. A console that takes its lines as a
// stream (standard output is not a display) gets them besides as plain
// UTF-8 lines ending in "\n".
#pragma once

#include <string_view>

// Writes code page 852 text at the cursor.
void ConsoleWrite(std::string_view text);
// Writes the text and ends the line.
void ConsoleWriteLn(std::string_view text);
