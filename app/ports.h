// The engine's port (recfile/port.h) as the program gives it: on a console
// that a person sees, the message box and the wait window; where a person
// can type but no box can be drawn (a terminal that cannot put the cursor
// at a cell, or one too small for the box), each box said as text on the
// terminal and the question answered there by one key; on plain lines that
// nobody can answer, each box said on the report stream (standard error)
// and the question counted as declined.
#pragma once

#include "recfile/port.h"

// As text on the terminal: the box's title and lines, a question's last
// line followed by " (T/N) " and the answer taken from one key: "t" or "T"
// is "Tak", any other key (Esc, Enter, Ctrl+D among them), or the end of
// the terminal's input, "Nie"; the answer is written after the question.
// A report is written and the run goes on. No progress is shown; what was
// typed is thrown away by each question before it asks.
class TextPort : public EnginePort {
 public:
  bool Watched() const override { return true; }
  bool AskToWait(const ShortStr& question) override;
  void ShowError(const ShortStr& report) override;
  std::unique_ptr<Progress> OpenProgress(const ShortStr& title,
                                         const ShortStr& message,
                                         int32_t total) override;
  void DrainKeyboard() override;
};

// Over the dialogs: the question in the information box with "Tak" and
// "Nie" (only "Tak" waits on), the reports in the error box, progress in
// the wait window, typed input thrown away with DiscardInput. On a screen
// too small for the box, a console that asks as text gets the question
// and the reports as TextPort gives them.
class DialogPort : public EnginePort {
 public:
  bool Watched() const override { return true; }
  bool AskToWait(const ShortStr& question) override;
  void ShowError(const ShortStr& report) override;
  std::unique_ptr<Progress> OpenProgress(const ShortStr& title,
                                         const ShortStr& message,
                                         int32_t total) override;
  void DrainKeyboard() override;

 private:
  TextPort text_;
};

// Over plain lines, for a console no one can answer on: what a box would
// show goes to the report stream; nobody can answer, so the question is
// declined; no progress is shown and nothing can have been typed.
class LinePort : public EnginePort {
 public:
  bool Watched() const override { return false; }
  bool AskToWait(const ShortStr& question) override;
  void ShowError(const ShortStr& report) override;
  std::unique_ptr<Progress> OpenProgress(const ShortStr& title,
                                         const ShortStr& message,
                                         int32_t total) override;
  void DrainKeyboard() override {}
};

// The port for the current console: the dialogs when a person sees it,
// the text when a person can only type on it, else the plain lines.
EnginePort& ConsolePort();
