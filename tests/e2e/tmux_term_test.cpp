// The terminal console in a real terminal: windemo and recdrop run in a
// tmux pane of 80 x 25, and what the pane shows (text and colours), its
// cursor, its mouse modes and its terminal modes are read back from tmux.
// Each test has its own tmux server on a socket in its own directory.
// GCC 12 at -O3 takes the string replaces of Expected::Put, inlined into
// the demo's screens, for overlapping copies of impossible sizes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "tests/support/linux/process.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

using platform::testing::RunProcess;

const std::string kWindemo = RD_BUILD_DIR "/windemo";
const std::string kRecdrop = RD_BUILD_DIR "/recdrop";

// The console lines and windows of windemo.
std::vector<std::string> DemoLines() {
  std::vector<std::string> lines = {
      "Pokaz okien biblioteki", "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4"};
  for (int n = 3; n <= 8; ++n)
    lines.push_back("Wiersz " + std::to_string(n) + " " + std::string(58, '.'));
  return lines;
}

struct DemoWindow {
  int xl, yl, xh, yh;
  const char* title;
  const char* line;
};
const DemoWindow kDemoWindows[] = {
    {4, 3, 37, 9, "Okno pierwsze", "Tekst okna 1"},
    {24, 7, 57, 14, "Okno drugie", "Tekst okna 2"},
    {44, 12, 76, 20, "Okno trzecie \xBE\xA2\x88\x86", "Tekst okna 3"},
};

// Stage 0 the console lines; 1 to 3 a window more each; 4 to 6 one less.
// The lines start on row top, below what the terminal showed before
// (above), which shows only while no window is open: the windows are on
// the alternate screen.
std::vector<std::string> DemoStage(int stage, int top = 1,
                                   const std::vector<std::string>& above = {}) {
  Expected e;
  const auto lines = DemoLines();
  for (size_t i = 0; i < lines.size(); ++i)
    e.Line(static_cast<int>(i) + top, lines[i]);
  const int shown = stage <= 3 ? stage : 6 - stage;
  if (shown == 0)
    for (size_t i = 0; i < above.size(); ++i)
      e.Line(static_cast<int>(i) + 1, platform::Utf8ToCp852(above[i]));
  for (int i = 0; i < shown; ++i) {
    const DemoWindow& w = kDemoWindows[i];
    e.Window(w.xl, w.yl, w.xh, w.yh, w.title);
    e.Put(w.xl + 2, w.yl + 1, w.line);
  }
  return e.Utf8();
}

// ---- Tests -----------------------------------------------------------------

TEST_F(TmuxTest, WindowsStackOverTheConsoleLinesAndLeaveThemAsTheyWere) {
  Tmux tmux;
  // Keys come from the terminal itself, whatever standard input is.
  ASSERT_TRUE(tmux.Start("sh -c '" + kWindemo +
                         " step < /dev/null; echo rc=$?; exec sleep 600'"));
  ASSERT_EQ(tmux.Format("#{pane_width}x#{pane_height}"), "80x25");
  // Any key goes on: Ctrl+Q reaches the program (no flow control), a lone
  // Esc is a key once nothing follows it.
  const char* const keys[] = {"n",     "C-q", "Enter", "Escape",
                              "Space", "Tab", "Z"};
  for (int stage = 0; stage <= 6; ++stage) {
    const auto want = DemoStage(stage);
    ASSERT_TRUE(tmux.WaitForScreen(want)) << "stage " << stage << "\nwant:\n"
                                          << Dump(want) << "got:\n"
                                          << Dump(tmux.Screen());
    tmux.Keys(keys[stage]);
  }
  // After the last erase: the console lines, then the last line, and what
  // runs next writes on the line under it.
  auto last = DemoStage(0);
  last[DemoLines().size()] = "Koniec pokazu";
  last[DemoLines().size() + 1] = "rc=0";
  EXPECT_TRUE(tmux.WaitForScreen(last)) << Dump(tmux.Screen());
}

