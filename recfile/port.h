// What the record-file engine needs from the person at the console, as an
// interface of its own: the question of a lock wait, the error reports, a
// progress window, throwing away what was typed, and whether anyone is
// watching at all. The engine never draws; the front end gives it a port
// (over the message box and the wait window, or over plain lines) and the
// engine's tests a recording one.
#pragma once

#include <cstdint>
#include <memory>

#include "frames/objects/shortstr.h"

// A progress window: open from its making to its destruction, which takes
// it off the screen.
class Progress {
 public:
  virtual ~Progress() = default;
  // Advances the bar by d steps (never past the total).
  virtual void Step(int32_t d) = 0;
  // Empties the bar and starts again from 0.
  virtual void ResetBar() = 0;
};

class EnginePort {
 public:
  virtual ~EnginePort() = default;

  // Whether a person sees the console and can answer on it. Nobody is
  // shown progress who does not watch.
  virtual bool Watched() const = 0;
  // The question of a lock wait (the text: a few lines of the message
  // box's markup), asked in the information box with "Tak" and "Nie".
  // True only when the answer is "Tak": wait another series.
  virtual bool AskToWait(const ShortStr& question) = 0;
  // An error report in the error box with the single button "OK"; returns
  // once it is answered (or at once when it cannot be shown).
  virtual void ShowError(const ShortStr& report) = 0;
  // The wait window with a title, a message and a total of steps; nullptr
  // when none can be shown.
  virtual std::unique_ptr<Progress> OpenProgress(const ShortStr& title,
                                                 const ShortStr& message,
                                                 int32_t total) = 0;
  // Throws away every key and click typed so far.
  virtual void DrainKeyboard() = 0;
};

// The port the engine asks: the one installed, or else one that nobody
// watches (every question declined, nothing shown, nothing drained).
EnginePort& CurrentPort();
// Installs a port (not owned; nullptr for none); returns the previous one.
EnginePort* SetPort(EnginePort* port);
