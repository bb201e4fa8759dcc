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
// Writes the text, then a host text as the host gave it (UTF-8 at the seam:
// a name typed on the command line), then the text after it, and ends the
// line. The cells show the host text in code page 852 (what the code page
// lacks as '?'); a console that takes its lines as a stream gets its bytes
// as they are.
void ConsoleWriteLnAsGiven(std::string_view text, std::string_view host,
                           std::string_view after = {});
