// The terminal console in a real terminal: windemo and recdrop run in a
// tmux pane of 80 x 25, and what the pane shows (text and colours), its
// cursor, its mouse modes and its terminal modes are read back from tmux.
// Each test has its own tmux server on a socket in its own directory.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp852.h"
#include "platform/testing/process.h"

namespace {

using platform::testing::RunProcess;
using platform::testing::TempDir;

constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr int kWaitMs = 20000;
const std::string kWindemo = RD_BUILD_DIR "/windemo";
const std::string kRecdrop = RD_BUILD_DIR "/recdrop";

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines.resize(kRows);
  return lines;
}

bool HaveTmux() { return RunProcess("tmux", {"-V"}).exit_code == 0; }

// A tmux server of its own with one pane of 80 x 25 (no status line) that
// stays on the screen after its command has ended.
class Tmux {
 public:
  Tmux() : sock_(dir.Path("sock")), conf_(dir.Path("tmux.conf")) {
    std::ofstream(conf_) << "set -g status off\n"
                            "set -g remain-on-exit on\n"
                            "set -g history-limit 100\n";
  }
  ~Tmux() { Tmux::Run({"kill-server"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  bool Start(const std::string& command) {
    return Run({"new-session", "-d", "-x", std::to_string(kCols), "-y",
                std::to_string(kRows), "-s", "t", command})
               .exit_code == 0;
  }
  platform::testing::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", sock_, "-f", conf_});
    return RunProcess("tmux", args, {}, 10000);
  }
  // The pane's rows as UTF-8, trailing blanks cut; with escapes, each row
  // carries the SGR sequences of its cells' attributes.
  std::vector<std::string> Screen(bool escapes = false) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", "t"};
    if (escapes) args.push_back("-e");
    return Lines(Run(args).out);
  }
  std::string Format(const std::string& format) {
    return Trimmed(Run({"display-message", "-p", "-t", "t", format}).out);
  }
  void Keys(const std::string& keys) { Run({"send-keys", "-t", "t", keys}); }
  // Polls until the condition holds; false when it never did.
  bool WaitFor(const std::function<bool()>& done, int timeout_ms = kWaitMs) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(timeout_ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  bool WaitForScreen(const std::vector<std::string>& want) {
    return WaitFor([&] { return Screen() == want; });
  }

  TempDir dir;

 private:
  std::string sock_;
  std::string conf_;
};

// ---- What the pane must show -------------------------------------------

// An 80 x 25 screen of code page 852 characters, drawn as the window
// library must draw it.
class Expected {
 public:
  Expected() : rows_(kRows, std::string(kCols, ' ')) {}

  void Line(int row, std::string_view text) { Put(1, row, text); }
  // A framed window: the text area, the single-line frame around it, the
  // title centred on the top side and one line of text.
  void Window(int xl, int yl, int xh, int yh, std::string_view title,
              std::string_view line) {
    for (int y = yl; y <= yh; ++y) Put(xl, y, std::string(xh - xl + 1, ' '));
    const int fl = xl - 1, fr = xh + 1, ft = yl - 1, fb = yh + 1;
    const std::string side(fr - fl - 1, '\xC4');
    Put(fl, ft, "\xDA" + side + "\xBF");
    Put(fl, fb, "\xC0" + side + "\xD9");
    for (int y = yl; y <= yh; ++y) {
      Put(fl, y, "\xB3");
      Put(fr, y, "\xB3");
    }
    const int width = fr - fl + 1;
    const int dx =
        std::max<int>((width - 2 - static_cast<int>(title.size())) / 2 + 1, 1);
    Put(fl + dx, ft, title);
    Put(xl + 2, yl + 1, line);
  }
  std::vector<std::string> Utf8() const {
    std::vector<std::string> out;
    for (const auto& row : rows_)
      out.push_back(Trimmed(platform::Cp852ToUtf8(row)));
    return out;
  }

 private:
  void Put(int col, int row, std::string_view text) {
    rows_[row - 1].replace(col - 1, text.size(), text);
  }
  std::vector<std::string> rows_;
};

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
std::vector<std::string> DemoStage(int stage) {
  Expected e;
  const auto lines = DemoLines();
  for (size_t i = 0; i < lines.size(); ++i)
    e.Line(static_cast<int>(i) + 1, lines[i]);
  const int shown = stage <= 3 ? stage : 6 - stage;
  for (int i = 0; i < shown; ++i) {
    const DemoWindow& w = kDemoWindows[i];
    e.Window(w.xl, w.yl, w.xh, w.yh, w.title, w.line);
  }
  return e.Utf8();
}

std::string Dump(const std::vector<std::string>& screen) {
  std::string s;
  for (const auto& row : screen) s += "|" + row + "\n";
  return s;
}

// ---- Colours of captured cells ---------------------------------------------

struct CellColors {
  int fg = 39;  // SGR codes as tmux reports them; 39 and 49 the defaults
  int bg = 49;
  bool blink = false;
  bool operator==(const CellColors&) const = default;
};

// The colours of each column of a row captured with escapes.
std::vector<CellColors> RowColors(const std::string& row) {
  std::vector<CellColors> cells;
  CellColors now;
  for (size_t i = 0; i < row.size();) {
    if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
      const size_t end = row.find('m', i);
      std::istringstream params(row.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(params, p, ';');) {
        const int n = p.empty() ? 0 : std::stoi(p);
        if (n == 0)
          now = CellColors{};
        else if (n == 5)
          now.blink = true;
        else if (n == 25)
          now.blink = false;
        else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97))
          now.fg = n;
        else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107))
          now.bg = n;
      }
      i = end + 1;
      continue;
    }
    // One cell per UTF-8 character.
    size_t len = 1;
    while (i + len < row.size() && (row[i + len] & 0xC0) == 0x80) ++len;
    cells.push_back(now);
    i += len;
  }
  return cells;
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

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
  const auto rows = tmux.Screen(true);
  // Window 1: frame 0x1E (yellow on blue), title 0x4F (white on red), text
  // area 0x1F; its top line is row 2, its frame from column 3.
  const auto top1 = RowColors(rows[1]);
  const CellColors frame1{93, 44, false}, title1{97, 41, false};
  EXPECT_EQ(top1[2], frame1);   // corner
  EXPECT_EQ(top1[3], frame1);   // line
  EXPECT_EQ(top1[13], title1);  // "Okno pierwsze" from column 14
  EXPECT_EQ(top1[25], title1);
  EXPECT_EQ(top1[26], frame1);
  EXPECT_EQ(RowColors(rows[3])[6], (CellColors{97, 44, false}));
  // Console text under no window: grey on black.
  EXPECT_EQ(RowColors(rows[0])[0], (CellColors{37, 40, false}));
  // Window 3: title 0x9E, bright brown on bright blue with blink; frame 0x2E.
  const auto top3 = RowColors(rows[10]);
  EXPECT_EQ(top3[42], (CellColors{93, 42, false}));
  EXPECT_EQ(top3[51], (CellColors{93, 104, true}));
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