TEST_F(TmuxTest, FramesAndTitlesShowTheirAttributes) {
  Tmux tmux;
  ASSERT_TRUE(tmux.Start(kWindemo + " step"));
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(0)));
  tmux.Keys("n");
  tmux.Keys("n");
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(3))) << Dump(tmux.Screen());
  const auto rows = tmux.Colors();
  // Window 1: frame 0x1E (yellow on blue), title 0x4F (white on red), text
  // area 0x1F; its top line is row 2, its frame from column 3.
  const auto& top1 = rows[1];
  const CellColors frame1{93, 44, false}, title1{97, 41, false};
  EXPECT_EQ(top1.at(2), frame1);   // corner
  EXPECT_EQ(top1.at(3), frame1);   // line
  EXPECT_EQ(top1.at(13), title1);  // "Okno pierwsze" from column 14
  EXPECT_EQ(top1.at(25), title1);
  EXPECT_EQ(top1.at(26), frame1);
  EXPECT_EQ(rows[3].at(6), (CellColors{97, 44, false}));
  // Console text under no window: grey on black, the terminal's default
  // colours.
  EXPECT_EQ(rows[0].at(0), (CellColors{39, 49, false}));
  // Window 3: title 0x9E, bright brown on bright blue (bit 7 is the bright
  // background, nothing blinks); frame 0x2E.
  const auto& top3 = rows[10];
  EXPECT_EQ(top3.at(42), (CellColors{93, 42, false}));
  EXPECT_EQ(top3.at(51), (CellColors{93, 104, false}));
}

// The pane's shell script around a windemo that draws without pause until a
// signal ends it: terminal modes before and after, windemo's exit status and
// a line written afterwards.
std::string SignalScript(const Tmux& tmux) {
  const std::string d = tmux.dir.path();
  return "sh -c 'ulimit -c 0; trap : INT QUIT; stty -g > " + d +
         "/before; "
         "sh -c \"echo \\$\\$ > " +
         d + "/pid; exec " + kWindemo +
         " loop\"; "
         "echo $? > " +
         d + "/rc; stty -g > " + d +
         "/after; "
         "echo after-text; exec sleep 600'";
}

// The state letter of a process ('R' running, 'S' sleeping, ...), or 0
// when it is gone.
char ProcessState(const std::string& pid) {
  const std::string stat = ReadFile("/proc/" + pid + "/stat");
  const size_t end = stat.rfind(')');  // after the name, which may hold spaces
  return end == std::string::npos || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

TEST_F(TmuxTest, TerminalIsHandedBackWhenASignalEndsTheProgramMidDrawing) {
  struct Case {
    const char* what;
    const char* keys;    // typed on the terminal, or
    const char* signal;  // sent with kill
    int status;          // 128 + the signal's number
    // The terminal takes no output (its tmux server stopped) until the
    // program waits to write, and the signal comes while it waits.
    bool stalled = false;
  };
  const Case cases[] = {
      {"Ctrl+C", "C-c", nullptr, 130},
      {"Ctrl+\\", "C-\\", nullptr, 131},
      {"SIGTERM", nullptr, "TERM", 143},
      {"SIGHUP", nullptr, "HUP", 129},
      {"SIGINT, stalled", nullptr, "INT", 130, true},
      {"SIGHUP, stalled", nullptr, "HUP", 129, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tmux tmux;
    const std::string d = tmux.dir.path();
    ASSERT_TRUE(tmux.Start(SignalScript(tmux)));
    // Drawing: a window on the screen, the cursor hidden for it at times,
    // mouse reporting on.
    ASSERT_TRUE(WaitFor([&] {
      return !Trimmed(ReadFile(d + "/pid")).empty() &&
             tmux.Screen()[1].find("Okno pierwsze") != std::string::npos;
    }));
    // Between its rounds the loop leaves the alternate screen, and mouse
    // reporting with it: a moment inside a round is waited for.
    EXPECT_TRUE(WaitFor([&] {
      return tmux.Format("#{mouse_any_flag},#{mouse_sgr_flag}") == "1,1";
    })) << tmux.Format("#{mouse_any_flag},#{mouse_sgr_flag}");
    const std::string pid = Trimmed(ReadFile(d + "/pid"));
    const std::string server = tmux.Format("#{pid}");
    if (c.stalled) {
      RunProcess("kill", {"-STOP", server});
      // The demo draws without pause: asleep, it waits for the terminal.
      EXPECT_TRUE(WaitFor([&] { return ProcessState(pid) == 'S'; }));
    }
    if (c.keys != nullptr)
      tmux.Keys(c.keys);
    else
      RunProcess("kill", {std::string("-") + c.signal, pid});
    if (c.stalled) RunProcess("kill", {"-CONT", server});
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(d + "/after").empty(); }))
        << Dump(tmux.Screen());
    EXPECT_EQ(Trimmed(ReadFile(d + "/rc")), std::to_string(c.status));
    EXPECT_EQ(ReadFile(d + "/after"), ReadFile(d + "/before"));
    ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("after-text"); }));
    EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
    EXPECT_EQ(tmux.Format("#{mouse_any_flag}"), "0");
    EXPECT_EQ(tmux.Format("#{mouse_sgr_flag}"), "0");
    // The line after the program has the terminal's own colours.
    const auto screen = tmux.Screen();
    const auto colors = tmux.Colors();
    for (size_t row = 0; row < screen.size(); ++row) {
      const size_t col = screen[row].find("after-text");
      if (col == std::string::npos) continue;
      EXPECT_EQ(colors[row].at(col), CellColors{}) << screen[row];
    }
  }
}

