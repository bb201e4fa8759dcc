/*
 * Keeps the cell screen and cursor in memory only, and passes text on to byte sinks: console text
 * to out_, reports to report_, asides to terminal_ or, without one, to the report. The console
 * text after its last line feed stays in open_line_, and shown_open_ tells whether the terminal
 * shows that open line; the two decide where a line feed must go first.
 */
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
  // Clips the run to the screen: offset -2 with count 5 gives first 0 and last 3, so cells[2] to
  // cells[4] land at 0 to 2.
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
  // "a\nbc" leaves "bc" open; a piece without a line feed extends the open line.
  const size_t end = utf8.rfind('\n');
  if (end == std::string_view::npos)
    open_line_ += utf8;
  else
    open_line_.assign(utf8.substr(end + 1));
  shown_open_ = lines_seen_ != LinesSeen::kElsewhere && !open_line_.empty();
}

void PlainConsole::WriteReport(std::string_view utf8) {
  if (report_ == nullptr || utf8.empty()) return;
  if (report_shares_out_ && !open_line_.empty()) {
    std::string line(1, '\n');
    line += utf8;
    report_->Write(line);
    // The line feed just written ended that line, so the next report gets none.
    open_line_.clear();
  } else {
    report_->Write(utf8);
  }
}

void PlainConsole::WriteErrorLine(std::string_view utf8) {
  if (report_ == nullptr) {
    Console::WriteErrorLine(utf8);
    return;
  }
  WriteReport(utf8);
}

void PlainConsole::SetTerminal(ByteSink* terminal, LinesSeen lines_seen) {
  terminal_ = terminal;
  lines_seen_ = lines_seen;
  shown_open_ = lines_seen_ != LinesSeen::kElsewhere && !open_line_.empty();
}

void PlainConsole::WriteAside(std::string_view utf8) {
  if (terminal_ == nullptr) {
    WriteReport(utf8);
    return;
  }
  if (utf8.empty()) return;
  std::string out;
  // A piece that continues an open aside gets no line feed before it.
  if (!aside_open_ && shown_open_) {
    out += '\n';
    shown_open_ = false;
  }
  out += utf8;
  aside_open_ = utf8.back() != '\n';
  // Where the terminal shows the console text itself, its open line comes
  // again, so that the rest of it follows its beginning there too.
  if (!aside_open_ && lines_seen_ == LinesSeen::kHere && !open_line_.empty()) {
    out += open_line_;
    shown_open_ = true;
  }
  terminal_->Write(out);
}

}  // namespace platform
