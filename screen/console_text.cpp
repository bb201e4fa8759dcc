#include "screen/console_text.h"

#include <string>

#include "platform/cp852.h"
#include "platform/platform.h"
#include "screen/screen.h"

void ConsoleWrite(std::string_view text) {
  if (platform::CurrentConsole().IsDisplay()) {
    WriteRegionText(text);
    return;
  }
  platform::CurrentConsole().WritePlain(platform::Cp852ToUtf8(text));
}

void ConsoleWriteLn(std::string_view text) {
  if (platform::CurrentConsole().IsDisplay()) {
    std::string line(text);
    line += "\r\n";
    WriteRegionText(line);
    return;
  }
  std::string s = platform::Cp852ToUtf8(text);
  s.push_back('\n');
  platform::CurrentConsole().WritePlain(s);
}
