// The window library's global state around one test. On construction the
// state of every layer of the library is saved, and the settings and the
// controls are set as a start of the program sets them (built-in colours,
// sound on, insert mode on); StartUp then runs the start-up steps the
// dialogs need, on the console as it stands. The destructor puts every
// layer back as it was, so that no test hands its state to the next one.
#pragma once

#include <cstdint>

#include "dialogs/controls/controls.h"
#include "dialogs/controls/modal.h"
#include "dialogs/events/events.h"
#include "dialogs/msgbox.h"
#include "frames/mouse.h"
#include "frames/objects/objects.h"
#include "screen/screen.h"
#include "screen/window/window.h"
#include "settings/colors.h"
#include "settings/state.h"
#include "tests/support/kept_state.h"

namespace dialogs_test {

constexpr uint8_t kBuiltInColors[kColorCount] = {
    0x07, 0x0F, 0x1F, 0x70, 0x07, 0x02, 0x0F, 0x0F, 0x4F, 0x0F, 0x70};

class LibraryState {
 public:
  LibraryState() {
    SettingsLayer.Reset();
    ControlsLayer.Reset();
  }
  LibraryState(const LibraryState&) = delete;
  LibraryState& operator=(const LibraryState&) = delete;

  // The steps of the program's start-up that the dialogs depend on, in
  // the places the program runs them.
  void StartUp() {
    InitUpCase();
    InitScreen();
    InitEvents();
    InitButtonPalette();
    InitDialogs();
  }

 private:
  template <class State>
  using Kept = platform::testing::KeptState<State>;

  Kept<ObjectsState> objects_{ObjectsLayer};
  Kept<ScreenState> screen_{ScreenLayer};
  Kept<FramesState> frames_{FramesLayer};
  Kept<WindowState> window_{WindowLayer};
  Kept<SettingsState> settings_{SettingsLayer};
  Kept<EventsState> events_{EventsLayer};
  Kept<ControlsState> controls_{ControlsLayer};
};

}  // namespace dialogs_test
