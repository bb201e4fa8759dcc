// The terminal console over byte streams, without the operating system:
// lines, cells and cursor through a VtWriter, keys and mouse reports
// through a VtKeyDecoder. The Linux backend puts a terminal's file descriptors behind
// it; tests and benchmarks put strings behind it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/vt/vt_keys.h"
#include "platform/vt/vt_writer.h"

namespace platform {

// A terminal that a person sees, used as a line tool: the console lines go
// out as text at the terminal's cursor, and the cells (where those lines
// stand) are shown only while windows are open, on the terminal's
// alternate screen. Keys and mouse reports are decoded with the installed
// clock. The terminal draws its own mouse pointer: showing and hiding it
// do nothing, and it cannot be moved; its position is the one of the last
// mouse report (or the last SetPointer since).
class VtConsole : public Console {
 public:
  // The lines go to the terminal's sink, or, when lines is given (standard
  // output is not the terminal), to that sink as the plain UTF-8 lines,
  // which show on the terminal as lines_seen says. Neither sink is owned.
  VtConsole(int cols, int rows, ByteSink* sink, ByteSink* lines = nullptr,
            LinesSeen lines_seen = LinesSeen::kElsewhere);

  // Starts as a line tool at the terminal's cursor (VtWriter::StartLines).
  void StartLines(int col, int row) { writer_.StartLines(col, row); }
  // Bytes typed on the terminal, in the order they came.
  void FeedInput(std::string_view bytes);
  // The bytes of each character on this terminal (VtWriter::SetGlyphs).
  void SetGlyphs(const std::array<std::string, 256>& glyphs) {
    writer_.SetGlyphs(glyphs);
  }
  // Whether the terminal shows colours (VtWriter::SetColors).
  void SetColors(bool colors) { writer_.SetColors(colors); }
  // What puts the terminal back (VtWriter::RestoreBytes).
  std::string RestoreBytes() const { return writer_.RestoreBytes(); }

  bool IsDisplay() const override { return true; }
  int Cols() const override { return writer_.Cols(); }
  int Rows() const override { return writer_.Rows(); }
  void ReadCells(Cell* out) override;
  void PushCells(int offset, int count, const Cell* cells) override;
  void PushCellsMarked(int offset, int count, const Cell* cells,
                       const uint8_t* own) override;
  void ScrollUp(int rows) override { writer_.ScrollUp(rows); }
  // The first window opens: the alternate screen with the cells; the last
  // one has gone: the normal screen, the lines going on at its cursor.
  void SetLinesUnderWindows(const Cell* cells, int cols, int rows,
                            int cursor_col, int cursor_row) override;
  void SetCursorPos(int col, int row) override;
  void GetCursorPos(int* col, int* row) const override;
  void SetCursorShape(uint16_t code) override;
  uint16_t GetCursorShape() const override { return writer_.CursorShape(); }
  void Bell() override { writer_.Bell(); }
  // The lines are text at the cursor (or on the lines' own sink).
  bool TakesLines() const override { return true; }
  void WritePlain(std::string_view utf8) override;
  bool OutputFailed() const override {
    return lines_ != nullptr && lines_->Failed();
  }
  // A terminal too small for a window still takes keys: questions are
  // asked on it as text (VtWriter::AsideBytes).
  bool AsksAsText() const override { return true; }
  void WriteAside(std::string_view utf8) override;
  bool KeyWaiting() override;
  bool PollKey(KeyEntry* out) override;
  void DiscardInput() override;
  // Left, right and middle button.
  int MouseButtons() override { return 3; }
  bool PollMouse(MouseEntry* out) override;
  void ShowPointer() override {}
  void HidePointer() override {}
  void ReadPointer(int* col, int* row) override;
  void SetPointer(int col, int row) override;

 protected:
  // Called before the key and mouse queues are looked at: a backend feeds
  // what the terminal has sent since.
  virtual void ReadInput() {}

  VtWriter& writer() { return writer_; }

 private:
  VtWriter writer_;
  ByteSink* sink_;
  ByteSink* lines_;
  LinesSeen lines_seen_;
  // The lines on their own sink left a line open, and no text beside them
  // has begun on a line of its own since.
  bool lines_open_ = false;
  VtKeyDecoder keys_;
  int pointer_col_ = 0, pointer_row_ = 0;
};

}  // namespace platform
