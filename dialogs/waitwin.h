// WaitWindow: a framed window in the middle of the screen with a message, a
// bar of 35 cells that fills as an operation advances, and under it the
// steps done of the total, the part done in per cent and, once it can be
// told, the time left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frames/objects/shortstr.h"

class TextWindow;

// The step count is shown under the bar.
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
  // empty message becomes the wait window's own (words::kWaitMessage).
  bool Init(const ShortStr& title, const ShortStr& message, int32_t total);
  // Advances by d steps. The bar and the count reach the screen at most
  // once every kWaitRedrawMs, and once more when the window closes.
  void Step(int32_t d);
  // Sets the position (at most the total: the bar fills to it) and shows
  // the line under the bar in place of the count: a wait that counts
  // time tells what is left of it. Drawn at once.
  void Show(int32_t position, const ShortStr& line);
  // Empties the bar and starts again from 0.
  void ResetBar();
  // Takes the window off the screen; the screen under it comes back.
  void Done();

  int32_t total = 1;
  int32_t position = 0;

 private:
  // The bar and the count as position says.
  void DrawProgress();
  // The filled part of the bar as position says.
  void DrawBar();

  std::unique_ptr<TextWindow> window_;
  int64_t opened_at_ = 0;   // when InitAt showed the window
  bool drawn_ = false;      // the progress has been drawn since InitAt
  int64_t drawn_at_ = 0;    // when it was last drawn
  bool pending_ = false;    // steps made since then are not on the screen
};

// A shown wait window on the heap, or nullptr when none can be shown.
std::unique_ptr<WaitWindow> NewWaitWindow(const ShortStr& title,
                                          const ShortStr& message,
                                          int32_t total);

// The attribute of the bar's filled cells, a full block each: the bar's
// own (entry 10) with a foreground of a colour that is neither the bar's
// background nor its foreground nor the background of the window around
// it (entry 0), the first such of bright yellow, green, cyan, white, red,
// magenta and blue; so the filled part stands out of the empty one and
// of the window in every scheme.
uint8_t FilledBarAttr(uint8_t bar, uint8_t window);

// What the window and the line form of progress say, code page 852:
// "7168 z 159744 (4%)": the steps done, the total, and the part done in
// whole per cent, rounded down.
std::string ProgressCount(int32_t position, int32_t total);
// The time an operation that has made position of total steps in
// elapsed_ms has left at its speed so far; -1 while that cannot be told:
// before a second has passed or a step was made, and once all is done.
int64_t EstimatedLeftMs(int32_t position, int32_t total, int64_t elapsed_ms);
// The time left after words::kTimeLeft: minutes and seconds ("1:05"), from
// an hour on with the hours before them ("1:02:05"), the seconds rounded
// up.
std::string TimeLeftText(int64_t ms);
