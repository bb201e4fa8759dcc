/*
 * Joins a VtWriter for output and a VtKeyDecoder for input into one console. Cells and cursor go
 * through the writer, which sends its own bytes; for text it only returns bytes, which are written
 * to sink_ here. Each input call flushes the writer, reads new input and then asks the decoder, in
 * that order.
 */
#include "platform/vt/vt_console.h"

#include <algorithm>

#include "platform/cp852.h"

namespace platform {

VtConsole::VtConsole(int cols, int rows, ByteSink* sink, ByteSink* lines,
                     LinesSeen lines_seen)
    : writer_(cols, rows, sink),
      sink_(sink),
      lines_(lines),
      lines_seen_(lines_seen) {}

void VtConsole::FeedInput(std::string_view bytes) {
  // Stamped with the clock the polls use, since the decoder measures its wait after a lone Esc
  // from here.
  keys_.Feed(bytes, NowMs());
}

// The caller's buffer must hold Cols() * Rows() cells.
void VtConsole::ReadCells(Cell* out) {
  std::copy(writer_.Shown().begin(), writer_.Shown().end(), out);
}

void VtConsole::PushCells(int offset, int count, const Cell* cells) {
  writer_.Push(offset, count, cells);
}

void VtConsole::PushCellsMarked(int offset, int count, const Cell* cells,
                                const uint8_t* own) {
  writer_.Push(offset, count, cells, own);
}

// Only whether cells is null counts here; the cells themselves arrive through the pushes.
void VtConsole::SetLinesUnderWindows(const Cell* cells, int, int, int, int) {
  if (cells != nullptr)
    writer_.EnterScreen();
  else
    writer_.LeaveScreen();
}

void VtConsole::WritePlain(std::string_view utf8) {
  if (utf8.empty()) return;
  if (lines_ != nullptr) {
    lines_->Write(utf8);
    lines_open_ = utf8.back() != '\n';
    return;
  }
  // While the alternate screen is up the writer keeps the text and returns nothing; LeaveScreen
  // sends it later.
  const std::string bytes = writer_.TextBytes(Utf8ToCp852(utf8));
  if (!bytes.empty()) sink_->Write(bytes);
}

void VtConsole::WriteAside(std::string_view utf8) {
  // The writer knows nothing of a line left open on lines_, so it is told to start a new one.
  const bool open_elsewhere = lines_ != nullptr && lines_open_ &&
                              lines_seen_ != LinesSeen::kElsewhere;
  const std::string bytes =
      writer_.AsideBytes(Utf8ToCp852(utf8), open_elsewhere);
  // The text began on a line of its own: no line of the lines is open
  // where the terminal shows them any more.
  lines_open_ = false;
  if (!bytes.empty()) sink_->Write(bytes);
}

void VtConsole::SetCursorPos(int col, int row) {
  writer_.SetCursorPos(col, row);
}

void VtConsole::GetCursorPos(int* col, int* row) const {
  *col = writer_.CursorCol();
  *row = writer_.CursorRow();
}

void VtConsole::SetCursorShape(uint16_t code) { writer_.SetCursorShape(code); }

// Before the program looks at the input, the terminal shows every change
// made so far: the cursor changes held back for a push are sent.
bool VtConsole::KeyWaiting() {
  writer_.Flush();
  ReadInput();
  return keys_.KeyWaiting(NowMs());
}

bool VtConsole::PollKey(KeyEntry* out) {
  writer_.Flush();
  ReadInput();
  return keys_.PollKey(NowMs(), out);
}

void VtConsole::DiscardInput() {
  writer_.Flush();
  // Read before discarding, so that bytes already sent by the terminal are dropped too.
  ReadInput();
  keys_.Discard(NowMs());
}

bool VtConsole::PollMouse(MouseEntry* out) {
  writer_.Flush();
  ReadInput();
  if (!keys_.PollMouse(NowMs(), out)) return false;
  // The position follows reports as they are taken, not those still queued.
  pointer_col_ = out->col;
  pointer_row_ = out->row;
  return true;
}

void VtConsole::ReadPointer(int* col, int* row) {
  *col = pointer_col_;
  *row = pointer_row_;
}

void VtConsole::SetPointer(int col, int row) {
  pointer_col_ = col;
  pointer_row_ = row;
}

}  // namespace platform
