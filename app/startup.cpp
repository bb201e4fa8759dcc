#include "app/startup.h"

#include "recfile/recfile.h"
#include "settings/colors.h"
#include "settings/dates.h"
#include "settings/paths.h"
#include "settings/sound.h"

// The order matters: the screen layer binds console text to itself before
// anything is drawn, the colours are read before any window, the push-button
// palette is copied from the colours once they are final, and the record-file
// settings come last so that every later step may show a dialog.
void StartUp(const char* argv0) {
  // Console input and output, and the upper-case table of the dialogs.
  // The screen access layer (console size and contents, console text).
  InitCodePage();
  InitPaths(argv0);
  InitColors();
  // The event hooks and the status line.
  InitSound();
  // The memory helpers' exhaustion policy.
  // The mouse.
  InitDates();
  // The push-button palette, copied from the colour scheme.
  // The dialog module.
  RecFileStartup();
}
