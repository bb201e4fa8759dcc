#include "app/startup.h"

#include "dialogs/controls/controls.h"
#include "dialogs/controls/modal.h"
#include "dialogs/events/events.h"
#include "dialogs/msgbox.h"
#include "frames/mouse.h"
#include "frames/objects/objects.h"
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
  InitUpCase();
  InitScreen();
  InitCodePage();
  InitPaths(argv0);
  InitColors();
  InitEvents();
  InitSound();
  InitMemoryPolicy();
  InitMouse();
  InitDates();
  InitButtonPalette();
  InitDialogs();
  RecFileStartup();
}
