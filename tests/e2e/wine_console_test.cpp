// recdrop.exe on the Windows console, under wine inside a tmux pane of
// 80 x 25: wine shows its console on the pane's terminal and turns the keys
// typed there into the console's key events. The lines of a run; the
// question of a removal that meets a lock held by another Windows process,
// at its place over the lines, which come back once it is answered; the
// error boxes of a refused range; the wait window of a long removal; the
// mouse, through events written into the console's input by console_feed
// (wine's console on a terminal gives none of its own); Ctrl+C.
//
// The tests need a Windows build: RD_WIN_BUILD names its folder (with
// recdrop.exe and platform/); scripts/test-windows.sh sets it, with
// WINEPREFIX. Without it they are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/linux/process.h"
#include "tests/e2e/dialog_screens.h"
#include "tests/e2e/keyecho_pane.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

using platform::testing::Process;
using platform::testing::ProcessOptions;

// The Windows name of a file of this host, as wine maps it.
std::string WindowsName(const std::string& path) {
  std::string name = "Z:" + path;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

// What a Windows exit code leaves of itself in a POSIX one.
int PosixCode(uint32_t code) { return static_cast<int>(code & 0xFF); }

// The exit code of a program ended by Ctrl+C.
constexpr uint32_t kInterrupted = 0xC000013A;

// Records of a long removal: its 20 block writes (1024 records each), each
// held back 100 ms (SlowWrites), keep the wait window up for about two
// seconds while its bar moves.
constexpr int kLongFileRecords = 20 * 1024;

bool HaveStrace() {
  return platform::testing::RunProcess("strace", {"-V"}).exit_code == 0;
}

class WineConsoleTest : public TmuxTest {
 protected:
  void SetUp() override {
    TmuxTest::SetUp();
    if (IsSkipped()) return;
    const char* build = std::getenv("RD_WIN_BUILD");
    if (build == nullptr || *build == '\0')
      GTEST_SKIP() << "no Windows build (RD_WIN_BUILD)";
    build_ = build;
    if (platform::testing::RunProcess("wine", {"--version"}).exit_code != 0)
      GTEST_SKIP() << "wine is not installed";
    // The pane's programs inherit these from the tmux server, which starts
    // with the test's environment.
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "winedbg.exe=d", 1);
  }

  std::string Data() const { return tmux.dir.Path(kDataName); }
  void WriteData(const std::string& bytes) {
    std::ofstream(Data(), std::ios::binary) << bytes;
  }
  std::string Exe(const std::string& name) const {
    return WindowsName(build_ + "/" + name);
  }

  // recdrop.exe with the arguments in the test's directory, alone or under
  // console_feed with its steps, through the launcher when there is one;
  // the pane shows the exit code after the last line.
  void Start(const std::string& args,
             const std::vector<std::string>& steps = {},
             const std::string& launcher = "") {
    Run("recdrop.exe", args, steps, launcher);
  }
  // The same for another program of the build.
  void Run(const std::string& program, const std::string& args,
           const std::vector<std::string>& steps,
           const std::string& launcher = "") {
    std::string command = launcher + "wine ";
    if (!steps.empty()) {
      command += "'" + Exe("support/console_feed.exe") + "'";
      for (const std::string& step : steps) command += " '" + step + "'";
      command += " -- ";
    }
    command += "'" + Exe(program) + "' " + args;
    ASSERT_TRUE(tmux.Start("cd " + tmux.dir.path() + " && " + command +
                           "; echo rc=$?; exec sleep 600"));
  }

  // Another Windows process locks the whole file until ReleaseLock.
  void HoldLock() {
    ProcessOptions options;
    options.input_pipe = true;
    ASSERT_TRUE(holder.Start(
        "wine",
        {Exe("support/lock_holder.exe"), WindowsName(Data()), "0", "0"},
        options));
    std::string line;
    ASSERT_TRUE(holder.ReadLine(&line, 20000));
    // A Windows program ends its lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ASSERT_EQ(line, "locked");
  }
  void ReleaseLock() {
    holder.CloseInput();
    std::string line;
    ASSERT_TRUE(holder.ReadLine(&line, 20000));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ASSERT_EQ(line, "released");
  }

  // A launcher under which each read of the data file waits 100 ms first:
  // the records move too fast for a capture to catch the wait window.
  std::string SlowWrites() const {
    return "strace -f --seccomp-bpf -o /dev/null -P " + Data() +
           " -e trace=pwrite64 -e inject=pwrite64:delay_enter=100000 ";
  }

  bool WaitForQuestion(const std::vector<std::string>& lines, int focus) {
    return e2e::WaitForQuestion(tmux, lines, focus);
  }
  bool WaitForLines(const std::vector<std::string>& lines) {
    return e2e::WaitForLines(tmux, lines);
  }

  Tmux tmux;
  Process holder;
  std::string build_;
};