// ---- In an interactive shell -----------------------------------------------

// Starts an interactive shell in the test's directory with the prompt "$ ".
bool StartShell(Tmux& tmux) {
  return tmux.Start("cd " + tmux.dir.path() + " && exec env PS1='$ ' sh -i");
}

void Type(Tmux& tmux, const std::string& line) {
  tmux.Run({"send-keys", "-t", "t", "-l", line});
  tmux.Keys("Enter");
}

TEST_F(TmuxTest, StopAndContinueHandTheTerminalBackAndTakeItAgain) {
  Tmux tmux;
  const std::string d = tmux.dir.path();
  ASSERT_TRUE(StartShell(tmux));
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("$"); }));
  Type(tmux, "stty -g > before");
  // The shell's next prompt first: a command typed ahead of it would stand
  // on the screen before the prompt.
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> rows = tmux.Screen();
    return rows.size() > 1 && rows[1] == "$";
  })) << Dump(tmux.Screen());
  Type(tmux, kWindemo + " step");
  // The demo's lines follow the shell's two.
  const std::vector<std::string> shell = {"$ stty -g > before",
                                          "$ " + kWindemo + " step"};
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(0, 3, shell)))
      << Dump(tmux.Screen());
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(1, 3))) << Dump(tmux.Screen());

  tmux.Keys("C-z");
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("Stopped"); }))
      << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.Format("#{mouse_any_flag}"), "0");
  Type(tmux, "stty -g > stopped");
  ASSERT_TRUE(WaitFor([&] { return !ReadFile(d + "/stopped").empty(); }));
  EXPECT_EQ(ReadFile(d + "/stopped"), ReadFile(d + "/before"));

  // Back in front: the screen as it was, mouse reporting on, and keys come
  // one by one again.
  Type(tmux, "fg");
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(1, 3))) << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{mouse_sgr_flag}"), "1");
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(2, 3))) << Dump(tmux.Screen());
}

