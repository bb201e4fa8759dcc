/*
 * Every write fills the screen cells first, then hands a line-taking console the same text in one
 * call, built separately because encoding and line ending differ.
 */
#include "screen/console_text.h"

#include <string>

#include "platform/cp852.h"
#include "platform/platform.h"
#include "screen/screen.h"

void ConsoleWrite(std::string_view text) {
  WriteRegionText(text);
  platform::Console& con = platform::CurrentConsole();
  if (con.TakesLines()) con.WritePlain(platform::Cp852ToUtf8(text));
}

void ConsoleWriteLn(std::string_view text) {
  std::string line(text);
  // The region's line feed keeps the column, so the carriage return is what takes the next line to
  // the left edge.
  line += "\r\n";
  WriteRegionText(line);
  platform::Console& con = platform::CurrentConsole();
  if (!con.TakesLines()) return;
  std::string s = platform::Cp852ToUtf8(text);
  s.push_back('\n');
  con.WritePlain(s);
}

void ConsoleWriteLnAsGiven(std::string_view text, std::string_view host,
                           std::string_view after) {
  std::string line(text);
  line += platform::HostToCp852(host);
  line += after;
  line += "\r\n";
  WriteRegionText(line);
  platform::Console& con = platform::CurrentConsole();
  if (!con.TakesLines()) return;
  std::string s = platform::Cp852ToUtf8(text);
  // Added from host, not from line, where a letter outside the code page is already '?'.
  s += host;
  s += platform::Cp852ToUtf8(after);
  s.push_back('\n');
  con.WritePlain(s);
}
