// Consoles over byte streams, without the operating system: the terminal
// console (cells and cursor through a VtWriter, keys through a VtKeyDecoder)
// and the plain stand-in used when standard output is not a terminal. The
// POSIX backend puts a terminal's file descriptors behind them; tests and
// benchmarks put strings behind them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/vt_keys.h"
#include "platform/vt_writer.h"

namespace platform {

// A console without a mouse: no buttons, no entries, no pointer to move.
class MouselessConsole : public Console {
 public:
  int MouseButtons() override { return 0; }
  bool PollMouse(MouseEntry*) override { return false; }
  void ShowPointer() override {}
  void HidePointer() override {}
  void ReadPointer(int*, int*) override {}
  void SetPointer(int, int) override {}
};

// A terminal that a person sees. Keys are timed with the installed clock;
// mouse reports are not decoded yet.
class VtConsole : public MouselessConsole {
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
  void SetCursorPos(int col, int row) override;
  void GetCursorPos(int* col, int* row) const override;
  void SetCursorShape(uint16_t code) override;
  uint16_t GetCursorShape() const override { return writer_.CursorShape(); }
  void Bell() override { writer_.Bell(); }
  // Console text goes through the cells of a display.
  void WritePlain(std::string_view) override {}
  bool KeyWaiting() override;
  bool PollKey(KeyEntry* out) override;

 protected:
  // Called before the key queue is looked at: a backend feeds what the
  // terminal has sent since.
  virtual void ReadInput() {}

  VtWriter& writer() { return writer_; }

 private:
  VtWriter writer_;
  VtKeyDecoder keys_;
};

// The stand-in when no one sees a screen: 80 x 25 cells kept in memory,
// console text (WritePlain) passed to the sink unchanged, nothing else ever
// reaching it; no keys, no mouse.
class PlainConsole : public MouselessConsole {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  explicit PlainConsole(ByteSink* out);

  bool IsDisplay() const override { return false; }
  int Cols() const override { return kCols; }
  int Rows() const override { return kRows; }
  void ReadCells(Cell* out) override;
  void PushCells(int offset, int count, const Cell* cells) override;
  void SetCursorPos(int col, int row) override;
  void GetCursorPos(int* col, int* row) const override;
  void SetCursorShape(uint16_t code) override { shape_ = code; }
  uint16_t GetCursorShape() const override { return shape_; }
  void Bell() override {}
  void WritePlain(std::string_view utf8) override;
  bool KeyWaiting() override { return false; }
  bool PollKey(KeyEntry*) override { return false; }

 private:
  ByteSink* out_;
  std::vector<Cell> cells_;
  int col_ = 0, row_ = 0;
  uint16_t shape_ = 0x0607;
};

}  // namespace platform
