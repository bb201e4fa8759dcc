// The screen access layer: a text screen of cells mirrored in VisibleScreen,
// the output region of console text, the text cursor, colour or monochrome
// attributes, the keyboard, pauses and tones.
//
// Coordinates are 1-based, (1, 1) the top-left cell; operations take the
// row before the column unless their line says otherwise. Every write goes
// into TargetScreen; writes that land in VisibleScreen reach the console in
// one push per operation (the run from the first to the last cell written).
// Nothing here interprets control characters except console text output.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "frames/objects/shortstr.h"
#include "platform/platform.h"

using Cell = platform::Cell;
// Cursor shape code: start line * 256 + end line; 0x2000 hidden.
using ShapeCode = uint16_t;

// The largest screen the layer works with; a bigger console is used from
// its top-left corner.
constexpr int kMaxScreenCols = 255;
constexpr int kMaxScreenRows = 234;

// --- process-wide state -----------------------------------------------------

// Where cell output goes: VisibleScreen, or an off-screen block while one
// is active.
struct ScreenTarget {
  Cell* Cells = nullptr;
  int32_t Cols = 0;
  int32_t Rows = 0;
};

// A rectangle kept as its 0-based corners, each column + 256 * row.
struct Region {
  uint16_t Min = 0;  // top-left
  uint16_t Max = 0;  // bottom-right
  int Left() const { return Min & 0xFF; }
  int Top() const { return Min >> 8; }
  int Right() const { return Max & 0xFF; }
  int Bottom() const { return Max >> 8; }
  bool operator==(const Region&) const = default;
};

// Everything this layer keeps for the whole process, in one value: a test
// saves it and puts it back as a whole, cells included. Reset gives the
// values a start of the program has, before InitScreen. The names below
// the struct are the layer's own names for its fields.
struct ScreenState {
  // Column and row count of the screen, read once by InitScreen.
  int32_t ScreenCols = 0;
  int32_t ScreenRows = 0;
  // The cells the console shows, ScreenCols * ScreenRows, row by row, at
  // the start of Cells; nullptr for a console of no cells.
  Cell* VisibleScreen = nullptr;
  ScreenTarget TargetScreen;
  // Attribute of console text output and of clearing inside the region.
  uint8_t TextAttr = 0x07;
  // Where console text flows; set with SetOutputRegion (1-based values).
  Region OutputRegion;
  // 0 lets the console decide whether the screen shows colour, 1 forces
  // colour, any other value forces monochrome.
  uint8_t ForcedScreenKind = 0;
  // Whether the console's own display is a monochrome one. The consoles of
  // this system always report colour, so it stays false.
  bool MonoDisplay = false;

  // The rest is the layer's bookkeeping (screen.cpp).
  // The memory behind VisibleScreen, for the largest screen.
  std::array<Cell, kMaxScreenCols * kMaxScreenRows> Cells{};
  // The console's own width: pushes are addressed in the console's cells,
  // which may be wider than the screen.
  int ConsoleCols = 0;
  // The run of visible cells written by the operation under way.
  int BatchDepth = 0;
  int DirtyFirst = -1;
  int DirtyLast = -1;
  // Rows by which console text moved the whole visible screen up since the
  // last push; the console hears of them just before that push.
  int ScrolledRows = 0;
  // Cursor changes made while a batch is open: they reach the console
  // after its cells, in the state the operation ends in.
  bool CursorHeld = false;
  int HeldCol = 0;
  int HeldRow = 0;
  bool ShapeHeld = false;
  ShapeCode HeldShape = 0;
  // Per visible cell, 1 where it is the console's own (its lines, and
  // cells given back to them from a saved area), 0 where a window drew it.
  std::array<uint8_t, kMaxScreenCols * kMaxScreenRows> OwnCells{};
  // Console text over the whole screen is being written: its cells are the
  // console's own.
  bool WritingLines = false;
  // A key without a character: its scan code is what ReadKey returns next.
  bool ScanPending = false;
  uint8_t PendingScan = 0;

  void Reset();
};
extern ScreenState ScreenLayer;

extern int32_t& ScreenCols;
extern int32_t& ScreenRows;
extern Cell*& VisibleScreen;
extern ScreenTarget& TargetScreen;
extern uint8_t& TextAttr;
extern Region& OutputRegion;
extern uint8_t& ForcedScreenKind;
extern bool& MonoDisplay;

// True while writes go to VisibleScreen.
bool TargetIsVisible();
// The monochrome attribute that goes with each colour attribute.
extern const std::array<uint8_t, 256> MonoMap;

// --- start-up ---------------------------------------------------------------

// Reads the console's size (capped at kMaxScreenCols x kMaxScreenRows) and
// contents into VisibleScreen, makes the output region the whole screen,
// TextAttr the attribute under the cursor without its blink bit, and
// TargetScreen the visible screen. Console text output then flows through
// this layer.
void InitScreen();

// --- cell output --------------------------------------------------------------

