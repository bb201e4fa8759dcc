#include "screen/console_text.h"

#include "platform/cp852.h"
#include "platform/platform.h"

void ConsoleWrite(std::string_view text) {
  platform::Con().WritePlain(platform::Cp852ToUtf8(text));
}

void ConsoleWriteLn(std::string_view text) {
  std::string s = platform::Cp852ToUtf8(text);
  s.push_back('\n');
  platform::Con().WritePlain(s);
}