TEST_F(TmuxTest, TerminalIsHandedBackWhenASignalEndsTheProgramMidDrawing) {
  struct Case {
    const char* what;
    const char* keys;    // typed on the terminal, or
    const char* signal;  // sent with kill
    int status;          // 128 + the signal's number
  };
  const Case cases[] = {
      {"Ctrl+C", "C-c", nullptr, 130},
      {"Ctrl+\\", "C-\\", nullptr, 131},
      {"SIGTERM", nullptr, "TERM", 143},
      {"SIGHUP", nullptr, "HUP", 129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tmux tmux;
    const std::string d = tmux.dir.path();
    ASSERT_TRUE(tmux.Start(SignalScript(tmux)));
    // Drawing: a window on the screen, the cursor hidden for it at times,
    // mouse reporting on.
    ASSERT_TRUE(tmux.WaitFor([&] {
      return !Trimmed(ReadFile(d + "/pid")).empty() &&
             tmux.Screen()[1].find("Okno pierwsze") != std::string::npos;
    }));
    EXPECT_EQ(tmux.Format("#{mouse_any_flag}"), "1");
    EXPECT_EQ(tmux.Format("#{mouse_sgr_flag}"), "1");
    if (c.keys != nullptr)
      tmux.Keys(c.keys);
    else
      RunProcess("kill",
                 {std::string("-") + c.signal, Trimmed(ReadFile(d + "/pid"))});
    ASSERT_TRUE(tmux.WaitFor([&] { return !ReadFile(d + "/after").empty(); }))
        << Dump(tmux.Screen());
    EXPECT_EQ(Trimmed(ReadFile(d + "/rc")), std::to_string(c.status));
    EXPECT_EQ(ReadFile(d + "/after"), ReadFile(d + "/before"));
    ASSERT_TRUE(tmux.WaitFor([&] {
      for (const auto& row : tmux.Screen())
        if (row.find("after-text") != std::string::npos) return true;
      return false;
    }));
    EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
    EXPECT_EQ(tmux.Format("#{mouse_any_flag}"), "0");
    EXPECT_EQ(tmux.Format("#{mouse_sgr_flag}"), "0");
    // The line after the program has the terminal's own colours.
    for (const auto& row : tmux.Screen(true)) {
      const size_t at = row.find("after-text");
      if (at == std::string::npos) continue;
      const auto colors = RowColors(row);
      const size_t col = RowColors(row.substr(0, at)).size();
      EXPECT_EQ(colors.at(col), CellColors{}) << row;
    }
  }
}

}  // namespace

