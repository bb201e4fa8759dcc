// Keys and mouse clicks as a real terminal sends them: keyecho runs in a
// tmux pane and shows every key entry and mouse entry the program takes
// from the console; tmux types the keys by their names, as its terminal
// sends them, and the mouse reports as raw bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/keyecho_pane.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

const std::string kKeyecho = RD_BUILD_DIR "/keyecho";

TEST_F(TmuxTest, KeysAndClicksOfARealTerminal) {
  using T = Typed;
  const std::vector<Typed> typed = {
      {T::kName, "n", {"key 316E 20"}},
      {T::kName, "N", {"key 314E 23"}},
      {T::kName, "7", {"key 0837 20"}},
      {T::kName, "?", {"key 353F 23"}},
      {T::kName, "Space", {"key 3920 20"}},
      {T::kName, "Enter", {"key 1C0D 20"}},
      {T::kName, "Escape", {"key 011B 20"}},
      {T::kName, "Tab", {"key 0F09 20"}},
      {T::kName, "BTab", {"key 0F00 23"}},
      {T::kName, "BSpace", {"key 0E08 20"}},
      {T::kName, "C-q", {"key 1011 24"}},
      {T::kName, "C-a", {"key 1E01 24"}},
      {T::kName, "M-a", {"key 1E00 28"}},
      {T::kName, "M-A", {"key 1E00 2B"}},
      {T::kName, "M-n", {"key 3100 28"}},
      {T::kName, "Up", {"key 4800 20"}},
      {T::kName, "Down", {"key 5000 20"}},
      {T::kName, "Left", {"key 4B00 20"}},
      {T::kName, "Right", {"key 4D00 20"}},
      {T::kName, "Home", {"key 4700 20"}},
      {T::kName, "End", {"key 4F00 20"}},
      {T::kName, "PPage", {"key 4900 20"}},
      {T::kName, "NPage", {"key 5100 20"}},
      {T::kName, "IC", {"key 5200 20"}},
      {T::kName, "DC", {"key 5300 20"}},
      {T::kName, "F1", {"key 3B00 20"}},
      {T::kName, "F2", {"key 3C00 20"}},
      {T::kName, "F3", {"key 3D00 20"}},
      {T::kName, "F4", {"key 3E00 20"}},
      {T::kName, "F5", {"key 3F00 20"}},
      {T::kName, "F6", {"key 4000 20"}},
      {T::kName, "F7", {"key 4100 20"}},
      {T::kName, "F8", {"key 4200 20"}},
      {T::kName, "F9", {"key 4300 20"}},
      {T::kName, "F10", {"key 4400 20"}},
      {T::kName, "F11", {"key 8500 20"}},
      {T::kName, "F12", {"key 8600 20"}},
      {T::kName, "S-Up", {"key 4800 23"}},
      {T::kName, "C-Left", {"key 7300 24"}},
      {T::kName, "M-Up", {"key 9800 28"}},
      {T::kName, "S-F1", {"key 5400 23"}},
      {T::kName, "C-F5", {"key 6200 24"}},
      {T::kName, "C-DC", {"key 9300 24"}},
      // Polish letters typed as UTF-8: the code page 852 character.
      {T::kText, "\xC4\x85", {"key 1EA5 20"}},                         // ą
      {T::kText, "\xC5\xBB", {"key 2CBD 23"}},                         // Ż
      {T::kText, "\xC3\xB3\xC5\xBA", {"key 18A2 20", "key 2DAB 20"}},  // óź
      // SGR mouse reports: press and release of each button.
      {T::kBytes,
       "\x1b[<0;47;15M\x1b[<0;47;15m",
       {"mouse 46,14 1", "mouse 46,14 0"}},
      {T::kBytes, "\x1b[<2;1;1M\x1b[<2;1;1m", {"mouse 0,0 2", "mouse 0,0 0"}},
      {T::kBytes,
       "\x1b[<1;80;25M\x1b[<1;80;25m",
       {"mouse 79,24 4", "mouse 79,24 0"}},
      // Wheel and motion give nothing: the next key is the next line.
      {T::kBytes, "\x1b[<64;5;5M\x1b[<35;6;5Mx", {"key 2D78 20"}},
  };
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(kKeyecho));
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("keyecho: Ctrl+C ends"); }))
      << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{mouse_sgr_flag}"), "1");
  Keyecho echo(tmux);
  for (const Typed& t : typed) {
    echo.Type(t);
    for (const std::string& want : t.entries)
      ASSERT_EQ(echo.Next(), want) << t.input << "\n" << Dump(tmux.Screen());
  }
}

}  // namespace
}  // namespace e2e
