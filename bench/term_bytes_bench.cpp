// Bytes the terminal receives for typical screen changes: the real screen
// layer drives the terminal console, whose writer sends into a counting
// sink instead of a terminal. Prints one line per case, with the time per
// change.
#include <chrono>
#include <cstdio>
#include <string>

#include "frames/objects/shortstr.h"
#include "platform/platform.h"
#include "tests/support/fake_host.h"
#include "platform/vt/vt_console.h"
#include "screen/screen.h"

namespace {

class CountingSink : public platform::ByteSink {
 public:
  void Write(std::string_view bytes) override {
    bytes_ += static_cast<long>(bytes.size());
    ++writes_;
  }
  // Bytes and writes since the last call.
  void Take(long* bytes, long* writes) {
    *bytes = bytes_;
    *writes = writes_;
    bytes_ = writes_ = 0;
  }

 private:
  long bytes_ = 0;
  long writes_ = 0;
};

CountingSink sink;

// Runs a change `times` times (a change that alternates between two states
// is given an even count) and prints the bytes and writes of the first run
// and the mean time of one.
template <typename Change>
void Measure(const char* what, int times, Change change) {
  long bytes = 0, writes = 0, ignored = 0;
  sink.Take(&ignored, &ignored);
  change(0);
  sink.Take(&bytes, &writes);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= times; ++i) change(i);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  std::printf("%-48s %7ld bytes %3ld writes %9.0f ns\n", what, bytes, writes,
              static_cast<double>(ns) / times);
}

// A bar of 35 cells filled up to `filled` and a counter "  nn/100" after
// it, rewritten whole as a progress display does.
void DrawProgress(int filled) {
  constexpr int kRow = 12, kCol = 21, kWidth = 35;
  PutChars(filled, 0xDB, kRow, kCol, 0x1F);                    // █
  PutChars(kWidth - filled, 0xB0, kRow, kCol + filled, 0x1F);  // ░
  char counter[16];
  std::snprintf(counter, sizeof counter, "%4d/100", filled * 100 / kWidth);
  PutText(ShortStr(counter), kRow, kCol + kWidth + 1, 0x1F);
}

}  // namespace

int main() {
  platform::testing::FakeClock clock;
  platform::SetClock(&clock);
  platform::VtConsole console(80, 25, &sink);
  console.StartLines(0, 0);
  platform::SetConsole(&console);
  InitScreen();
  // The screen shown, as while a dialog is open.
  KeepLinesUnderWindows(true);
  HiddenCursor();

  Measure("full 80x25 redraw, one attribute", 1000, [](int i) {
    FillRect(1, 1, 80, 25, static_cast<uint8_t>('A' + i % 2), 0x1F);
  });
  Measure("full 80x25 redraw, attribute changes per cell", 1000, [](int i) {
    ScreenBatch batch;
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        PutChars(1, 0xB1, row, col,
                 static_cast<uint8_t>((row + col + i) % 2 ? 0x1F : 0x4E));
  });
  const ShortStr line(std::string(80, '='));
  PutText(line, 5, 1, 0x07);
  Measure("unchanged 80-character line written again", 100000,
          [&](int) { PutText(line, 5, 1, 0x07); });
  DrawProgress(0);
  // 35 cells stand for 100: one step adds a cell and changes the counter's
  // last digit or two (17 -> 18 at cell 6 -> 7 ... the first step measured).
  Measure("progress step: one bar cell and the counter", 34000,
          [](int i) { DrawProgress(i % 34 + 1); });
  return 0;
}
