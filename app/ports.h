// The engine's port (recfile/port.h) as the program gives it: on a console
// that a person sees, the message box and the wait window; where a person
// can type but no box can be drawn (a terminal that cannot put the cursor
// at a cell, or one too small for the box), each box said as text on the
// terminal and the question answered there by one key; on plain lines that
// nobody can answer, each box said on the report stream (standard error)
// and the question counted as declined.
//
// Every port names what it asks about: the question's box, its text and
// its report have the data file and the records of the removal under way
// as their title (AskAbout), and so has the wait window of the moves. With
// a time to wait for locks (WaitForLocks, --czekaj), a lock wait goes on
// without the question for that long, the time left shown, before the
// question comes as usual.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/plan.h"
#include "recfile/port.h"

// The ports' state of a run at its start: nothing asked about, no time to
// wait for locks, no window of a wait.
void ResetPorts();

// What the questions and windows of the run are about from now on: the
// data file, its name as it was given (a host text), and the records of
// the removal under way (code page 852, as RecordsAsked gives them; empty
// while no removal is under way).
void AskAbout(std::string_view file, std::string_view records);
// The records of removal i of a plan and of those after it in its pass:
// the number of a list's removal, the bounds of a range ("nr 3-5", one
// number for a range of one) and the first number of a tail, after
// words::kRecordsAsked.
std::string RecordsAsked(const Plan& plan, int64_t i);
// The title that names them, code page 852, at most width characters
// with the blanks around it: " 2019W417.3, nr 5 ". A name too long for
// it keeps its end after "...". Empty when no file was named.
std::string SubjectTitle(int width);

// For how many minutes a whole-file lock that another station holds is
// tried without the question (0, as at start: the question after the
// first series). The time runs from the first try of a lock wait; Esc
// gives it up (at the end of the series under way); then, and once the
// time is out, the question comes after each series.
void WaitForLocks(int minutes);

// As text on the terminal: the box's title and lines, a question's last
// line followed by " [T/n] " and the answer taken from one key: "t", "T"
// or Enter (the default, as Enter presses the focused "Tak" of the box)
// is "Tak"; "n", "N", Esc, Ctrl+Q, Ctrl+D or the end of the terminal's
// input is "Nie"; other keys are not an answer and the question waits on.
// The answer is written after the question. A report is written and the
// run goes on. Progress is a line of its own, written again in place
// (after a carriage return) at most twice a second while the moves last
// longer than that. What was typed is thrown away by each question before
// it asks.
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
  void DrainKeyboard() override;
};

// The port for the current console: the dialogs when a person sees it,
// the text when a person can only type on it, else the plain lines.
EnginePort& ConsolePort();
