// The terminal console of a Linux host: the VT console over the terminal's
// descriptors, its modes and signals handed back on every way out
// (terminal_return.h).
#pragma once

#include "platform/byte_sink.h"
#include "platform/vt/vt_console.h"

namespace platform {

// Writes while the terminal is ours, each write whole.
class TerminalSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override;
};

// The size of the terminal on fd; 80 x 25 when it does not tell.
void TerminalSize(int fd, int* cols, int* rows);

class TermConsole : public VtConsole {
 public:
  // A terminal of cols x rows whose keys are read from tty_fd; its lines go
  // to it, or to lines (standard output) when that is given, which show on
  // the terminal as lines_seen says.
  TermConsole(int cols, int rows, int tty_fd, ByteSink* lines = nullptr,
              LinesSeen lines_seen = LinesSeen::kElsewhere)
      : VtConsole(cols, rows, &sink_, lines, lines_seen), tty_fd_(tty_fd) {}

  // Takes the terminal, written through out_fd: its modes, the signals,
  // and where its cursor stands, where the lines begin.
  void TakeOver(int out_fd);

  void PushCells(int offset, int count, const Cell* cells) override;
  void ScrollUp(int rows) override;
  void SetCursorPos(int col, int row) override;
  void SetCursorShape(uint16_t code) override;
  void WriteAside(std::string_view utf8) override;
  void SetLinesUnderWindows(const Cell* cells, int cols, int rows,
                            int cursor_col, int cursor_row) override;

 protected:
  void ReadInput() override;

 private:
  // After a stop: the terminal shows what the shell left; a shown screen
  // goes back to the alternate screen. A new size: a shown screen again
  // from the top-left, clipped to it.
  void Resume();
  void HangUp();
  // Where the terminal's cursor stands (0-based); false when it does not
  // answer within a short wait.
  bool AskCursor(int* col, int* row);
  // Keeps the bytes the handlers write up to date (the cursor moved).
  void KeepReturnBytes();

  TerminalSink sink_;
  int tty_fd_;
};

}  // namespace platform
