#include "platform/plain_console.h"

#include <algorithm>
#include <string>

namespace platform {

PlainConsole::PlainConsole(ByteSink* out, ByteSink* report,
                           bool report_shares_out)
    : out_(out),
      report_(report),
      report_shares_out_(report_shares_out),
      cells_(static_cast<size_t>(kCols) * kRows, Cell{' ', 0x07}) {}

void PlainConsole::ReadCells(Cell* out) {
  std::copy(cells_.begin(), cells_.end(), out);
}

void PlainConsole::PushCells(int offset, int count, const Cell* cells) {
  const int first = std::max(offset, 0);
  const int last = std::min(offset + count, kCols * kRows);
  if (first < last)
    std::copy(cells + (first - offset), cells + (last - offset),
              cells_.begin() + first);
}

void PlainConsole::SetCursorPos(int col, int row) {
  col_ = col;
  row_ = row;
}

void PlainConsole::GetCursorPos(int* col, int* row) const {
  *col = col_;
  *row = row_;
}

void PlainConsole::WritePlain(std::string_view utf8) {
  if (utf8.empty()) return;
  out_->Write(utf8);
  line_open_ = utf8.back() != '\n';
}

void PlainConsole::WriteReport(std::string_view utf8) {
  if (report_ == nullptr || utf8.empty()) return;
  if (report_shares_out_ && line_open_) {
    std::string line(1, '\n');
    line += utf8;
    report_->Write(line);
    line_open_ = false;
  } else {
    report_->Write(utf8);
  }
}

}  // namespace platform
