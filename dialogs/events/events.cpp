/*
 * Supplies the dialogs with input: GetEvent polls the key queue, then the mouse queue, and pauses
 * and updates the clock when both are empty. What it finds is translated into an Event, shown to
 * EventHook and last offered to the current status line, which may replace it with a command.
 * Status lines form a stack linked through Previous, and the clock and the first line of the stack
 * each save the cells they cover in order to put them back. The shared state lives in EventsLayer,
 * which InitEvents prepares before any line is opened.
 */
#include "dialogs/events/events.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "screen/screen.h"
#include "settings/colors.h"

EventsState EventsLayer;
// These three are references to fields of EventsLayer, not copies, so they stay right when the
// whole value is saved and put back.
StatusLine*& CurrentStatusLine = EventsLayer.CurrentStatusLine;
IdleRoutine& IdleHook = EventsLayer.IdleHook;
EventRoutine& EventHook = EventsLayer.EventHook;

namespace {

using platform::kShiftAlt;
using platform::kShiftCapsLock;
using platform::kShiftNumLock;
using platform::kShiftShift;

// Shift state of Shift+Insert with Num Lock on: there the console reports
// plain Insert.
constexpr uint8_t ShiftWithNumLock = kShiftShift | kShiftNumLock;

// The capital comes with Alt+Shift and Num Lock on, or with Alt, Num Lock
// and Caps Lock on; every other state gives the small letter.
bool WantsCapital(uint8_t shift) {
  return shift == (kShiftAlt | kShiftShift | kShiftNumLock) ||
         shift == (kShiftAlt | kShiftNumLock | kShiftCapsLock);
}

void TranslateKey(Event& event, const platform::KeyEntry& key) {
  uint16_t code = key.word;
  if (code == platform::kKeyCtrlI) code = KeyInsert;
  if (code == platform::kKeyCtrlQ) code = KeyEsc;
  if (code == KeyInsert && key.shift == ShiftWithNumLock)
    code = platform::kKeyShiftInsert;
  event.What = EvKey;
  event.KeyCode = code;
  // The low byte of a key word is its character: 0x1E61 gives 0x61, 'a'. Zero means that the key
  // has none.
  const uint8_t ch = code & 0xFF;
  if (ch != 0) {
    event.CharCode = ch;
    event.Extended = 0;
    return;
  }
  event.CharCode = ' ';
  event.Extended = 1;
  if (!PolishKeys) return;
  if (const platform::AltLetter* letter = platform::AltLetterFor(code)) {
    // KeyCode keeps the Alt key's word; only the character and Extended change, so the key now
    // counts as typed text.
    event.CharCode = WantsCapital(key.shift) ? letter->capital : letter->small;
    event.Extended = 0;
  }
}

// A release is told apart from an empty queue so that GetEvent can poll again without the idle
// pause.
enum class MouseTaken { kNothing, kRelease, kPress };

// Takes the next mouse entry off the queue; a press goes into event.
MouseTaken TakeMouse(Event& event) {
  platform::MouseEntry entry{};
  if (!platform::CurrentConsole().PollMouse(&entry)) return MouseTaken::kNothing;
  if (entry.buttons == 0) return MouseTaken::kRelease;
  event.What = EvMouse;
  event.Buttons = entry.buttons;
  // The console counts cells from 0, events from 1.
  event.MouseX = static_cast<int16_t>(entry.col + 1);
  event.MouseY = static_cast<int16_t>(entry.row + 1);
  event.LocalX = static_cast<int16_t>(event.MouseX - OutputRegion.Left());
  event.LocalY = static_cast<int16_t>(event.MouseY - OutputRegion.Top());
  // One press is one event: whatever else is queued is dropped.
  while (platform::CurrentConsole().PollMouse(&entry)) {
  }
  // The two top-left cells close whatever is open, as Esc does.
  if (event.MouseX <= 2 && event.MouseY == 1) {
    // KeyCode shares its bytes with MouseX, so the corner has to be tested before this write.
    event.What = EvKey;
    event.KeyCode = KeyEsc;
  }
  return MouseTaken::kPress;
}

// The cells under the clock in the visible screen; nullptr when the screen
// is narrower than the clock.
Cell* ClockCells() {
  if (VisibleScreen == nullptr || ScreenCols < ClockWidth || ScreenRows < 1)
    return nullptr;
  // Row 1 starts at cell 0, so on 80 columns the clock at column 73 begins at index 72.
  return VisibleScreen + (ClockCol() - 1);
}

void AppendTwoDigits(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// One idle pass: a pause, then the clock when the second has changed.
void ClockStep() {
  Delay(IdlePauseMs);
  const platform::LocalTime now = platform::CurrentClock().Local();
  if (now.second == EventsLayer.LastShownSecond) return;
  EventsLayer.LastShownSecond = now.second;
  std::string text;
  AppendTwoDigits(text, now.hour);
  text.push_back(':');
  AppendTwoDigits(text, now.minute);
  text.push_back(':');
  AppendTwoDigits(text, now.second);
  Cell* at = ClockCells();
  if (at == nullptr) return;
  // Saved only at the first writing; a later pass would save the clock's own digits instead of the
  // screen under them.
  if (!EventsLayer.ClockCovers) {
    std::copy_n(at, ClockWidth, EventsLayer.UnderClock);
    EventsLayer.ClockCovers = true;
  }
  PutText(ShortStr(text), ClockRow, ClockCol(), ClockAttr);
}

}  // namespace

int ClockCol() { return ScreenCols - ClockWidth + 1; }
int StatusRow() { return ScreenRows; }
int StatusWidth() { return ScreenCols; }

// On 100 columns, column 20 moves by (100 - 80) / 2 = 10 to 30; on 60 columns it moves back to 10.
int CentredCol(int col) { return std::max(col + (ScreenCols - 80) / 2, 1); }
int CentredRow(int row) { return std::max(row + (ScreenRows - 25) / 2, 1); }

void ClockGiveBack() {
  if (!EventsLayer.ClockCovers) return;
  // Cleared even when there are no cells to write to, so the next ClockStep saves the screen
  // afresh.
  EventsLayer.ClockCovers = false;
  Cell* at = ClockCells();
  if (at != nullptr) MoveCells(EventsLayer.UnderClock, at, ClockWidth);
}

void ClearEvent(Event& event) { std::memset(&event, 0, sizeof event); }

void GetEvent(Event& event) {
  event.What = EvNothing;
  for (;;) {
    // Runs on every pass, also before the first look at the queues.
    if (IdleHook != nullptr) IdleHook();
    platform::KeyEntry key{};
    // Keys go before the mouse: a waiting press stays queued while there is a key to take.
    if (TakeKey(key)) {
      TranslateKey(event, key);
      break;
    }
    const MouseTaken mouse = TakeMouse(event);
    if (mouse == MouseTaken::kPress) break;
    // A release is dropped and the queues are looked at again at once.
    if (mouse == MouseTaken::kRelease) continue;
    ClockStep();
    // Only an idle pass zeroes the event; input that is already waiting is laid over the bytes the
    // caller passed in.
    ClearEvent(event);
  }
  // The hook sees the key or click itself, since the status line may turn it into a command only
  // afterwards.
  if (EventHook != nullptr) EventHook(event);
  if (CurrentStatusLine != nullptr) CurrentStatusLine->LookAt(event);
}

// --- status line --------------------------------------------------------------

ShortStr StatusItem::GetText() const { return Text; }

std::unique_ptr<StatusItem> NewStatusItem(const ShortStr& text, uint16_t key,
                                          uint16_t command,
                                          std::unique_ptr<StatusItem> next) {
  auto item = std::make_unique<StatusItem>();
  item->Text = text;
  item->Text.Append(StatusSeparator);
  item->Text.Cut(StatusItemMax);
  item->Key = key;
  item->Command = command;
  item->Next = std::move(next);
  return item;
}

void StatusLine::Init(std::unique_ptr<StatusItem> first) {
  // Needs Done before a second Init of the same line, or Previous would point to the line itself.
  Previous = CurrentStatusLine;
  Items = std::move(first);
  int col = 2;
  for (StatusItem* item = Items.get(); item != nullptr; item = item->Next.get()) {
    // The last column is the separator's and lies outside Rect. "?" with its separator is 2 long:
    // from column 2, bx is 3, the item covers column 2 and the next one starts at 4.
    const int bx = col + item->GetText().Length() - 1;
    item->Rect.Assign(static_cast<int16_t>(col), StatusRow(),
                      static_cast<int16_t>(bx), StatusRow() + 1);
    col = bx + 1;
  }
  // The first line of a stack keeps what the row showed, for its Done.
  under_.clear();
  // Has to come before Draw, which overwrites the row.
  if (Previous == nullptr && VisibleScreen != nullptr && ScreenRows > 0) {
    const Cell* row = VisibleScreen + (StatusRow() - 1) * ScreenCols;
    under_.assign(row, row + ScreenCols);
  }
  Draw();
  CurrentStatusLine = this;
  current_ = true;
}

void StatusLine::Done() {
  // Makes the destructor harmless after an explicit Done, and on a line that was never opened.
  if (!current_) return;
  current_ = false;
  while (Items) {
    // Walks to the pointer that owns the last item, so the reset also ends the chain at the item
    // before it. Resetting Items directly would destroy the first item first.
    std::unique_ptr<StatusItem>* last = &Items;
    while ((*last)->Next) last = &(*last)->Next;
    last->reset();
  }
  // Lines have to close newest first: closing one further down would make its Previous current
  // while a newer line is still open.
  CurrentStatusLine = Previous;
  if (Previous != nullptr) {
    Previous->Draw();
  } else if (static_cast<int>(under_.size()) == ScreenCols) {
    MoveCells(under_.data(), VisibleScreen + (StatusRow() - 1) * ScreenCols,
              ScreenCols);
  }
  under_.clear();
}

void StatusLine::Draw() const {
  ScreenBatch batch;
  const uint8_t attr = ColorScheme[10];
  // Blanks the whole row first, because the items need not reach its end. The colour is read at
  // each drawing, so a redrawn line follows ColorScheme.
  PutChars(StatusWidth(), ' ', StatusRow(), 1, attr);
  for (const StatusItem* item = Items.get(); item != nullptr;
       item = item->Next.get()) {
    PutText(item->GetText(), item->Rect.AY, item->Rect.AX, attr);
  }
}

void StatusLine::LookAt(Event& event) const {
  for (const StatusItem* item = Items.get(); item != nullptr;
       item = item->Next.get()) {
    // The first item that matches wins, and any mouse button counts.
    const bool hit =
        (event.What == EvMouse && event.MouseY == StatusRow() &&
         item->Rect.Contains({event.MouseX, event.MouseY})) ||
        (event.What == EvKey && item->Key == event.KeyCode);
    if (hit) {
      // Command and Origin lie over Buttons and part of MouseX or KeyCode, so the original input
      // cannot be read from event afterwards.
      event.What = EvCommand;
      event.Command = item->Command;
      event.Origin = OriginStatusLine;
      return;
    }
  }
}

// Forgets the stack without closing its lines, so it belongs before the first StatusLine::Init.
void InitEvents() {
  CurrentStatusLine = nullptr;
  IdleHook = nullptr;
  EventHook = nullptr;
  EventsLayer.LastShownSecond = 0;
}
