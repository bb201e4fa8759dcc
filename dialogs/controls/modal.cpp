/*
 * Runs a modal window: Init opens it and resets the state, Insert adds controls, Execute loops
 * until a closing command, and Done takes everything off the screen again. On each turn of the
 * loop the focused control, or GetEvent when no control is enabled, fills one Event, and
 * HandleEvent turns it into a focus move, a help call, a button press or an answer. Controls are
 * numbered from 1 and slot 0 stays empty, so FocusIndex and the searches rely on ControlCount as
 * their upper bound. Hot keys are compared through a table that InitUpCase has to fill first.
 */
#include "dialogs/controls/modal.h"

#include <algorithm>

#include "frames/frame.h"
#include "frames/objects/objects.h"
#include "platform/cp852.h"
#include "screen/screen.h"
#include "settings/colors.h"

namespace {

// An option bit of dialog windows that the window does not test.
constexpr uint32_t kBoxWindow = 0x00000400;

// The characters that go through the platform's upper case.
constexpr int kUpperFirst = 0x80;
constexpr int kUpperLast = 0xA5;

// Commands that end Execute when they arrive in an event; any other, such as CmdFocus, leaves the
// dialog running.
bool Closes(uint16_t command) {
  return command == CmdYes || command == CmdNo || command == CmdOK ||
         command == CmdCancel || command == CmdClose5 || command == CmdClose7;
}

}  // namespace

void NoHelp(uint16_t) {}

uint8_t UpCase(uint8_t ch) { return ControlsLayer.UpCaseTable[ch]; }

void InitUpCase() {
  std::array<uint8_t, 256>& up_case = ControlsLayer.UpCaseTable;
  // The identity goes in first, so characters outside the two ranges below map to themselves.
  up_case = IdentityCase();
  for (int c = 'a'; c <= 'z'; ++c) up_case[c] = static_cast<uint8_t>(c - 'a' + 'A');
  // Both ends belong to the range: 0xA5 - 0x80 + 1 = 38 bytes, converted in place.
  platform::UpperCase(&up_case[kUpperFirst], kUpperLast - kUpperFirst + 1);
}

bool OpenBoxWindow(std::unique_ptr<TextWindow>& window, int xl, int yl, int xh,
                   int yh, bool framed, bool clear, bool keep,
                   uint8_t text_attr, uint8_t frame_attr, uint8_t title_attr,
                   const ShortStr& title) {
  // Assigning the new window alone would destroy the old one only after the new one had been made.
  window.reset();
  WindowColors colors = DefaultWindowColors();
  colors.Pairs[0] = {text_attr, text_attr};
  colors.Pairs[2] = {frame_attr, frame_attr};
  colors.Pairs[3] = {title_attr, title_attr};
  uint32_t options = kBoxWindow;
  const int inset = framed ? 1 : 0;
  if (framed) options |= WinFramed;
  if (clear) options |= WinClearOnShow;
  if (keep) options |= WinKeepContents;
  // The arguments are the frame rectangle, the window takes the text area: a framed box over
  // columns 20 to 59 gets text columns 21 to 58.
  window = NewObject<TextWindow>(xl + inset, yl + inset, xh - inset, yh - inset,
                                 colors, options);
  if (!window) return false;
  if (!title.Empty()) window->ActiveFrame.AddHeader(title, HeaderKind::TopCenterTitle);
  window->Draw();
  HiddenCursor();
  return true;
}

// --- construction ------------------------------------------------------------------

bool ModalDialog::Init(int x, int y, int w, int h, const ShortStr& title,
                       int32_t user_value) {
  if (!OpenBoxWindow(Window, x, y, x + w - 1, y + h - 1, true, true, false,
                     ColorScheme[5], ColorScheme[4], ColorScheme[6], title)) {
    return false;
  }
  // Starting at x + 1 and y + 1 leaves the frame's left column and top row outside the click area.
  Rect.Assign(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1),
              static_cast<int16_t>(x + w), static_cast<int16_t>(y + h));
  Controls = {};
  Status.reset();
  SpareValue = 0;
  HelpContext = 0;
  ControlCount = 0;
  FocusIndex = 1;
  HasSelectable = true;
  HelpRoutine = NoHelp;
  UserValue = user_value;
  HasButtons = false;
  FirstButton = 0;
  Closing = false;
  return true;
}

// Takes ownership, so a control that is turned away is destroyed on return. The limit also keeps
// the 8-bit ControlCount from wrapping to 0.
void ModalDialog::Insert(std::unique_ptr<DialogControl> control) {
  if (!control || ControlCount == kMaxControls) return;
  ++ControlCount;
  // The reference is taken before the move, which leaves control empty while the object itself
  // stays where it is.
  DialogControl& c = *control;
  Controls[ControlCount] = std::move(control);
  c.Owner = this;
  if (!HasButtons && c.ControlKind == KindPushButton) {
    HasButtons = true;
    FirstButton = ControlCount;
  }
  c.Draw();
}

// The window goes first: what it gives back may hold the status line or
// the clock (a box over the last or first row); then the status row and
// the clock's cells come back as they were before the dialog, all in one
// change of the screen.
void ModalDialog::Done() {
  ScreenBatch batch;
  // A second call, such as the destructor's after an explicit Done, finds ControlCount 0 and empty
  // pointers.
  for (int i = ControlCount; i >= 1; --i) Controls[i].reset();
  ControlCount = 0;
  Window.reset();
  Status.reset();
  ClockGiveBack();
}

// --- running ---------------------------------------------------------------------------

