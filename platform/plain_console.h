// The console used when no one sees a screen (standard output is not a
// terminal or a console): the cells are kept in memory and console text goes
// to a byte sink as plain lines. It touches no operating system; each host
// puts its standard output behind the sink.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/platform.h"

namespace platform {

// The stand-in when no one sees a screen: 80 x 25 cells kept in memory,
// console text (WritePlain) passed to the sink unchanged, nothing else ever
// reaching it; reports (WriteReport) passed to a sink of their own; no keys,
// no mouse. Given a terminal (one that cannot show windows), it writes
// there what is said in place of a window (WriteAside); a host's console
// that reads keys from that terminal asks its questions there.
class PlainConsole : public Console {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  // report may be null: then reports are dropped. When both sinks end in
  // the same place (a terminal, a log of both streams), a report that comes
  // while a line of console text is still open starts on a line of its own.
  explicit PlainConsole(ByteSink* out, ByteSink* report = nullptr,
                        bool report_shares_out = false);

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
  void WriteReport(std::string_view utf8) override;
  // To the report sink, as a report goes; without one, to standard error.
  void WriteErrorLine(std::string_view utf8) override;
  bool OutputFailed() const override { return out_->Failed(); }
  // Text in place of a window: to the terminal when there is one (see
  // SetTerminal), else to the report sink.
  void WriteAside(std::string_view utf8) override;

  // The terminal that text in place of a window goes to (not owned), and
  // whether the console text shows on it too.
  void SetTerminal(ByteSink* terminal, LinesSeen lines_seen);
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
  ByteSink* report_;
  bool report_shares_out_;
  ByteSink* terminal_ = nullptr;
  LinesSeen lines_seen_ = LinesSeen::kElsewhere;
  std::string open_line_;    // console text after its last line end
  bool aside_open_ = false;  // text in place of a window left its line open
  // The terminal shows a line of console text open (see LinesSeen).
  bool shown_open_ = false;
  std::vector<Cell> cells_;
  int col_ = 0, row_ = 0;
  uint16_t shape_ = 0x0607;
};

}  // namespace platform
