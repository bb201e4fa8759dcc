#include "app/startup.h"

#include "frames/mouse.h"
#include "frames/objects.h"
#include "recfile/recfile.h"
#include "screen/screen.h"
#include "settings/colors.h"
#include "settings/dates.h"
#include "settings/paths.h"
#include "settings/sound.h"

// The order matters: the screen layer binds console text to itself before
// anything is drawn, the colours are read before any window, the push-button
// palette is copied from the colours once they are final, and the record-file
// settings come last so that every later step may show a dialog.
void StartUp(const char* argv0) {
  // Here, once its module has it: console input and output, and the
  // upper-case table of the dialogs.
  InitScreen();
  InitCodePage();
  InitPaths(argv0);
  InitColors();
  // Here, once its module has it: the event hooks and the status line.
  InitSound();
  InitMemoryPolicy();
  InitMouse();
  InitDates();
  // Here, once their modules have them: the push-button palette, copied
  // from the colour scheme, and the dialog module.
  RecFileStartup();
}
