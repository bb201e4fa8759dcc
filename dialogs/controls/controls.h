// Dialog controls: the base every control of a modal dialog derives from,
// and the push button, a one-line face with a caption and a command, drawn
// raised with a shadow, or pressed in with blinking arrows while it has the
// focus.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "dialogs/events/events.h"
#include "frames/objects/rect.h"
#include "frames/objects/shortstr.h"

class ModalDialog;

// ControlKind of a push button.
constexpr uint8_t KindPushButton = 12;

// The table of UpCase (modal.h) before InitUpCase fills it: every
// character as it is.
constexpr std::array<uint8_t, 256> IdentityCase() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  return t;
}

// What the controls and the modal dialog keep for the whole process, in
// one value: a test saves it and puts it back as a whole; Reset gives the
// values a start of the program has, before its start-up steps.
struct ControlsState {
  // Attributes copied from ColorScheme entries 0 to 3 at start-up: entry 1
  // is the shadow, entry 3 the focused or passive face.
  uint8_t ButtonPalette[4] = {};
  // Chooses the cursor that editing kinds show while they wait: the normal
  // one when true.
  bool InsertMode = true;
  // UpCase of each character.
  std::array<uint8_t, 256> UpCaseTable = IdentityCase();

  void Reset() { *this = ControlsState{}; }
};
extern ControlsState ControlsLayer;

extern uint8_t (&ButtonPalette)[4];
extern bool& InsertMode;

class DialogControl {
 public:
  DialogControl() = default;
  virtual ~DialogControl() { DialogControl::Done(); }
  DialogControl(const DialogControl&) = delete;
  DialogControl& operator=(const DialogControl&) = delete;

  // Takes the next event while the control has the focus.
  virtual void RunFocused(Event& event) = 0;
  virtual void Draw() = 0;
  // Releases ExtraArea.
  virtual void Done();

  // The base fields: enabled, active, no help number.
  void Init();

  // In the owner window's text-area coordinates; BX, BY exclusive.
  SmallRect Rect;
  // A second area that takes clicks in place of Rect; push buttons have
  // none.
  std::unique_ptr<SmallRect> ExtraArea;
  // Handed to the dialog's help routine on F1 when not 0.
  uint16_t HelpContext = 0;
  // Never takes the focus.
  bool Disabled = false;
  // Drawn in the palette's face colour and left out by DrawControls.
  bool Passive = false;
  uint8_t ControlKind = 0;
  // True while the control takes events as the focused one.
  bool Focused = false;
  // A value Init sets to 0 and nothing reads.
  int32_t SpareValue = 0;
  ModalDialog* Owner = nullptr;
};

// The event step of every control's RunFocused: the cursor its kind wants,
// GetEvent, the click tone of kinds that answer a click themselves, then
// the cursor hidden again.
void ControlGetEvent(DialogControl& control, Event& event);

class PushButton : public DialogControl {
 public:
  static constexpr int kCaptionMax = 70;

  // Face of width x height cells at column, row of the owner's text area.
  void Init(int column, int row, int width, int height,
            const ShortStr& caption, uint16_t command);
  // Draws itself pressed, waits for an event and presses on Enter, Space
  // or a left click on its face; any other event goes on to the dialog.
  void RunFocused(Event& event) override;
  void Draw() override;
  // Turns the event into the button's command.
  void Press(Event& event) const;

  uint16_t Command = 0;
  uint8_t Width = 0;
  uint8_t Height = 0;
  // The first character is the button's hot key.
  ShortStr Caption;

 private:
  void DrawRaised() const;
  void DrawPressed() const;
};

// A push button on the heap.
std::unique_ptr<PushButton> NewPushButton(int column, int row, int width,
                                          int height, const ShortStr& caption,
                                          uint16_t command);

// Start-up step, after the colours file has been read: the palette from
// ColorScheme entries 0 to 3, and insert mode on.
void InitButtonPalette();
