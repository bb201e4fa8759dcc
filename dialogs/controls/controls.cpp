/*
 * Draws push buttons and runs the wait of whichever control has the focus. RunFocused shows the
 * button pressed, waits in ControlGetEvent, and turns a matching click or key into the button's
 * command inside the same Event, which carries the result back to the dialog; other events pass
 * through. The colours come partly from ButtonPalette, so InitButtonPalette has to run before the
 * first button is drawn.
 */
#include "dialogs/controls/controls.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "screen/screen.h"
#include "screen/window/window.h"
#include "settings/colors.h"
#include "settings/sound.h"

// The two names below are references into this object, so resetting or restoring it as a whole
// shows through them at once.
ControlsState ControlsLayer;
uint8_t (&ButtonPalette)[4] = ControlsLayer.ButtonPalette;
bool& InsertMode = ControlsLayer.InsertMode;

namespace {

// Click tones: a click on a control's second area, and on the controls
// that answer a click on themselves; two units of 48 ms each.
constexpr uint16_t kAreaClickHz = 4000;
constexpr uint16_t kClickHz = 300;
constexpr uint16_t kClickUnits = 2;

constexpr uint8_t kShadowTop = 0xDC;     // ▄
constexpr uint8_t kShadowSide = 0xDB;    // █
constexpr uint8_t kShadowBottom = 0xDF;  // ▀
constexpr uint8_t kArrowLeft = 0xAF;     // »
constexpr uint8_t kArrowRight = 0xAE;    // «
constexpr uint8_t kBlink = 0x80;

bool KeepsCursor(uint8_t kind) {
  return kind == 12 || kind == 13 || kind == 14 || kind == 18;
}

// Push buttons (kind 12) are absent here: ControlGetEvent clears the clicks it answers, and
// RunFocused would then never see the click that presses the button.
bool ClicksItself(uint8_t kind) {
  return kind == 0 || (kind >= 2 && kind <= 8) || kind == 14;
}

// A negative count gives an empty string; unclamped it would convert to a huge unsigned length.
ShortStr Repeated(int count, uint8_t ch) {
  return ShortStr(std::string(std::max(count, 0), static_cast<char>(ch)));
}

// The caption in the middle of cells cells; an odd spare cell goes after
// it, or before it when extra_before. A caption that fills the cells or
// more is given whole.
ShortStr Centred(const ShortStr& caption, int cells, bool extra_before) {
  // A caption of 5 in 8 cells leaves 3 spare: 1 before and 2 after, or 2 before and 1 after with
  // extra_before.
  const int spare = cells - caption.Length();
  if (spare <= 0) return caption;
  const int before = extra_before ? spare - spare / 2 : spare / 2;
  ShortStr s = Repeated(before, ' ');
  s.Append(caption.View());
  s.Append(Repeated(spare - before, ' ').View());
  return s;
}

ShortStr OneChar(uint8_t ch) { return Repeated(1, ch); }

}  // namespace

// --- DialogControl ---------------------------------------------------------------

void DialogControl::Init() {
  Disabled = false;
  Passive = false;
  HelpContext = 0;
  SpareValue = 0;
}

void DialogControl::Done() { ExtraArea.reset(); }

void ControlGetEvent(DialogControl& control, Event& event) {
  const uint8_t kind = control.ControlKind;
  if (!KeepsCursor(kind)) {
    if (InsertMode) {
      NormalCursor();
    } else if (kind == 19) {
      BlockCursor();
    } else {
      InsertCursor();
    }
  }
  GetEvent(event);
  if (event.What == EvMouse && event.Buttons == ButtonLeft) {
    const Point at{event.LocalX, event.LocalY};
    // The second area is tested first, so a click inside both rectangles sounds only the area
    // tone.
    if (control.ExtraArea && control.ExtraArea->Contains(at)) {
      PlayTone(kAreaClickHz, kClickUnits);
      ClearEvent(event);
    } else if (control.Rect.Contains(at) && ClicksItself(kind)) {
      PlayTone(kClickHz, kClickUnits);
      ClearEvent(event);
    }
  }
  HiddenCursor();
}