// The text from (row, col) on; a text longer than the rest of the row goes
// on at the start of the next one; cut at the last cell of the target.
void PutText(const ShortStr& text, int row, int col, uint8_t attr);
// Each character one row below the previous one, same column; what falls
// below the last row is dropped.
void PutTextDown(const ShortStr& text, int row, int col, uint8_t attr);
// count copies of ch from (row, col) on, continuing like PutText.
void PutChars(int count, uint8_t ch, int row, int col, uint8_t attr);
// The attribute of count cells from (row, col) on; characters kept.
void PutAttrs(int count, int row, int col, uint8_t attr);
// PutChars of xh - xl + 1 characters at (row, xl) for each row yl..yh.
void FillRect(int xl, int yl, int xh, int yh, uint8_t ch, uint8_t attr);
// Copies count cells between any cell memories (screen, off-screen block,
// area buffer); overlapping runs are copied correctly. Destination cells in
// VisibleScreen are pushed.
void MoveCells(const Cell* src, Cell* dst, int count);

// Groups the writes made while it lives into the one push of an operation;
// nested groups push when the outermost one ends.
class ScreenBatch {
 public:
  ScreenBatch();
  ~ScreenBatch();
  ScreenBatch(const ScreenBatch&) = delete;
  ScreenBatch& operator=(const ScreenBatch&) = delete;
};

// Tells the console what the screen shows now, as the console lines a way
// out must leave behind while windows are open (keep), or that no window is
// open any more (!keep). The window library calls it when the first window
// opens and when the last one goes.
void KeepLinesUnderWindows(bool keep);

// --- output region and console text ------------------------------------------

// Ignored when xl > xh, yl > yh, xl or yl is below 1, xh > ScreenCols or
// yh > ScreenRows; otherwise stores the region and puts the cursor on its
// top-left cell.
void SetOutputRegion(int xl, int yl, int xh, int yh);
// Writes text at the cursor in TextAttr: CR to the region's left column,
// LF one row down (scrolling the region at its bottom row), BS one column
// left unless at the left column, BEL the warning sound; every other byte is
// written and the cursor advances, wrapping after the region's right
// column.
void WriteRegionText(std::string_view text);
// When the cursor of console text stands on the given row (1-based) or
// below it, the lines move up as a line feed at the bottom row moves them
// (the console scrolls with them) until it stands on the row above, at
// its column: a window over that row then leaves the line the text is on
// in view, and the next line feed of the text moves nothing. Nothing
// happens while the output region is not the whole screen.
void LiftLinesAbove(int row);
// Cursor in region coordinates (1-based); positions outside the region or
// with a 0 are ignored.
void GotoXY(int col, int row);
struct ColRow {
  int32_t Col = 0;
  int32_t Row = 0;
  bool operator==(const ColRow&) const = default;
};
ColRow WhereXY();

// --- cursor -------------------------------------------------------------------

// Shape indices.
constexpr uint8_t NormalCursorShape = 0;
constexpr uint8_t InsertCursorShape = 1;
constexpr uint8_t BlockCursorShape = 2;
constexpr uint8_t HiddenCursorShape = 3;
constexpr uint8_t UnknownCursorShape = 4;  // CurrentCursorShape only

// Absolute cursor, 1-based; a position below 1 is ignored.
void GotoXYAbs(int col, int row);
int WhereXAbs();
int WhereYAbs();
void NormalCursor();
void InsertCursor();
void BlockCursor();
void HiddenCursor();
// 0, 1, 2 as the shape indices; any other value hides the cursor.
void SetCursorShape(int index);
// The index 0..3 of the console's shape, 4 when it is none of them.
uint8_t CurrentCursorShape();
// The code of a shape index for this screen; 3 and above give 0x2000.
ShapeCode ShapeCodeFor(int index);

// Shape and position (column + 256 * row, absolute, 1-based).
struct CursorState {
  ShapeCode Shape = 0;
  uint16_t Position = 0;
  bool operator==(const CursorState&) const = default;
};
CursorState GetCursorState();
// The shape first, then GotoXYAbs to the position; given what
// GetCursorState read, it restores the cursor exactly.
void SetCursorState(ShapeCode shape, uint16_t position);

// --- attributes -----------------------------------------------------------------

bool IsColorScreen();
uint8_t ColorOrMono(uint8_t color, uint8_t mono);
// mono, except that 0xFF asks for MonoMap[color].
uint8_t MonoFor(uint8_t color, uint8_t mono);

// --- keyboard, time, sound --------------------------------------------------------

// The keyboard: keys come off the console's key queue, decoded by the
// platform into PC key words with their shift state, through TakeKey alone;
// ReadKey and the dialogs' event source both read them so.

// Takes the next key off the queue without waiting; false when none is
// waiting. The half of a key that ReadKey still owes (its scan code) stays
// for ReadKey.
bool TakeKey(platform::KeyEntry& key);
// True when a key is waiting; consumes nothing.
bool KeyPressed();
// Throws away every key and mouse press typed so far (a lone Esc the
// console still waits on included), so that none of them answers what the
// program asks next.
void DiscardInput();
// Waits for a key and returns its character; a key without one returns 0
// first and its scan code at the next call.
uint8_t ReadKey();
void Delay(int ms);
void Tone(int hz, int ms);
