// The event source of the dialogs: GetEvent turns the console's key and
// mouse queues into Events, translates a few keys, runs the clock in the
// top-right corner while nothing happens, and lets the current status line
// turn a click or a key into a command.
//
// Hooks of the event source: routines the event loop and the wait window
// call when they are set. Both are nullptr at start; the program sets
// neither.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frames/objects/rect.h"
#include "frames/objects/shortstr.h"
#include "platform/pc_keys.h"
#include "screen/screen.h"

struct Event;

using IdleRoutine = void (*)();
using EventRoutine = void (*)(Event& event);

class StatusLine;

// --- events -----------------------------------------------------------------

// Event kinds (Event::What).
constexpr uint8_t EvNothing = 0;
constexpr uint8_t EvKey = 1;
constexpr uint8_t EvMouse = 2;
constexpr uint8_t EvCommand = 3;

// Who made a command (Event::Origin).
constexpr uint8_t OriginStatusLine = 3;
constexpr uint8_t OriginDialog = 4;

// Mouse button bits (Event::Buttons).
constexpr uint16_t ButtonLeft = 1;
constexpr uint16_t ButtonRight = 2;
constexpr uint16_t ButtonBoth = 3;
constexpr uint16_t ButtonMiddle = 4;

// Key words the dialogs look at (scan code * 256 + character), from the
// PC key table.
constexpr uint16_t KeyEsc = platform::kKeyEsc;
constexpr uint16_t KeyEnter = platform::kKeyEnter;
constexpr uint16_t KeySpace = platform::kKeySpace;
constexpr uint16_t KeyTab = platform::kKeyTab;
constexpr uint16_t KeyShiftTab = platform::kKeyShiftTab;
constexpr uint16_t KeyUp = platform::kKeyUp;
constexpr uint16_t KeyDown = platform::kKeyDown;
constexpr uint16_t KeyLeft = platform::kKeyLeft;
constexpr uint16_t KeyRight = platform::kKeyRight;
constexpr uint16_t KeyInsert = platform::kKeyInsert;
constexpr uint16_t KeyF1 = platform::kKeyF1;

// One input record of 16 bytes. The fields after What overlay each other
// by kind, and a kind sets only its own: whatever it leaves alone keeps the
// bytes an earlier event put there (a click in the top-left corner turned
// into Esc keeps the bytes of Buttons in Extended and CharCode). The byte
// after What keeps the 16-bit fields aligned; it moves every field by the
// same amount, so the overlay is the same as in a packed record.
struct Event {
  uint8_t What;
  uint8_t Spare;
  union {
    struct {  // EvKey
      uint8_t Extended;  // 1 for a key without a character, else 0
      uint8_t CharCode;  // the character; a space for keys without one
      uint16_t KeyCode;  // after the translations of GetEvent
    };
    struct {  // EvMouse
      uint16_t Buttons;
      int16_t MouseX;  // 1-based screen column and row
      int16_t MouseY;
      int16_t LocalX;  // column and row in the output region
      int16_t LocalY;
    };
    struct {  // EvCommand
      uint16_t Command;
      uint8_t Origin;
      uint8_t Unused;
      uint8_t Argument;  // the control number of CmdFocus
    };
  };
  uint8_t Tail[4];
};
static_assert(sizeof(Event) == 16);

// Fixed settings of the event source.
constexpr bool PolishKeys = true;
constexpr uint8_t ClockAttr = 0x0F;
// Where the clock stands while a dialog waits: HH:MM:SS in the last eight
// columns of row 1 (columns 73 to 80 of an 80-column screen).
constexpr int ClockRow = 1;
constexpr int ClockWidth = 8;

// What the event source keeps for the whole process, in one value: a test
// saves it and puts it back as a whole; Reset gives the values a start of
// the program has (what InitEvents sets).
struct EventsState {
  // The status line on top of the stack, drawn and consulted; nullptr when
  // none is shown.
  StatusLine* CurrentStatusLine = nullptr;
  // Called on every idle pass of the event loop and after every step of a
  // wait window.
  IdleRoutine IdleHook = nullptr;
  // Called with every event the event loop hands out.
  EventRoutine EventHook = nullptr;
  // The second the clock showed last; 0 until it first changes.
  int LastShownSecond = 0;
  // What the screen showed where the clock stands, from its first writing
  // until ClockGiveBack.
  bool ClockCovers = false;
  Cell UnderClock[ClockWidth] = {};

  void Reset() { *this = EventsState{}; }
};
extern EventsState EventsLayer;

extern StatusLine*& CurrentStatusLine;
extern IdleRoutine& IdleHook;
extern EventRoutine& EventHook;
int ClockCol();
// Idle pause of the event loop, in milliseconds.
constexpr int IdlePauseMs = 64;
// The status line stands on the screen's last row and is as wide as the
// screen (row 25 and 80 columns on an 80 x 25 screen).
int StatusRow();
int StatusWidth();

// Where a box placed at column col and row row of an 80 x 25 screen stands
// on this screen: the rows and columns beyond (or short of) 80 x 25 shared
// out on both sides, so that the box keeps its place relative to the
// middle; never above or left of the first cell.
int CentredCol(int col);
int CentredRow(int row);

// Puts back the cells that the clock covered since it first wrote there,
// and forgets them: a dialog that ends leaves the screen as it found it.
void ClockGiveBack();

// Every byte zero; What is EvNothing.
void ClearEvent(Event& event);
// Waits until a key or a mouse press arrives and returns it in event.
void GetEvent(Event& event);

// --- status line --------------------------------------------------------------

// The separator that ends every item's text.
constexpr char StatusSeparator = '\xB3';  // │
constexpr int StatusItemMax = 40;

class StatusItem {
 public:
  StatusItem() = default;
  virtual ~StatusItem() = default;
  StatusItem(const StatusItem&) = delete;
  StatusItem& operator=(const StatusItem&) = delete;

  // The text, separator included.
  virtual ShortStr GetText() const;

  // Cells of the item on the status row, set by the line's layout; the
  // separator lies outside it.
  SmallRect Rect;
  ShortStr Text;
  uint16_t Command = 0;
  // The KeyCode that triggers the item; 0 for none.
  uint16_t Key = 0;
  std::unique_ptr<StatusItem> Next;
};

// An item with text + separator (cut at 40 characters) in front of next.
std::unique_ptr<StatusItem> NewStatusItem(const ShortStr& text, uint16_t key,
                                          uint16_t command,
                                          std::unique_ptr<StatusItem> next);

// A row of items on the bottom screen row. Status lines stack: the newest
// one is CurrentStatusLine, drawn and consulted; closing it brings back the
// one before it.
class StatusLine {
 public:
  StatusLine() = default;
  ~StatusLine() { Done(); }
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // Lays the items out from column 2, draws the line and makes it current.
  // nullptr gives an empty bar.
  void Init(std::unique_ptr<StatusItem> first);
  // Releases the items from the last to the first and hands over to the
  // previous line (drawn again), or, when none, puts back what the status
  // row showed before the first line of the stack.
  void Done();
  void Draw() const;
  // Turns a click on an item, or its key, into the item's command.
  void LookAt(Event& event) const;

  StatusLine* Previous = nullptr;
  std::unique_ptr<StatusItem> Items;

 private:
  bool current_ = false;
  std::vector<Cell> under_;  // the status row before the line
};

// Start-up step: no status line, no hooks, and no second shown yet.
void InitEvents();
