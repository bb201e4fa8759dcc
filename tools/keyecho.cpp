// Shows what the console's keyboard and mouse queues give the program: one
// numbered console line per key entry (key word and shift-state byte, in
// hexadecimal) and per mouse entry (0-based column and row, button bits).
// Ctrl+C ends it.
//
//   keyecho
//
// For instance F1 shows "1 key 3B00 20" and a left click on the top-left
// cell "2 mouse 0,0 1" followed by "3 mouse 0,0 0" for the release.
#include <cstdio>

#include "platform/platform.h"
#include "screen/console_text.h"
#include "screen/screen.h"

namespace {

constexpr int kIdleMs = 10;

}  // namespace

int main() {
  platform::InstallHostBackends();
  InitScreen();
  platform::Console& con = platform::CurrentConsole();
  if (!con.IsDisplay()) {
    ConsoleWriteLn("keyecho: no terminal to read keys from");
    return 1;
  }
  // Its screen shown as under a window, where a terminal reports the mouse.
  KeepLinesUnderWindows(true);
  HiddenCursor();
  ConsoleWriteLn("keyecho: Ctrl+C ends");
  for (int n = 1;;) {
    char line[64];
    platform::KeyEntry key{};
    platform::MouseEntry mouse{};
    if (con.PollKey(&key)) {
      std::snprintf(line, sizeof line, "%d key %04X %02X", n, key.word,
                    key.shift);
    } else if (con.PollMouse(&mouse)) {
      std::snprintf(line, sizeof line, "%d mouse %d,%d %d", n, mouse.col,
                    mouse.row, mouse.buttons);
    } else {
      platform::Sleep(kIdleMs);
      continue;
    }
    ConsoleWriteLn(line);
    ++n;
  }
}
