// Consoles over byte streams, without the operating system: the terminal
// console (cells and cursor through a VtWriter, keys and mouse reports
// through a VtKeyDecoder) and the plain stand-in used when standard output is
// not a terminal. The POSIX backend puts a terminal's file descriptors behind
// them; tests and benchmarks put strings behind them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/vt_keys.h"
#include "platform/vt_writer.h"

namespace platform {

// A terminal that a person sees. Keys and mouse reports are decoded with
// the installed clock. The terminal draws its own mouse pointer: showing
// and hiding it do nothing, and it cannot be moved; its position is the one
// of the last mouse report (or the last SetPointer since).
class VtConsole : public Console {
 public:
  VtConsole(int cols, int rows, ByteSink* sink);

  // Takes the terminal over (VtWriter::Start).
  void Start() { writer_.Start(); }
  // Bytes typed on the terminal, in the order they came.
  void FeedInput(std::string_view bytes);
  // What puts the terminal back (VtWriter::RestoreBytes).
  std::string RestoreBytes() const { return writer_.RestoreBytes(); }

  bool IsDisplay() const override { return true; }
  int Cols() const override { return writer_.Cols(); }
  int Rows() const override { return writer_.Rows(); }
  void ReadCells(Cell* out) override;
  void PushCells(int offset, int count, const Cell* cells) override;
  void ScrollUp(int rows) override { writer_.ScrollUp(rows); }
  void SetCursorPos(int col, int row) override;
  void GetCursorPos(int* col, int* row) const override;
  void SetCursorShape(uint16_t code) override;
  uint16_t GetCursorShape() const override { return writer_.CursorShape(); }
  void Bell() override { writer_.Bell(); }
  // Console text goes through the cells of a display.
  void WritePlain(std::string_view) override {}
  bool KeyWaiting() override;
  bool PollKey(KeyEntry* out) override;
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
  VtKeyDecoder keys_;
  int pointer_col_ = 0, pointer_row_ = 0;
};

// The stand-in when no one sees a screen: 80 x 25 cells kept in memory,
// console text (WritePlain) passed to the sink unchanged, nothing else ever
// reaching it; no keys, no mouse.
class PlainConsole : public Console {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  explicit PlainConsole(ByteSink* out);

  bool IsDisplay() const override { return false; }
  int Cols() const override { return kCols; }
  int Rows() const override { return kRows; }
  void ReadCells(Cell* out) override;
  void PushCells(int offset, int count, const Cell* cells) override;
  // Console text reaches the sink as lines; the cells have no history.
  void ScrollUp(int) override {}
  void SetCursorPos(int col, int row) override;
  void GetCursorPos(int* col, int* row) const override;
  void SetCursorShape(uint16_t code) override { shape_ = code; }
  uint16_t GetCursorShape() const override { return shape_; }
  void Bell() override {}
  void WritePlain(std::string_view utf8) override;
  bool KeyWaiting() override { return false; }
  bool PollKey(KeyEntry*) override { return false; }
  int MouseButtons() override { return 0; }
  bool PollMouse(MouseEntry*) override { return false; }
  void ShowPointer() override {}
  void HidePointer() override {}
  void ReadPointer(int*, int*) override {}
  void SetPointer(int, int) override {}

 private:
  ByteSink* out_;
  std::vector<Cell> cells_;
  int col_ = 0, row_ = 0;
  uint16_t shape_ = 0x0607;
};

}  // namespace platform