// --- PushButton ------------------------------------------------------------------

void PushButton::Init(int column, int row, int width, int height,
                      const ShortStr& caption, uint16_t command) {
  DialogControl::Init();
  ExtraArea.reset();
  ControlKind = KindPushButton;
  // Rect is built from the narrowed fields, not the arguments, so the clickable area always agrees
  // with the drawn size.
  Width = static_cast<uint8_t>(width);
  Height = static_cast<uint8_t>(height);
  Command = command;
  Caption.Assign(caption.View(), kCaptionMax);
  Rect.Assign(static_cast<int16_t>(column), static_cast<int16_t>(row),
              static_cast<int16_t>(column + Width),
              static_cast<int16_t>(row + Height));
  Focused = false;
}

void PushButton::RunFocused(Event& event) {
  Focused = true;
  Draw();
  ControlGetEvent(*this, event);
  const bool clicked = event.What == EvMouse && event.Buttons == ButtonLeft &&
                       Rect.Contains({event.LocalX, event.LocalY});
  const bool keyed = event.What == EvKey &&
                     (event.KeyCode == KeyEnter || event.KeyCode == KeySpace);
  if (clicked || keyed) Press(event);
  // Draw chooses the look by Focused, so the flag must drop before the button is drawn raised
  // again.
  Focused = false;
  Draw();
}

void PushButton::Press(Event& event) const {
  event.What = EvCommand;
  event.Command = Command;
  event.Origin = OriginDialog;
}

void PushButton::Draw() {
  ScreenBatch batch;
  if (Focused) {
    DrawPressed();
  } else {
    DrawRaised();
  }
}

// Covers w + 1 by h + 1 cells: the shadow lies outside Rect, so a click on it does not press the
// button.
void PushButton::DrawRaised() const {
  const int x = Rect.AX, y = Rect.AY, w = Width, h = Height, m = h / 2;
  const uint8_t face = Passive ? ButtonPalette[3] : ColorScheme[10];
  const uint8_t shadow = ButtonPalette[1];
  for (int r = 0; r < h; ++r) {
    WriteInTop(r == m ? Centred(Caption, w, false) : Repeated(w, ' '), y + r, x,
               face);
    WriteInTop(OneChar(r == 0 ? kShadowTop : kShadowSide), y + r, x + w, shadow);
  }
  WriteInTop(ShortStr(" ") + Repeated(w, kShadowBottom).View(), y + h, x,
             shadow);
}

// The face moves one column right, onto the side shadow, while column x and the row below are
// painted in the background colour. Both looks cover the same cells, so neither leaves remains of
// the other.
void PushButton::DrawPressed() const {
  const int x = Rect.AX, y = Rect.AY, w = Width, h = Height, m = h / 2;
  const uint8_t face = ButtonPalette[3];
  const uint8_t back = ColorScheme[5];
  for (int r = 0; r < h; ++r) {
    WriteInTop(OneChar(' '), y + r, x, back);
    if (r == m) {
      WriteInTop(Centred(Caption, w - 2, true), y + r, x + 2, face);
      WriteInTop(OneChar(kArrowLeft), y + r, x + 1, face | kBlink);
      WriteInTop(OneChar(kArrowRight), y + r, x + w, face | kBlink);
    } else {
      WriteInTop(Repeated(w, ' '), y + r, x + 1, face);
    }
  }
  WriteInTop(Repeated(w + 1, ' '), y + h, x, back);
}

std::unique_ptr<PushButton> NewPushButton(int column, int row, int width,
                                          int height, const ShortStr& caption,
                                          uint16_t command) {
  auto button = std::make_unique<PushButton>();
  button->Init(column, row, width, height, caption, command);
  return button;
}

void InitButtonPalette() {
  // The reference keeps its array type, so sizeof is 4 bytes, not a pointer's size. This is a
  // copy: later changes to ColorScheme do not reach it.
  std::memcpy(ButtonPalette, ColorScheme, sizeof ButtonPalette);
  InsertMode = true;
}
