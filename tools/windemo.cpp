// A small demonstration of the window library on the console: it starts
// like recdrop, writes a few console lines, shows three framed windows with
// centred titles over them, erases them again in reverse order and ends with
// a last console line.
//
//   windemo            all stages at once
//   windemo step       waits for a key before each stage after the first
//   windemo loop [N]   shows and erases the three windows N times (default
//                      a million), without pausing
//
// The stages: 0 the console lines, 1-3 the windows shown one by one, 4-6
// the windows erased in reverse order, then the last line.
#include <cstdlib>
#include <string>
#include <vector>

#include "frames/frame.h"
#include "frames/mouse.h"
#include "frames/objects/shortstr.h"
#include "platform/platform.h"
#include "screen/console_text.h"
#include "screen/screen.h"
#include "screen/window/window.h"

namespace {

struct DemoWindow {
  int xl, yl, xh, yh;          // text area
  uint8_t text, frame, title;  // attributes: pairs 0, 2 and 3
  const char* name;
  const char* line;  // written at row 2, column 3
};

// The third title: "Okno trzecie żółć".
constexpr DemoWindow kWindows[] = {
    {4, 3, 37, 9, 0x1F, 0x1E, 0x4F, "Okno pierwsze", "Tekst okna 1"},
    {24, 7, 57, 14, 0x70, 0x74, 0x1F, "Okno drugie", "Tekst okna 2"},
    {44, 12, 76, 20, 0x2F, 0x2E, 0x9E, "Okno trzecie \xBE\xA2\x88\x86",
     "Tekst okna 3"},
};
constexpr int kWindowCount = 3;

// The console lines: a title, the Polish letters "Zażółć gęślą jaźń" and
// numbered lines of dots that the windows cover.
std::vector<std::string> ConsoleLines() {
  std::vector<std::string> lines = {
      "Pokaz okien biblioteki", "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4"};
  for (int n = 3; n <= 8; ++n)
    lines.push_back("Wiersz " + std::to_string(n) + " " + std::string(58, '.'));
  return lines;
}

bool Show(TextWindow& w, const DemoWindow& d, const std::string& title) {
  WindowColors colors = DefaultWindowColors();
  colors.Pairs[0] = {d.text, d.text};
  colors.Pairs[2] = {d.frame, d.frame};
  colors.Pairs[3] = {d.title, d.title};
  if (!w.Init(d.xl, d.yl, d.xh, d.yh, colors, WinFramed | WinClearOnShow))
    return false;
  w.GetActiveFrame()->AddHeader(ShortStr(title), HeaderKind::TopCenterTitle);
  w.Draw();
  w.WriteAt(ShortStr(d.line), 2, 3, d.text);
  return true;
}

// Waits for a key on a console that someone sees.
void Pause(bool step) {
  if (step && platform::CurrentConsole().IsDisplay()) ReadKey();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool step = mode == "step";
  const bool loop = mode == "loop";
  const long rounds = loop && argc > 2 ? std::atol(argv[2]) : 1000000;

  platform::InstallHostBackends();
  InitScreen();
  InitMouse();
  for (const std::string& line : ConsoleLines()) ConsoleWriteLn(line);

  if (loop) {
    for (long round = 1; round <= rounds; ++round) {
      // Destroyed in reverse order at the end of the round: erased so too.
      TextWindow windows[kWindowCount];
      for (int i = 0; i < kWindowCount; ++i) {
        std::string title = kWindows[i].name;
        title.append(" ").append(std::to_string(round));
        if (!Show(windows[i], kWindows[i], title)) return 1;
      }
    }
  } else {
    TextWindow windows[kWindowCount];
    for (int i = 0; i < kWindowCount; ++i) {
      Pause(step);
      if (!Show(windows[i], kWindows[i], kWindows[i].name)) return 1;
    }
    for (int i = kWindowCount - 1; i >= 0; --i) {
      Pause(step);
      windows[i].Erase();
    }
    Pause(step);
  }
  ConsoleWriteLn("Koniec pokazu");
  return 0;
}