// ---- In an interactive shell -----------------------------------------------

// Starts an interactive shell in the test's directory with the prompt "$ ".
bool StartShell(Tmux& tmux) {
  return tmux.Start("cd " + tmux.dir.path() + " && exec env PS1='$ ' sh -i");
}

bool ScreenHas(Tmux& tmux, const std::string& text) {
  for (const auto& row : tmux.Screen())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

void Type(Tmux& tmux, const std::string& line) {
  tmux.Run({"send-keys", "-t", "t", "-l", line});
  tmux.Keys("Enter");
}

TEST_F(TmuxTest, StopAndContinueHandTheTerminalBackAndTakeItAgain) {
  Tmux tmux;
  const std::string d = tmux.dir.path();
  ASSERT_TRUE(StartShell(tmux));
  ASSERT_TRUE(tmux.WaitFor([&] { return ScreenHas(tmux, "$"); }));
  Type(tmux, "stty -g > before");
  Type(tmux, kWindemo + " step");
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(0))) << Dump(tmux.Screen());
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(1))) << Dump(tmux.Screen());

  tmux.Keys("C-z");
  ASSERT_TRUE(tmux.WaitFor([&] { return ScreenHas(tmux, "Stopped"); }))
      << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.Format("#{mouse_any_flag}"), "0");
  Type(tmux, "stty -g > stopped");
  ASSERT_TRUE(tmux.WaitFor([&] { return !ReadFile(d + "/stopped").empty(); }));
  EXPECT_EQ(ReadFile(d + "/stopped"), ReadFile(d + "/before"));

  // Back in front: the screen as it was, mouse reporting on, and keys come
  // one by one again.
  Type(tmux, "fg");
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(1))) << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{mouse_sgr_flag}"), "1");
  tmux.Keys("n");
  ASSERT_TRUE(tmux.WaitForScreen(DemoStage(2))) << Dump(tmux.Screen());
}

TEST_F(TmuxTest, RecdropWritesFromTheTopLeftAndThePromptFollowsItsLastLine) {
  Tmux tmux;
  const std::string d = tmux.dir.path();
  std::ofstream(d + "/2019W417.3", std::ios::binary)
      << std::string(1024, 'a') << std::string(1024, 'b')
      << std::string(1024, 'c');
  ASSERT_TRUE(StartShell(tmux));
  ASSERT_TRUE(tmux.WaitFor([&] { return ScreenHas(tmux, "$"); }));
  Type(tmux, kRecdrop + " 2019W417.3 2");
  std::vector<std::string> want(kRows);
  want[0] =
      "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417";
  want[1] = "Usuwanie danych z pliku 2019W417.3";
  want[2] = "Nr :2 TRUE";
  want[3] = "Koniec usuwania";
  want[4] = "$";
  ASSERT_TRUE(tmux.WaitForScreen(want)) << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y}"), "2,4");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(ReadFile(d + "/2019W417.3"),
            std::string(1024, 'a') + std::string(1024, 'c'));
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
