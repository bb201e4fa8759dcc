// The window library's global state around one test. On construction the
// colour scheme, the button palette, the sound switch and the insert mode
// are saved and set as a start of the program sets them (built-in colours,
// sound on, insert mode on); StartUp then runs the start-up steps the
// dialogs need, on the console as it stands. The destructor resets the
// event source and puts the saved values back, so that no test hands its
// settings to the next one.
#pragma once

#include <cstdint>
#include <cstring>

#include "dialogs/controls/controls.h"
#include "dialogs/controls/modal.h"
#include "dialogs/events/events.h"
#include "dialogs/msgbox.h"
#include "screen/screen.h"
#include "settings/colors.h"
#include "settings/sound.h"

namespace dialogs_test {

constexpr uint8_t kBuiltInColors[kColorCount] = {
    0x07, 0x0F, 0x1F, 0x70, 0x07, 0x02, 0x0F, 0x0F, 0x4F, 0x0F, 0x70};

class LibraryState {
 public:
  LibraryState()
      : sound_off_(SoundOff), insert_mode_(InsertMode) {
    std::memcpy(colors_, ColorScheme, kColorCount);
    std::memcpy(palette_, ButtonPalette, sizeof palette_);
    std::memcpy(ColorScheme, kBuiltInColors, kColorCount);
    SoundOff = false;
    InsertMode = true;
  }
  ~LibraryState() {
    InitEvents();
    std::memcpy(ColorScheme, colors_, kColorCount);
    std::memcpy(ButtonPalette, palette_, sizeof palette_);
    SoundOff = sound_off_;
    InsertMode = insert_mode_;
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
  uint8_t colors_[kColorCount];
  uint8_t palette_[sizeof ButtonPalette];
  bool sound_off_;
  bool insert_mode_;
};

}  // namespace dialogs_test