// A run without a dialog is a line tool's: its lines follow the command,
// what the terminal showed before stays, nothing goes into the scroll-back,
// and nothing but the lines is sent (no mouse reporting, no screen of its
// own, no cursor games).
TEST_F(TmuxTest, ARunWithoutADialogLeavesTheScreenAsALineToolDoes) {
  Tmux tmux;
  const std::string d = tmux.dir.path();
  std::ofstream(d + "/2019W417.3", std::ios::binary)
      << std::string(1024, 'a') << std::string(1024, 'b')
      << std::string(1024, 'c');
  ASSERT_TRUE(StartShell(tmux));
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("$"); }));
  const std::string echo = "for i in 1 2 3 4 5 6; do echo line $i; done";
  Type(tmux, echo);
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("line 6"); }));
  tmux.Run({"pipe-pane", "-o", "-t", "t", "cat >> " + d + "/bytes"});
  RunProcess("ln", {"-s", kRecdrop, d + "/recdrop"});
  Type(tmux, "./recdrop 2019W417.3 2");
  std::vector<std::string> want(kRows);
  want[0] = "$ " + echo;
  for (int n = 1; n <= 6; ++n) want[n] = "line " + std::to_string(n);
  want[7] = "$ ./recdrop 2019W417.3 2";
  want[8] =
      "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417";
  want[9] = "Usuwanie danych z pliku 2019W417.3";
  want[10] = "Nr :2 TRUE";
  want[11] = "Koniec usuwania";
  want[12] = "$";
  ASSERT_TRUE(tmux.WaitForScreen(want)) << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{history_size}"), "0");
  EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y}"), "2,12");
  EXPECT_EQ(tmux.Format("#{cursor_flag},#{mouse_any_flag},#{alternate_on}"),
            "1,0,0");
  const std::string bytes = ReadFile(d + "/bytes");
  EXPECT_EQ(bytes.find("\x1b[?1000h"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("\x1b[?1049h"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("\x1b[?25l"), std::string::npos) << bytes;
  EXPECT_EQ(ReadFile(d + "/2019W417.3"),
            std::string(1024, 'a') + std::string(1024, 'c'));
}

TEST_F(TmuxTest, LinesThatScrollOffTheScreenStayInTheScrollBack) {
  Tmux tmux;
  const std::string d = tmux.dir.path();
  {
    std::ofstream file(d + "/2019W417.3", std::ios::binary);
    for (int n = 1; n <= 60; ++n) file << std::string(1024, 'r');
  }
  ASSERT_TRUE(StartShell(tmux));
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("$"); }));
  // 30 listed numbers: 33 lines on a screen of 25 rows.
  std::string list;
  for (int n = 1; n <= 59; n += 2) list += " " + std::to_string(n);
  Type(tmux, kRecdrop + " 2019W417.3" + list);
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("Koniec usuwania"); }))
      << Dump(tmux.Screen());

  std::vector<std::string> lines;
  for (const auto& line :
       Lines(tmux.Run({"capture-pane", "-p", "-S", "-", "-t", "t"}).out, -1))
    if (!line.empty()) lines.push_back(line);
  const auto banner = std::find(
      lines.begin(), lines.end(),
      "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417");
  ASSERT_NE(banner, lines.end()) << Dump(lines);
  std::vector<std::string> want = {
      "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417",
      "Usuwanie danych z pliku 2019W417.3"};
  for (int n = 1; n <= 59; n += 2)
    want.push_back("Nr :" + std::to_string(n) + " TRUE");
  want.push_back("Koniec usuwania");
  want.push_back("$");
  EXPECT_EQ(std::vector<std::string>(banner, lines.end()), want) << Dump(lines);
}

// A terminal taller than the program's largest screen: every line of a long
// run reaches the scrollback, once.
TEST_F(TmuxTest, OnA240RowTerminalEveryLineReachesTheScrollBack) {
  Tmux tmux;
  const std::string d = tmux.dir.path();
  {
    std::ofstream file(d + "/2019W417.3", std::ios::binary);
    for (int n = 1; n <= 600; ++n) file << std::string(1024, 'r');
  }
  // 297 numbers: 300 lines with the banner, the file's and the last one.
  std::string list;
  for (int n = 1; n <= 297; ++n) {
    list += ' ';
    list += std::to_string(n);
  }
  std::string command = "sh -c 'cd ";
  command += d;
  command += " && ";
  command += kRecdrop;
  command += " 2019W417.3";
  command += list;
  command += "; echo rc=$?; exec sleep 600'";
  ASSERT_EQ(tmux.Run({"new-session", "-d", "-x", "80", "-y", "240", "-s", "t",
                      command})
                .exit_code,
            0);
  ASSERT_TRUE(WaitFor([&] {
    const auto all = Lines(
        tmux.Run({"capture-pane", "-p", "-S", "-", "-t", "t"}).out, -1);
    return std::find(all.begin(), all.end(), "rc=0") != all.end();
  }));
  std::vector<std::string> lines;
  for (const auto& line :
       Lines(tmux.Run({"capture-pane", "-p", "-S", "-", "-t", "t"}).out, -1))
    if (!line.empty()) lines.push_back(line);
  std::vector<std::string> want = {
      "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417",
      "Usuwanie danych z pliku 2019W417.3"};
  for (int n = 1; n <= 297; ++n)
    want.push_back("Nr :" + std::to_string(n) + " TRUE");
  want.push_back("Koniec usuwania");
  want.push_back("rc=0");
  EXPECT_EQ(lines, want) << Dump(lines);
}

// ---- Terminals and locales ---------------------------------------------------

// A screen of UTF-8 rows as a terminal in a character set without the
// program's glyphs shows it: each character in its near ASCII form.
std::vector<std::string> AsciiForms(const std::vector<std::string>& screen) {
  std::vector<std::string> out;
  for (const auto& row : screen) {
    std::string ascii;
    for (const char c : platform::Utf8ToCp852(row))
      ascii.push_back(platform::AsciiGlyph(static_cast<uint8_t>(c)));
    out.push_back(ascii);
  }
  return out;
}

