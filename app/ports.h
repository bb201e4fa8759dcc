// The engine's port (recfile/port.h) as the program gives it: on a console
// that a person sees, the message box and the wait window; on plain lines,
// each box said on the report stream (standard error) and the question
// counted as declined.
#pragma once

#include "recfile/port.h"

// Over the dialogs: the question in the information box with "Tak" and
// "Nie" (only "Tak" waits on), the reports in the error box, progress in
// the wait window, typed input thrown away with DiscardInput.
class DialogPort : public EnginePort {
 public:
  bool Watched() const override { return true; }
  bool AskToWait(const ShortStr& question) override;
  void ShowError(const ShortStr& report) override;
  std::unique_ptr<Progress> OpenProgress(const ShortStr& title,
                                         const ShortStr& message,
                                         int32_t total) override;
  void DrainKeyboard() override;
};

// Over plain lines, for a console no one sees: what a box would show goes
// to the report stream; nobody can answer, so the question is declined;
// no progress is shown and nothing can have been typed.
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
// else the plain lines.
EnginePort& ConsolePort();
