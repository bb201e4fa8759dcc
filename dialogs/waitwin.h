// WaitWindow: a framed window in the middle of the screen with a message, a
// bar of 35 cells that fills as an operation advances, and the step count.
#pragma once

#include <cstdint>
#include <memory>

#include "frames/objects/shortstr.h"

class TextWindow;

// The step counter is shown under the bar.
constexpr bool ShowStepCount = true;
// The least time between two draws of the bar and the counter: a window
// stepped thousands of times a second costs its operation next to nothing.
constexpr int64_t kWaitRedrawMs = 50;

class WaitWindow {
 public:
  WaitWindow();
  ~WaitWindow();
  WaitWindow(const WaitWindow&) = delete;
  WaitWindow& operator=(const WaitWindow&) = delete;

  // Makes and shows the window with its text area's top-left corner at
  // column x, row y. False when no window can be shown.
  bool InitAt(uint8_t x, uint8_t y, const ShortStr& title,
              const ShortStr& message, int32_t total);
  // The standard place (text area columns 20 to 56, rows 9 to 14); an
  // empty message becomes "Czekaj ...".
  bool Init(const ShortStr& title, const ShortStr& message, int32_t total);
  // Advances by d steps. The bar and the counter reach the screen at most
  // once every kWaitRedrawMs, and once more when the window closes.
  void Step(int32_t d);
  // Empties the bar and starts again from 0.
  void ResetBar();
  // Takes the window off the screen; the screen under it comes back.
  void Done();

  int32_t total = 1;
  int32_t position = 0;

 private:
  // The bar and the counter as position says.
  void DrawProgress();

  std::unique_ptr<TextWindow> window_;
  bool drawn_ = false;      // the progress has been drawn since InitAt
  int64_t drawn_at_ = 0;    // when it was last drawn
  bool pending_ = false;    // steps made since then are not on the screen
};

// A shown wait window on the heap, or nullptr when none can be shown.
std::unique_ptr<WaitWindow> NewWaitWindow(const ShortStr& title,
                                          const ShortStr& message,
                                          int32_t total);