TEST_F(TmuxTest, ACLocaleGetsTheNearAsciiFormsOfTheGlyphs) {
  Tmux tmux;
  ASSERT_TRUE(tmux.Start("env LANG=C LC_ALL=C " + kWindemo + " step"));
  ASSERT_TRUE(tmux.WaitForScreen(AsciiForms(DemoStage(0))))
      << Dump(tmux.Screen());
  tmux.Keys("n");
  const auto want = AsciiForms(DemoStage(1));
  ASSERT_TRUE(tmux.WaitForScreen(want)) << Dump(want) << Dump(tmux.Screen());
  // The frame in lines of '+', '-' and '|'.
  EXPECT_EQ(want[1].substr(2, 4), "+---");
}

TEST_F(TmuxTest, ATerminalThatCannotPlaceTheCursorGetsPlainLines) {
  struct Case {
    const char* name;
    const char* env;  // how the program is started
  };
  const Case cases[] = {
      {"dumb", "env TERM=dumb"},
      {"unset", "env -u TERM"},
      // An entry of its own, compiled with tic, that has no cup.
      {"entry without cup", "env TERMINFO=./ti TERM=nocup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmux tmux;
    const std::string d = tmux.dir.path();
    std::ofstream(d + "/2019W417.3", std::ios::binary)
        << std::string(1024, 'a') << std::string(1024, 'b');
    if (std::string(c.name) == "entry without cup") {
      std::ofstream(d + "/nocup.src")
          << "nocup|a terminal that cannot place the cursor,\n"
             "\tam, cols#80, lines#25, bel=^G, cr=\\r,\n";
      if (RunProcess("tic", {"-o", d + "/ti", d + "/nocup.src"}).exit_code != 0)
        continue;  // no tic on this machine
    }
    ASSERT_TRUE(StartShell(tmux));
    ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("$"); }));
    // A short name for the program, so the command fits on one row.
    RunProcess("ln", {"-s", kRecdrop, d + "/recdrop"});
    const std::string command =
        std::string(c.env) + " ./recdrop 2019W417.3 2; echo rc=$?";
    Type(tmux, command);
    // The lines follow the command where the shell left the cursor: no
    // screen taken over, nothing but text.
    std::vector<std::string> want(kRows);
    want[0] = "$ " + command;
    want[1] =
        "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417";
    want[2] = "Usuwanie danych z pliku 2019W417.3";
    want[3] = "Nr :2 TRUE";
    want[4] = "Koniec usuwania";
    want[5] = "rc=0";
    want[6] = "$";
    ASSERT_TRUE(tmux.WaitForScreen(want)) << Dump(tmux.Screen());
    EXPECT_EQ(tmux.Format("#{mouse_any_flag}"), "0");
  }
}

// ---- Standard output not a terminal -----------------------------------------

TEST(PlainStandIn, OnlyTheConsoleLinesReachStandardOutput) {
  // Without a terminal the windows are drawn out of sight and the steps do
  // not wait for keys.
  const auto result = RunProcess(kWindemo, {"step"}, {}, 60000);
  std::string want;
  for (const auto& line : DemoLines())
    want += platform::Cp852ToUtf8(line) + "\n";
  want += "Koniec pokazu\n";
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, want);
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A terminfo entry that is a FIFO would hold its open until someone writes
// to it: it is never opened, and the run goes on at once.
TEST_F(TmuxTest, ATerminfoEntryThatIsAFifoDoesNotHoldTheStart) {
  Tmux tmux;
  const std::string d = tmux.dir.path();
  std::ofstream(d + "/2019W417.3", std::ios::binary)
      << std::string(1024, 'a') << std::string(1024, 'b');
  RunProcess("mkdir", {"-p", d + "/ti/f"});
  ASSERT_TRUE(platform::testing::MakeFifo(d + "/ti/f/fifoterm"));
  ASSERT_TRUE(tmux.Start("sh -c 'cd " + d + " && TERMINFO=" + d +
                         "/ti TERM=fifoterm " + kRecdrop +
                         " 2019W417.3 2; echo rc=$?; exec sleep 600'"));
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=0"); }, 10000))
      << Dump(tmux.Screen());
  EXPECT_TRUE(tmux.ScreenHas("Nr :2 TRUE"));
}

}  // namespace
}  // namespace e2e
