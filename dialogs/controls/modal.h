// The modal dialog: a framed window holding controls. It runs until a
// closing command arrives: the focused control takes the input, the cursor
// keys and Tab move the focus, a button's first letter presses it from
// anywhere, Esc and the right mouse button cancel.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "dialogs/controls/commands.h"
#include "dialogs/controls/controls.h"
#include "dialogs/events/events.h"
#include "frames/objects/rect.h"
#include "frames/objects/shortstr.h"
#include "screen/window/window.h"

// The routine a dialog calls on F1 with a help number.
using HelpProc = void (*)(uint16_t help_context);
// The help routine a dialog starts with: does nothing.
void NoHelp(uint16_t help_context);

// Closing commands besides the answers of commands.h; nothing in this
// system makes them.
constexpr uint16_t CmdClose5 = 0xDD05;
constexpr uint16_t CmdClose7 = 0xDD07;

constexpr int kMaxControls = 255;

class ModalDialog {
 public:
  ModalDialog() = default;
  virtual ~ModalDialog() { Done(); }
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  // Runs the dialog and returns the command that closed it.
  virtual uint16_t Execute();
  virtual void HandleEvent(Event& event);
  // Draws every control that is not Passive.
  virtual void DrawControls();

  // Shows a framed window over columns x to x + w - 1 and rows y to
  // y + h - 1 with the title centred on its top line. False, with the code
  // in InitError, when no window can be made.
  bool Init(int x, int y, int w, int h, const ShortStr& title,
            int32_t user_value);
  // Adds a control after the others and draws it; nullptr is ignored, and
  // so is a control beyond the 255th.
  void Insert(std::unique_ptr<DialogControl> control);
  // Focuses control n (when it exists), or the next enabled one after it.
  void SetFocus(int n);
  // The next or previous enabled control, wrapping around; nothing moves
  // with fewer than two controls.
  void FocusNext();
  void FocusPrev();
  // Closes the dialog with code as its answer.
  void EndModal(Event& event, uint16_t code);
  // Destroys the status line, the controls from the last to the first, and
  // the window (the screen under it comes back).
  void Done();

  // Left clicks outside it are not looked at (screen coordinates).
  SmallRect Rect;
  // Numbered from 1, as FocusIndex and FirstButton count them (0: none);
  // entry 0 stays empty.
  std::array<std::unique_ptr<DialogControl>, kMaxControls + 1> Controls;
  std::unique_ptr<StatusLine> Status;
  // A value Init sets to 0 and nothing reads.
  int32_t SpareValue = 0;
  // The dialog's own help number.
  uint16_t HelpContext = 0;
  uint8_t ControlCount = 0;
  uint8_t FocusIndex = 1;
  // Whether a control can take the focus; otherwise the dialog takes its
  // events straight from GetEvent.
  bool HasSelectable = true;
  HelpProc HelpRoutine = NoHelp;
  // The last argument of Init, kept for the caller.
  int32_t UserValue = 0;
  bool HasButtons = false;
  uint8_t FirstButton = 0;
  bool Closing = false;
  std::unique_ptr<TextWindow> Window;

 private:
  DialogControl* FocusedControl() const { return Controls[FocusIndex].get(); }
  void Help() const;
  void HotKeySearch(Event& event);
  void ClickSearch(Event& event);
};

// Makes and shows a heap window whose frame rectangle is xl, yl, xh, yh
// (the text area one cell smaller on each side when framed), in the given
// text, frame and title attributes, with the title centred on the top
// line. False, with window nullptr, when none can be made.
bool OpenBoxWindow(std::unique_ptr<TextWindow>& window, int xl, int yl, int xh,
                   int yh, bool framed, bool clear, bool keep,
                   uint8_t text_attr, uint8_t frame_attr, uint8_t title_attr,
                   const ShortStr& title);

// The hot-key comparison: a-z as A-Z, 0x80 to 0xA5 as the platform's
// upper case, every other character as it is.
uint8_t UpCase(uint8_t ch);

// Start-up step: the upper-case table of UpCase, taken from the platform
// once. (The console's input and output are the platform's backends,
// installed before it.)
void InitUpCase();