uint16_t ModalDialog::Execute() {
  Closing = false;
  // The range starts at entry 1 because entry 0 is null and the test dereferences each pointer.
  // The result holds for the whole run.
  HasSelectable = std::any_of(
      Controls.begin() + 1, Controls.begin() + 1 + ControlCount,
      [](const std::unique_ptr<DialogControl>& c) { return !c->Disabled; });
  Event event{};
  do {
    if (HasSelectable) {
      FocusedControl()->RunFocused(event);
    } else {
      GetEvent(event);
    }
    HandleEvent(event);
  } while (!Closing);
  // EndModal and the test at the end of HandleEvent both leave the closing command in event, which
  // is why event outlives the loop.
  return event.Command;
}

void ModalDialog::HandleEvent(Event& event) {
  switch (event.What) {
    case EvKey:
      switch (event.KeyCode) {
        case KeyEsc:
          EndModal(event, CmdCancel);
          break;
        case KeyUp:
        case KeyShiftTab:
        case KeyLeft:
          FocusPrev();
          break;
        case KeyDown:
        case KeyTab:
        case KeyRight:
        case KeyEnter:
          FocusNext();
          break;
        case KeyF1:
          Help();
          break;
        default:
          // Only keys with a character count. HasButtons guarantees that FirstButton is at least
          // 1, so the search does not start at the empty entry 0.
          if (event.Extended == 0 && HasButtons) HotKeySearch(event);
          break;
      }
      break;
    case EvMouse:
      // Whole values are compared, not bits: both buttons give 3, which contains the right
      // button's 2 but answers CmdOK.
      if (event.Buttons == ButtonRight) {
        EndModal(event, CmdCancel);
      } else if (event.Buttons == ButtonBoth || event.Buttons == ButtonMiddle) {
        EndModal(event, CmdOK);
      } else if (event.Buttons == ButtonLeft) {
        ClickSearch(event);
      }
      break;
    case EvCommand:
      if (event.Command == CmdFocus && event.Argument >= 1 &&
          event.Argument <= ControlCount) {
        FocusIndex = event.Argument;
      }
      break;
    default:
      break;
  }
  // Tested after the switch, so a closing command that a branch has just written into event ends
  // the dialog in the same call.
  if (event.What == EvCommand && Closes(event.Command)) Closing = true;
}

void ModalDialog::DrawControls() {
  for (int i = 1; i <= ControlCount; ++i) {
    if (!Controls[i]->Passive) Controls[i]->Draw();
  }
}

// Sets Closing itself, so any code ends the dialog, even one that Closes does not list.
void ModalDialog::EndModal(Event& event, uint16_t code) {
  event.What = EvCommand;
  event.Command = code;
  event.Origin = OriginDialog;
  Closing = true;
}

// --- focus -------------------------------------------------------------------------------

void ModalDialog::SetFocus(int n) {
  // Without controls FocusedControl gives nullptr, which the test below would dereference. A
  // number out of range keeps the present focus, which still moves on if that control is disabled.
  if (ControlCount == 0) return;
  if (n >= 1 && n <= ControlCount) FocusIndex = static_cast<uint8_t>(n);
  if (FocusedControl()->Disabled) FocusNext();
}

void ModalDialog::FocusNext() {
  if (ControlCount <= 1) return;
  const uint8_t start = FocusIndex;
  // With control 2 of 3 disabled, focus goes from 1 past 2 to 3, then wraps to 1. Coming back to
  // start ends the loop when all the others are disabled.
  do {
    FocusIndex = FocusIndex >= ControlCount ? 1 : FocusIndex + 1;
  } while (FocusedControl()->Disabled && FocusIndex != start);
}

void ModalDialog::FocusPrev() {
  if (ControlCount <= 1) return;
  const uint8_t start = FocusIndex;
  do {
    FocusIndex = FocusIndex <= 1 ? ControlCount : FocusIndex - 1;
  } while (FocusedControl()->Disabled && FocusIndex != start);
}

// --- searches ------------------------------------------------------------------------------

void ModalDialog::Help() const {
  // The focused control's own number wins; 0 there, or no control at all, falls back to the
  // dialog's.
  const DialogControl* focused = FocusedControl();
  HelpRoutine(focused != nullptr && focused->HelpContext != 0
                  ? focused->HelpContext
                  : HelpContext);
}

void ModalDialog::HotKeySearch(Event& event) {
  const uint8_t key = UpCase(event.CharCode);
  for (int i = FirstButton; i <= ControlCount; ++i) {
    if (Controls[i]->ControlKind != KindPushButton) continue;
    // The cast relies on every control of KindPushButton being a PushButton.
    const auto& button = static_cast<const PushButton&>(*Controls[i]);
    // Both sides are raised to capitals, so 'n' finds "Nie"; the lowest-numbered match wins.
    if (button.Caption.Empty() || UpCase(button.Caption[0]) != key) continue;
    button.Press(event);
    SetFocus(i);
    return;
  }
}

void ModalDialog::ClickSearch(Event& event) {
  // This test uses screen coordinates, while the control areas below are compared with the local
  // ones.
  if (!Rect.Contains({event.MouseX, event.MouseY})) return;
  const Point at{event.LocalX, event.LocalY};
  for (int i = 1; i <= ControlCount; ++i) {
    const DialogControl& c = *Controls[i];
    const SmallRect& area = c.ExtraArea ? *c.ExtraArea : c.Rect;
    if (area.Contains(at) && !c.Disabled) {
      FocusIndex = static_cast<uint8_t>(i);
      // The click is used up: What becomes EvNothing, so the closing test in HandleEvent ignores
      // it.
      ClearEvent(event);
      return;
    }
  }
}