TEST_F(WineConsoleTest, LinesOfARunFromTheTopOfTheConsole) {
  WriteData(Records(1, 20));
  Start(kDataName + " 5 9");
  ASSERT_TRUE(WaitForLines({kBanner, kFileLine, "Nr :5 TRUE", "Nr :9 TRUE",
                            "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  EXPECT_TRUE(ReadFile(Data()) ==
              Records(1, 4) + Records(6, 8) + Records(10, 20));
}

// Keys as the Windows console gives them: written into its input as key
// events with their scan codes and control-key state, and typed on the
// pane's terminal, which wine's console turns into key events (it reports
// no Num Lock from a terminal, and knows no Home from tmux).
TEST_F(WineConsoleTest, KeysOfTheConsoleInput) {
  // Virtual key, scan code, character, control-key state.
  const std::vector<std::pair<std::string, std::string>> written = {
      {"key=49,17,9,8", "key 1709 04"},     // Ctrl+I, not Tab
      {"key=41,1e,105,9", "key 1EA5 0C"},   // AltGr+A: ą
      {"key=5a,2c,17b,19", "key 2CBD 0F"},  // AltGr+Shift+Z: Ż
      {"key=41,1e,61,22", "key 1E00 28"},   // Alt+A, Num Lock on
      {"key=41,1e,41,32", "key 1E00 2B"},   // Alt+Shift+A, Num Lock on
      {"key=41,1e,41,a2", "key 1E00 68"},   // Alt+A, Num Lock, Caps Lock
      {"key=67,47,37,20", "key 4737 20"},   // 7 of the number pad
      {"key=2d,52,0,30", "key 5200 23"},    // Shift+0 of the pad: Insert
  };
  std::vector<std::string> steps = {"wait=Ctrl+C"};
  for (const auto& w : written) steps.push_back(w.first);
  Run("keyecho.exe", "", steps);
  Keyecho echo(tmux);
  for (const auto& w : written)
    ASSERT_EQ(echo.Next(), w.second) << w.first << "\n" << Dump(tmux.Screen());

  using T = Typed;
  const std::vector<Typed> typed = {
      {T::kName, "n", {"key 316E 00"}},
      {T::kName, "N", {"key 314E 03"}},
      {T::kName, "Space", {"key 3920 00"}},
      {T::kName, "Enter", {"key 1C0D 00"}},
      {T::kName, "Escape", {"key 011B 00"}},
      {T::kName, "Tab", {"key 0F09 00"}},
      {T::kName, "BTab", {"key 0F00 03"}},
      {T::kName, "BSpace", {"key 0E08 00"}},
      {T::kName, "C-q", {"key 1011 04"}},
      {T::kName, "M-a", {"key 1E00 08"}},
      {T::kName, "M-A", {"key 1E00 0B"}},
      {T::kName, "Up", {"key 4800 00"}},
      {T::kName, "F1", {"key 3B00 00"}},
      {T::kName, "F12", {"key 8600 00"}},
      {T::kName, "C-Left", {"key 7300 04"}},
      {T::kName, "DC", {"key 5300 00"}},
      {T::kName, "IC", {"key 5200 00"}},
      {T::kName, "PPage", {"key 4900 00"}},
  };
  for (const Typed& t : typed) {
    echo.Type(t);
    for (const std::string& want : t.entries)
      ASSERT_EQ(echo.Next(), want) << t.input << "\n" << Dump(tmux.Screen());
  }
}

TEST_F(WineConsoleTest, LinesScrollTheConsoleWhenTheyPassItsLastRow) {
  WriteData(Records(1, 60));
  // 30 numbers: 33 lines on 25 rows.
  std::string list;
  std::vector<std::string> lines = {kBanner, kFileLine};
  for (int n = 1; n <= 59; n += 2) {
    list += " " + std::to_string(n);
    lines.push_back("Nr :" + std::to_string(n) + " TRUE");
  }
  lines.push_back("Koniec usuwania");
  lines.push_back("rc=0");
  Start(kDataName + list);
  // The last lines; the line end of the exit code's line scrolled once more.
  std::vector<std::string> last(lines.end() - (kRows - 1), lines.end());
  last.push_back("");
  ASSERT_TRUE(WaitForLines(last)) << Dump(tmux.Screen());
}

TEST_F(WineConsoleTest, QuestionOverTheLinesAnsweredWithN) {
  const std::string original = Records(1, 20);
  WriteData(original);
  HoldLock();
  Start(kDataName + " 5");
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());
  tmux.Keys("n");
  ASSERT_TRUE(WaitForLines(
      {kBanner, kFileLine, "Nr :5 FALSE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  EXPECT_TRUE(ReadFile(Data()) == original);
}

// Standard output redirected to a file: the lines go there, in code page
// 852 with CR LF, while the question appears on the console, over what the
// console would show, and is answered there.
TEST_F(WineConsoleTest, RedirectedOutputAsksOnTheConsole) {
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5 >out.txt");
  ASSERT_TRUE(WaitForQuestion({kBanner, kFileLine, "Nr :5"}, 0))
      << Dump(tmux.Screen());
  ReleaseLock();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=0"); }))
      << Dump(tmux.Screen());
  EXPECT_FALSE(tmux.ScreenHas(shown::QuestionLastLine())) << Dump(tmux.Screen());
  EXPECT_EQ(ReadFile(tmux.dir.Path("out.txt")),
            kBanner + "\r\n" + kFileLine + "\r\nNr :5 TRUE\r\nKoniec usuwania\r\n");
  EXPECT_TRUE(ReadFile(Data()) == Records(1, 4) + Records(6, 20));
}

// The console's window made smaller and larger again while the question
// waits: each time the screen is drawn anew from the window's top-left, cut
// to it, so the question and the lines under it are whole again at the
// old size (the rows and columns a smaller window dropped included), and
// the lines are whole after the answer.
TEST_F(WineConsoleTest, ResizeDuringTheQuestionDrawsTheScreenAgain) {
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5",
        {"wait=" + shown::QuestionLastLine(), "size=60,20", "wait=" + shown::QuestionLastLine(), "size=80,25",
         // The status line on row 25, which the smaller buffer dropped.
         "wait= ?\u2502"});
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());
  ReleaseLock();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitForLines(
      {kBanner, kFileLine, "Nr :5 TRUE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
}

// A refused range: one error box for the whole range, then a FALSE for
// each repetition.
TEST_F(WineConsoleTest, TheErrorBoxOfARefusedRangeAnsweredWithEnter) {
  const std::string original = Records(1, 10);
  WriteData(original);
  Start(kDataName + " -Z 0 1");
  std::vector<std::string> lines = {kBanner, kFileLine,
                                    "usuwanie zakresu od 0 do 1"};
  ASSERT_TRUE(WaitForDialogScreen(
      tmux,
      [&](const std::string& clock) { return RefusalScreen(lines, clock); },
      true))
      << Dump(tmux.Screen());
  tmux.Keys("Enter");
  lines.push_back("FALSE");
  lines.push_back("FALSE");
  lines.push_back("Koniec usuwania");
  lines.push_back("rc=0");
  ASSERT_TRUE(WaitForLines(lines)) << Dump(tmux.Screen());
  EXPECT_TRUE(ReadFile(Data()) == original);
}

TEST_F(WineConsoleTest, WaitWindowWhileTheRecordsOfALargeFileMove) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  WriteData(Records(1, kLongFileRecords));
  Start(kDataName + " 1", {}, SlowWrites());
  ExpectWaitWindowThenTheEnd(tmux, Data(), kLongFileRecords);
}

// The bar on the console: its filled cells in a colour that is neither the
// empty cells' nor the window's, and the count with its total and per
// cent under it.
TEST_F(WineConsoleTest, TheBarsFilledCellsStandOut) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  WriteData(Records(1, kLongFileRecords));
  Start(kDataName + " 1", {}, SlowWrites());
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :1"};
  std::vector<std::vector<CellColors>> colours;
  ASSERT_TRUE(WaitFor([&] {
    const auto screen = tmux.Screen();
    const std::string bar = CellsAt(screen, 12, 21, 35);
    if (bar.front() != '\xDB' || bar.back() != '\xB0' || !WaitWindowShown(screen, lines))
      return false;
    colours = tmux.Colors();
    return true;
  })) << Dump(tmux.Screen());
  const CellColors filled = colours[11][20], empty = colours[11][54], window = colours[10][19];
  EXPECT_NE(filled, empty);
  EXPECT_NE(filled.fg % 10, window.bg % 10) << filled.fg << " on " << window.bg;
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=0"); })) << Dump(tmux.Screen());
}

// A data file that is not there: the usage text, then the reason as the
// last line, naming the program and the file.
TEST_F(WineConsoleTest, TheReasonIsTheLastLineAfterAMissingFile) {
  Start("2019W417.4 1");
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=1"); })) << Dump(tmux.Screen());
  std::vector<std::string> screen = tmux.Screen();
  while (!screen.empty() && screen.back().empty()) screen.pop_back();
  ASSERT_GE(screen.size(), 3u) << Dump(tmux.Screen());
  EXPECT_EQ(screen[screen.size() - 3],
            "copy InnaNazwa rrrrW417.mm dla naszego przykladu copy 2019W417.X3 2019W417.3")
      << Dump(tmux.Screen());
  EXPECT_EQ(screen[screen.size() - 2], "recdrop: 2019W417.4: nie ma takiego pliku")
      << Dump(tmux.Screen());
  EXPECT_EQ(screen.back(), "rc=1");
}

// Mouse presses written into the console's input: each way of declining
// the question with the mouse.
struct Clicks {
  const char* name;
  std::vector<std::string> steps;
};

void PrintTo(const Clicks& c, std::ostream* os) { *os << c.name; }

class WineMouseTest : public WineConsoleTest,
                      public ::testing::WithParamInterface<Clicks> {};

TEST_P(WineMouseTest, DeclinesTheQuestion) {
  const std::string original = Records(1, 20);
  WriteData(original);
  HoldLock();
  std::vector<std::string> steps = {"wait=" + shown::QuestionLastLine()};
  steps.insert(steps.end(), GetParam().steps.begin(), GetParam().steps.end());
  steps.push_back("gone=" + shown::QuestionLastLine());
  Start(kDataName + " 5", steps);
  ASSERT_TRUE(WaitForLines(
      {kBanner, kFileLine, "Nr :5 FALSE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  EXPECT_TRUE(ReadFile(Data()) == original);
}

// 0-based cells: "Nie" at column 46, row 14; the top-left cells.
INSTANTIATE_TEST_SUITE_P(WineMouse, WineMouseTest,
                         ::testing::Values(
                             // The first click on "Nie" focuses it, the second
                             // presses it. Mouse entries queued together give
                             // one event: the second click waits for the focus.
                             Clicks{"TwoLeftClicksOnNie",
                                    {"click=46,14", "wait=\u00BB  Nie  \u00AB",
                                     "click=46,14"}},
                             Clicks{"RightClickAnywhere", {"click=4,21,2"}},
                             Clicks{"LeftClickTopLeft", {"click=1,0"}}),
                         [](const ::testing::TestParamInfo<Clicks>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(WineConsoleTest, MouseFocusesAButtonAtItsPlace) {
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5", {"wait=" + shown::QuestionLastLine(), "click=46,14"});
  ASSERT_TRUE(WaitForQuestion({kBanner, kFileLine, "Nr :5"}, 1))
      << Dump(tmux.Screen());
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitForLines(
      {kBanner, kFileLine, "Nr :5 FALSE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
}

// Ctrl+C while the records move waits for the end of the removal under
// way: whenever it comes, the file holds whole records in their order, the
// first ones gone, and the program ends as Ctrl+C ends it, without its last
// line.
TEST_F(WineConsoleTest, CtrlCDuringRemovalsLeavesTheFileWhole) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  constexpr int kCount = kLongFileRecords;
  constexpr int kRemovals = 30;
  WriteData(Records(1, kCount));
  Start(kDataName + " -Z 1 " + std::to_string(kRemovals), {}, SlowWrites());
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("Usuwanie..."); }))
      << Dump(tmux.Screen());
  tmux.Keys("C-c");
  ASSERT_TRUE(WaitFor([&] {
    return tmux.ScreenHas("rc=" + std::to_string(PosixCode(kInterrupted)));
  })) << Dump(tmux.Screen());
  EXPECT_FALSE(tmux.ScreenHas("Koniec usuwania"));
  const std::string after = ReadFile(Data());
  ASSERT_EQ(after.size() % kRecordSize, 0u);
  const int removed = kCount - static_cast<int>(after.size() / kRecordSize);
  ASSERT_GE(removed, 1);
  ASSERT_LE(removed, kRemovals);
  EXPECT_TRUE(after == Records(removed + 1, kCount)) << removed;
}

// Ctrl+C while the question waits (nothing has moved) ends the program at
// once: the box goes, the lines under it come back with the cursor after
// them, shown again; the file is as it was.
TEST_F(WineConsoleTest, CtrlCAtTheQuestionEndsTheProgramAtOnce) {
  const std::string original = Records(1, 20);
  WriteData(original);
  HoldLock();
  Start(kDataName + " 5");
  ASSERT_TRUE(WaitForQuestion({kBanner, kFileLine, "Nr :5"}, 0))
      << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "0");
  tmux.Keys("C-c");
  ASSERT_TRUE(WaitForLines({kBanner, kFileLine, "Nr :5",
                            "rc=" + std::to_string(PosixCode(kInterrupted))}))
      << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  EXPECT_TRUE(ReadFile(Data()) == original);
}

}  // namespace
}  // namespace e2e
