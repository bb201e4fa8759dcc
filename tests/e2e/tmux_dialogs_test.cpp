// recdrop's dialogs on a real terminal: recdrop runs in a tmux pane of
// 80 x 25 on a data file in the test's directory while a second process
// (lock_holder) holds a lock on the whole file, and the pane shows the
// question whether to go on waiting, answered with keys and with mouse
// clicks sent as the terminal sends them; the error box of a refused
// position; the wait window of a long removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "tests/app/whole_file_holder.h"
#include "tests/support/linux/process.h"
#include "tests/e2e/dialog_screens.h"
#include "tests/e2e/tmux_session.h"

namespace e2e {
namespace {

using platform::testing::Process;

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";

// Colours as tmux reports the SGR codes of the attribute bytes.
const CellColors kDefaultColours{39, 49};         // 0x07: the terminal's own
const CellColors kGreyOnBlack{37, 40};           // 0x07 in a window
const CellColors kWhiteOnBlack{97, 40};          // 0x0F
const CellColors kGreenOnBlack{32, 40};          // 0x02
const CellColors kBlackOnGrey{30, 47};           // 0x70
const CellColors kWhiteOnRed{97, 41};            // 0x4F
const CellColors kArrow{30, 107};                // 0xF0: bright, no blink

// ---- recdrop in a pane, a lock held by another process ----------------------

class RecdropDialogTest : public TmuxTest {
 protected:
  std::string Data() const { return tmux.dir.Path(kDataName); }
  void WriteData(const std::string& bytes) {
    std::ofstream(Data(), std::ios::binary) << bytes;
  }
  // Another process takes a lock on the whole file and keeps it until
  // ReleaseLock.
  void HoldLock() { ASSERT_TRUE(front_end_test::HoldWholeFile(holder, Data())); }
  void ReleaseLock() { ASSERT_TRUE(front_end_test::LetGo(holder)); }
  // recdrop with the arguments, in the test's directory, started through
  // the launcher when there is one; its exit code is shown after its last
  // line.
  void Start(const std::string& args, const std::string& launcher = "") {
    started = SteadyClock::now();
    ASSERT_TRUE(tmux.Start("sh -c 'cd " + tmux.dir.path() + " && " + launcher +
                           kRecdrop + " " + args +
                           "; echo rc=$?; exec sleep 600'"));
  }
  template <typename Screen>
  bool WaitForScreen(Screen screen, bool dialog_waits) {
    return WaitForDialogScreen(tmux, screen, dialog_waits);
  }
  bool WaitForQuestion(const std::vector<std::string>& lines, int focus) {
    return e2e::WaitForQuestion(tmux, lines, focus);
  }
  // The console lines alone: a dialog that ended gave back the cells of
  // its clock and status line.
  bool WaitForLines(const std::vector<std::string>& lines) {
    return e2e::WaitForLines(tmux, lines);
  }
  // The colours of the pane's cells, by 1-based column and row; a row the
  // capture ends early holds nothing but the terminal's own colours after
  // its end.
  struct PaneColors {
    std::vector<std::vector<CellColors>> cells;
    CellColors operator()(int col, int row) const {
      const auto& line = cells.at(row - 1);
      return static_cast<size_t>(col) <= line.size() ? line[col - 1]
                                                     : CellColors{};
    }
  };
  PaneColors Colors() { return PaneColors{tmux.Colors()}; }

  Tmux tmux;
  Process holder;
  SteadyClock::time_point started;
};

TEST_F(RecdropDialogTest, QuestionAfterASeriesOfTriesInTheMiddleOfTheScreen) {
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5");
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());
  EXPECT_GE(MsSince(started), kSeriesMs);

  // Frame in entry 4, title in entry 6, lines in entry 5; the raised button
  // in entry 10 with its shadow in entry 1, the pressed one in entry 3 with
  // blinking arrows; the status line in entry 10; the clock in 0x0F. The
  // frame's grey on black is the window's own colour, not the terminal's.
  const PaneColors at = Colors();
  EXPECT_EQ(at(20, 8), kGreyOnBlack);    // frame
  EXPECT_EQ(at(35, 8), kWhiteOnBlack);   // " Informacja "
  EXPECT_EQ(at(31, 10), kGreenOnBlack);  // the question's second line
  EXPECT_EQ(at(27, 15), kGreenOnBlack);  // left of the pressed button
  EXPECT_EQ(at(28, 15), kArrow);
  EXPECT_EQ(at(31, 15), kBlackOnGrey);
  EXPECT_EQ(at(36, 15), kArrow);
  EXPECT_EQ(at(46, 15), kBlackOnGrey);   // "Nie"
  EXPECT_EQ(at(52, 15), kWhiteOnBlack);  // its shadow
  EXPECT_EQ(at(46, 16), kWhiteOnBlack);
  EXPECT_EQ(at(2, 25), kBlackOnGrey);  // "?"
  EXPECT_EQ(at(80, 25), kBlackOnGrey);
  EXPECT_EQ(at(76, 1), kWhiteOnBlack);  // the clock

  // The clock goes on while the box waits.
  const std::string first = ClockOf(tmux.Screen());
  EXPECT_TRUE(WaitFor([&] {
    const std::string now = ClockOf(tmux.Screen());
    return !now.empty() && now != first;
  }));
}

// Each way of declining: the removal gives FALSE, the file is as it was and
// the screen under the box comes back as it was.
struct Input {
  bool bytes;  // raw bytes, else a tmux key name
  std::string input;
  int focus;  // the button focused afterwards; -1: the box is gone
};
struct Decline {
  const char* name;
  std::vector<Input> inputs;
};

void PrintTo(const Decline& d, std::ostream* os) { *os << d.name; }

class DeclineTest : public RecdropDialogTest,
                    public ::testing::WithParamInterface<Decline> {};

TEST_P(DeclineTest, LeavesTheFileAndTheScreenAsTheyWere) {
  const std::string original = Records(1, 20);
  WriteData(original);
  HoldLock();
  Start(kDataName + " 5");
  ASSERT_TRUE(WaitForQuestion({kBanner, kFileLine, "Nr :5"}, 0))
      << Dump(tmux.Screen());
  for (const Input& in : GetParam().inputs) {
    if (in.bytes)
      tmux.Bytes(in.input);
    else
      tmux.Keys(in.input);
    if (in.focus >= 0) {
      ASSERT_TRUE(WaitForQuestion({kBanner, kFileLine, "Nr :5"}, in.focus))
          << in.input << "\n"
          << Dump(tmux.Screen());
    }
  }
  ASSERT_TRUE(WaitForLines(
      {kBanner, kFileLine, "Nr :5 FALSE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  // The cells under the box, the status row and the clock in the console's
  // colours again.
  const PaneColors at = Colors();
  for (int row = 8; row <= 17; ++row)
    for (int col = 20; col <= 59; ++col)
      ASSERT_EQ(at(col, row), kDefaultColours) << col << "," << row;
  EXPECT_EQ(at(2, 25), kDefaultColours);
  EXPECT_EQ(at(73, 1), kDefaultColours);
  EXPECT_EQ(ReadFile(Data()), original);
}

// Twenty-six numbers of a blocked file, each question answered "n" as it
// opens: the console lines scroll under the boxes, and once the run is over
// every line stands whole in the pane and its history, the status line and
// the clock having given back the cells they covered; the file is unchanged.
TEST_F(RecdropDialogTest, TwentySixQuestionsAnsweredNoLeaveEveryLineWhole) {
  constexpr int kCount = 26;
  const std::string original = Records(1, 30);
  WriteData(original);
  HoldLock();
  std::string args = kDataName;
  for (int n = 1; n <= kCount; ++n) args += " " + std::to_string(n);
  Start(args);

  std::vector<std::string> lines = {kBanner, kFileLine};
  for (int n = 1; n <= kCount; ++n) {
    SCOPED_TRACE("Nr :" + std::to_string(n));
    lines.push_back("Nr :" + std::to_string(n));
    // The last rows of the console; once they reach row 25, the lines move
    // up a row for the box, so that the line of the number asked about
    // stays in view above the status line.
    const std::vector<std::string> shown(
        lines.end() - std::min<size_t>(lines.size(), kRows - 1), lines.end());
    ASSERT_TRUE(WaitForScreen(
        [&](const std::string& clock) { return QuestionScreen(shown, clock, 0); },
        true))
        << Dump(tmux.Screen());
    // The number's line, beside the box where the box stands on its row.
    const std::string row = tmux.Screen()[std::min<size_t>(lines.size(), kRows - 1) - 1] + " ";
    EXPECT_EQ(row.substr(0, row.find(' ', 4)), "Nr :" + std::to_string(n)) << row;
    tmux.Keys("n");
    lines.back() += " FALSE";
  }
  lines.push_back("Koniec usuwania");
  lines.push_back("rc=0");
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=0"); }))
      << Dump(tmux.Screen());
  // The shell's line feed after "rc=0" leaves the last row blank.
  EXPECT_EQ(tmux.Screen(),
            LinesScreen(std::vector<std::string>(lines.end() - (kRows - 1),
                                                 lines.end()),
                        ""));
  std::vector<std::string> history =
      Lines(tmux.Run({"capture-pane", "-p", "-S", "-", "-t", "t"}).out, -1);
  while (!history.empty() && history.back().empty()) history.pop_back();
  EXPECT_EQ(history, lines) << Dump(history);
  EXPECT_EQ(ReadFile(Data()), original);
}

// Ctrl+C and SIGTERM while the question waits: the program ends with the
// signal, the box is gone and the console lines stand as they were under
// it, and the shell's next line follows the last of them.
struct Ending {
  const char* name;
  const char* keys;    // typed, or
  const char* signal;  // sent to the program
  const char* launcher;  // what the shell does first
  std::vector<std::string> after;  // the shell's lines after the program's
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class EndingTest : public RecdropDialogTest,
                   public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, InTheQuestionLeavesTheConsoleLinesAndNoBoxCell) {
  const Ending& c = GetParam();
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5", c.launcher);
  std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());
  if (c.keys != nullptr) {
    tmux.Keys(c.keys);
  } else {
    const std::string shell = tmux.Format("#{pane_pid}");
    const std::string child = Trimmed(
        platform::testing::RunProcess("ps", {"-o", "pid=", "--ppid", shell})
            .out);
    platform::testing::RunProcess("kill", {c.signal, child});
  }
  lines.insert(lines.end(), c.after.begin(), c.after.end());
  ASSERT_TRUE(WaitForLines(lines)) << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{mouse_any_flag}"), "0");
  // Where the box stood, the terminal's own colours (a row the capture
  // ends early holds nothing but them).
  const PaneColors at = Colors();
  for (int row = 8; row <= 17; ++row)
    for (int col = 20; col <= 59; ++col)
      if (static_cast<size_t>(col) <= at.cells.at(row - 1).size()) {
        ASSERT_EQ(at(col, row), kDefaultColours) << col << "," << row;
      }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingTest,
                         // The shell outlives a Ctrl+C (its own trap) to
                         // show the status.
                         ::testing::Values(Ending{"CtrlC", "C-c", nullptr,
                                                  "trap : INT; ", {"rc=130"}},
                                           Ending{"Sigterm", nullptr, "-TERM",
                                                  "",
                                                  {"Terminated", "rc=143"}}),
                         [](const auto& info) { return info.param.name; });

// Keys and clicks typed while the program tries the blocked file, before
// the question opens: none of them answers it; it waits for its own answer.
struct Early {
  const char* name;
  bool bytes;  // raw bytes, else a tmux key name
  std::string input;
};

void PrintTo(const Early& e, std::ostream* os) { *os << e.name; }

class EarlyInputTest : public RecdropDialogTest,
                       public ::testing::WithParamInterface<Early> {};

TEST_P(EarlyInputTest, DuringTheTriesAnswersNothing) {
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5");
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("Nr :5"); }))
      << Dump(tmux.Screen());
  const Early& e = GetParam();
  if (e.bytes)
    tmux.Bytes(e.input);
  else
    tmux.Keys(e.input);
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());
  // Still there a clock tick later, then answered by its own key.
  const std::string first = ClockOf(tmux.Screen());
  ASSERT_TRUE(WaitFor([&] {
    const auto shown = tmux.Screen();
    const std::string clock = ClockOf(shown);
    return !clock.empty() && clock != first &&
           shown == QuestionScreen(lines, clock, 0);
  })) << Dump(tmux.Screen());
  tmux.Keys("n");
  ASSERT_TRUE(WaitForLines(
      {kBanner, kFileLine, "Nr :5 FALSE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
}

// Two SGR reports of a left press and release on "Tak" (column 30, row 15).
const std::string kDoubleClickOnTak =
    "\x1b[<0;30;15M\x1b[<0;30;15m\x1b[<0;30;15M\x1b[<0;30;15m";

INSTANTIATE_TEST_SUITE_P(
    Inputs, EarlyInputTest,
    ::testing::Values(Early{"Esc", false, "Escape"}, Early{"n", false, "n"},
                      Early{"Enter", false, "Enter"},
                      Early{"CtrlQ", false, "C-q"},
                      Early{"RightClick", true, "\x1b[<2;5;5M\x1b[<2;5;5m"},
                      Early{"DoubleClick", true, kDoubleClickOnTak}),
    [](const auto& info) { return info.param.name; });

// The question on terminals of other sizes: the box in the middle of the
// screen, the clock in the last eight columns of row 1, the status line on
// the last row; and every byte of the run free of blinking.
TEST_F(RecdropDialogTest, TheQuestionOnOtherScreenSizes) {
  struct Case {
    int cols, rows;
    int box_col, box_row;  // the frame's top-left corner, 1-based
  };
  const Case cases[] = {{60, 30, 10, 10}, {120, 40, 40, 15}};
  WriteData(Records(1, 20));
  HoldLock();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    const std::string out = tmux.dir.Path("bytes" + std::to_string(c.cols));
    tmux.Run({"kill-server"});
    // The server of the last case may still be on its way out and refuse
    // the new session: start it once the socket takes one.
    ASSERT_TRUE(WaitFor([&] {
      return tmux.Run({"new-session", "-d", "-x", std::to_string(c.cols),
                       "-y", std::to_string(c.rows), "-s", "t",
                       "sh -c 'read go; cd " + tmux.dir.path() + " && " +
                           kRecdrop + " " + kDataName +
                           " 5; echo rc=$?; exec sleep 600'"})
                 .exit_code == 0;
    }));
    tmux.Run({"pipe-pane", "-o", "-t", "t", "cat >> " + out});
    tmux.Keys("Enter");
    auto screen = [&] {
      return Lines(tmux.Run({"capture-pane", "-p", "-t", "t"}).out, c.rows);
    };
    ASSERT_TRUE(WaitFor([&] {
      const auto s = screen();
      const std::string clock =
          s[0].size() >= static_cast<size_t>(c.cols)
              ? platform::Utf8ToCp852(s[0]).substr(c.cols - 8)
              : std::string();
      return CellsAt(s, c.box_row, c.box_col, 1) == "\xDA" &&
             std::regex_match(clock, std::regex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]")) &&
             CellsAt(s, c.rows, 1, 3) == " ?\xB3";
    })) << Dump(screen());
    tmux.Keys("n");
    ASSERT_TRUE(WaitFor([&] {
      const auto s = screen();
      return std::find(s.begin(), s.end(), "rc=0") != s.end();
    })) << Dump(screen());
    const auto s = screen();
    EXPECT_NE(std::find(s.begin(), s.end(), "Nr :5 FALSE"), s.end())
        << Dump(s);
    EXPECT_EQ(Trimmed(s[c.rows - 1]), "");  // the status row given back
    // No SGR of the run turns blinking on.
    const std::string bytes = ReadFile(out);
    ASSERT_FALSE(bytes.empty());
    static const std::regex kSgr("\x1b\\[([0-9;]*)m");
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), kSgr), end;
         it != end; ++it) {
      std::stringstream params((*it)[1].str());
      for (std::string p; std::getline(params, p, ';');)
        ASSERT_NE(p, "5") << (*it)[0].str();
    }
  }
}

// The screen as a terminal of cols x rows shows it: the program's screen
// from the top-left, as much as fits.
std::vector<std::string> Clipped(const std::vector<std::string>& screen,
                                 int cols, int rows) {
  std::vector<std::string> out;
  for (int row = 0; row < rows; ++row) {
    std::string cells =
        platform::Utf8ToCp852(row < static_cast<int>(screen.size()) ? screen[row] : "");
    if (static_cast<int>(cells.size()) > cols) cells.resize(cols);
    out.push_back(Trimmed(platform::Cp852ToUtf8(cells)));
  }
  return out;
}

// The terminal resized while the question waits: smaller, it shows what
// fits of the program's screen; larger, all of it at the top-left; the
// answer and the lines after it land where they belong.
TEST_F(RecdropDialogTest, AResizedTerminalShowsTheProgramsScreenFromTheTopLeft) {
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5");
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());
  struct Size {
    int cols, rows;
  };
  for (const Size size : {Size{60, 20}, Size{100, 30}, Size{80, 25}}) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    tmux.Run({"resize-window", "-t", "t", "-x", std::to_string(size.cols),
              "-y", std::to_string(size.rows)});
    ASSERT_TRUE(WaitFor([&] {
      const auto shown = Lines(
          tmux.Run({"capture-pane", "-p", "-t", "t"}).out, size.rows);
      // The clock is cut off where the terminal is narrower than 80.
      const std::string clock = ClockOf(Clipped(shown, 80, 25));
      return (!clock.empty() || size.cols < 80) &&
             shown == Clipped(QuestionScreen(lines, clock, 0), size.cols,
                              size.rows);
    })) << Dump(Lines(tmux.Run({"capture-pane", "-p", "-t", "t"}).out, -1));
  }
  tmux.Keys("n");
  ASSERT_TRUE(WaitForLines(
      {kBanner, kFileLine, "Nr :5 FALSE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
}


// The terminal made smaller while the console lines run past its last row
// and the tries of the next number go on: the program shows what fits of
// its screen from the top-left, the question over it, and after the answer
// the lines go on where the terminal kept them, the shell's next line after
// the program's last one.
TEST_F(RecdropDialogTest, ASmallerTerminalDuringTheLinesKeepsTheLastLine) {
  constexpr int kSmallCols = 60, kSmallRows = 10;
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 1 2 3 4 5 6 7 8 9");
  std::vector<std::string> lines = {kBanner, kFileLine};
  for (int n = 1; n <= 8; ++n) {
    lines.push_back("Nr :" + std::to_string(n));
    ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());
    tmux.Keys("n");
    lines.back() += " FALSE";
  }
  // The tries of 9 begin as the last box closes.
  tmux.Run({"resize-window", "-t", "t", "-x", std::to_string(kSmallCols),
            "-y", std::to_string(kSmallRows)});
  lines.push_back("Nr :9");
  const auto pane = [&] {
    return Lines(tmux.Run({"capture-pane", "-p", "-t", "t"}).out, kSmallRows);
  };
  ASSERT_TRUE(WaitFor([&] {
    return pane() ==
           Clipped(QuestionScreen(lines, "", 0), kSmallCols, kSmallRows);
  })) << Dump(pane());
  tmux.Keys("n");
  // The terminal kept its last rows as it shrank; the lines go on there and
  // the shell's line follows the last of them.
  std::vector<std::string> want;
  for (int n = 3; n <= 9; ++n)
    want.push_back("Nr :" + std::to_string(n) + " FALSE");
  want.push_back("Koniec usuwania");
  want.push_back("rc=0");
  want.push_back("");
  ASSERT_TRUE(WaitFor([&] { return pane() == want; })) << Dump(pane());
}
// A terminal that goes away while the question waits, the hang-up kept from
// the program by the shell around it: the program ends as a hang-up ends it
// instead of waiting for good.
TEST_F(RecdropDialogTest, ATerminalThatGoesAwayEndsTheQuestion) {
  WriteData(Records(1, 20));
  HoldLock();
  ASSERT_TRUE(tmux.Start("sh -c 'cd " + tmux.dir.path() +
                         " && trap \"\" HUP; " + kRecdrop + " " + kDataName +
                         " 5; echo $? > rc'"));
  ASSERT_TRUE(WaitForQuestion({kBanner, kFileLine, "Nr :5"}, 0))
      << Dump(tmux.Screen());
  tmux.Run({"kill-pane", "-t", "t"});
  ASSERT_TRUE(WaitFor([&] { return !ReadFile(tmux.dir.Path("rc")).empty(); }));
  EXPECT_EQ(Trimmed(ReadFile(tmux.dir.Path("rc"))), "129");
}

// An SGR mouse report: press and release of a button at a 1-based cell.
std::string Click(int button, int col, int row) {
  const std::string at = std::to_string(button) + ";" + std::to_string(col) +
                         ";" + std::to_string(row);
  return "\x1b[<" + at + "M\x1b[<" + at + "m";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeclineTest,
    ::testing::Values(
        Decline{"KeyN", {{false, "n", -1}}},
        Decline{"Escape", {{false, "Escape", -1}}},
        Decline{"CtrlQ", {{false, "C-q", -1}}},
        Decline{"TabThenEnter", {{false, "Tab", 1}, {false, "Enter", -1}}},
        // The first click on "Nie" focuses it, the second presses it.
        Decline{"TwoLeftClicksOnNie",
                {{true, Click(0, 47, 15), 1}, {true, Click(0, 47, 15), -1}}},
        Decline{"RightClickAnywhere", {{true, Click(2, 5, 22), -1}}},
        Decline{"LeftClickTopLeft", {{true, Click(0, 2, 1), -1}}}),
    [](const ::testing::TestParamInfo<Decline>& info) {
      return std::string(info.param.name);
    });

// Standard output is the terminal, but the program has no controlling
// terminal to read keys from (a new session): nobody could answer, so
// nothing is drawn, the lines are plain and the question counts as
// declined after one series.
TEST_F(RecdropDialogTest, WithoutAControllingTerminalTheQuestionIsDeclined) {
  const std::string original = Records(1, 20);
  WriteData(original);
  HoldLock();
  Start(kDataName + " 5", "setsid -w ");
  // The question that could not be shown is told on standard error, here
  // the same terminal: from a line of its own, after "Nr :5 ".
  std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5", "2019W417.3, nr 5"};
  for (const std::string& line : shown::QuestionLines()) lines.push_back(line);
  lines.insert(lines.end(), {std::string(words::kDeclinedNote), "FALSE", "Koniec usuwania", "rc=0"});
  ASSERT_TRUE(WaitForLines(lines))
      << Dump(tmux.Screen());
  EXPECT_GE(MsSince(started), kSeriesMs);
  EXPECT_EQ(ReadFile(Data()), original);
}

TEST_F(RecdropDialogTest, YesWaitsAnotherSeriesAndSucceedsOnceTheLockIsGone) {
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5");
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());

  // Yes: the box goes, a whole series of tries follows, and the question
  // comes again while the lock is held.
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return !tmux.ScreenHas(shown::QuestionLastLine()); }));
  const auto answered = SteadyClock::now();
  ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());
  EXPECT_GE(MsSince(answered), kSeriesMs - 100);

  // Yes again, and the lock goes during the series: the record is removed.
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return !tmux.ScreenHas(shown::QuestionLastLine()); }));
  ReleaseLock();
  ASSERT_TRUE(WaitForLines(
      {kBanner, kFileLine, "Nr :5 TRUE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  EXPECT_EQ(ReadFile(Data()), Records(1, 4) + Records(6, 20));
}

// A range from 0 is refused with one error box for the whole range; once
// it is answered, every repetition prints its FALSE.
TEST_F(RecdropDialogTest, ARefusedRangeShowsTheErrorBoxOnce) {
  const std::string original = Records(1, 10);
  WriteData(original);
  Start(kDataName + " -Z 0 1");
  std::vector<std::string> lines = {kBanner, kFileLine,
                                    "usuwanie zakresu od 0 do 1"};
  ASSERT_TRUE(WaitForScreen(
      [&](const std::string& clock) { return RefusalScreen(lines, clock); },
      true))
      << Dump(tmux.Screen());
  // Frame, title, text and the cells around the focused button white on
  // red; the button's face in its own colour.
  const PaneColors at = Colors();
  EXPECT_EQ(at(20, 8), kWhiteOnRed);   // frame
  EXPECT_EQ(at(38, 8), kWhiteOnRed);   // " Błąd "
  EXPECT_EQ(at(31, 9), kWhiteOnRed);   // the line
  EXPECT_EQ(at(41, 12), kWhiteOnRed);  // the text area
  EXPECT_EQ(at(35, 15), kWhiteOnRed);  // left of the pressed button
  EXPECT_EQ(at(39, 15), kBlackOnGrey);
  EXPECT_EQ(at(39, 16), kWhiteOnRed);
  tmux.Keys("Enter");
  for (const char* line : {"FALSE", "FALSE", "Koniec usuwania", "rc=0"})
    lines.push_back(line);
  ASSERT_TRUE(WaitForLines(lines)) << Dump(tmux.Screen());
  // The error colours were the box's only: the cells under it are back in
  // the console's.
  EXPECT_EQ(Colors()(41, 12), kDefaultColours);
  EXPECT_EQ(ReadFile(Data()), original);
}

// -Z 0 1000: one box, one key, then 1001 FALSE lines, and the pane's
// history holds them all, one after the other.
TEST_F(RecdropDialogTest, ARefusedRangeOf1001NeedsOneKey) {
  const std::string original = Records(1, 10);
  WriteData(original);
  Start(kDataName + " -Z 0 1000");
  const std::vector<std::string> lines = {kBanner, kFileLine,
                                          "usuwanie zakresu od 0 do 1000"};
  ASSERT_TRUE(WaitForScreen(
      [&](const std::string& clock) { return RefusalScreen(lines, clock); },
      true))
      << Dump(tmux.Screen());
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=0"); })) << Dump(tmux.Screen());
  const std::vector<std::string> history =
      Lines(tmux.Run({"capture-pane", "-p", "-S", "-", "-t", "t"}).out, -1);
  std::vector<std::string> want = lines;
  want.insert(want.end(), 1001, "FALSE");
  want.push_back("Koniec usuwania");
  want.push_back("rc=0");
  std::vector<std::string> got(history.begin(),
                               std::find(history.begin(), history.end(), "rc=0"));
  got.push_back("rc=0");
  EXPECT_EQ(got, want) << Dump(tmux.Screen());
  EXPECT_EQ(ReadFile(Data()), original);
}

// A data file that cannot be opened: on the terminal the usage text, and
// the reason, naming the program and the file, as the last line, where an
// 80 x 25 screen keeps it in view: no such file, a file that cannot be
// read, a directory.
struct Unopened {
  const char* name;
  std::string reason;
};

void PrintTo(const Unopened& u, std::ostream* os) { *os << u.name; }

class UnopenedTest : public RecdropDialogTest,
                     public ::testing::WithParamInterface<Unopened> {};

TEST_P(UnopenedTest, TheReasonIsTheLastLine) {
  const std::string name = "2019W417.4";
  std::string program = kRecdrop;
  std::string launcher;
  const std::string kind = GetParam().name;
  if (kind == "Directory") std::filesystem::create_directory(tmux.dir.Path(name));
  if (kind == "Unreadable") {
    std::ofstream(tmux.dir.Path(name), std::ios::binary) << Records(1, 3);
    std::filesystem::permissions(tmux.dir.Path(name), std::filesystem::perms::none);
    if (platform::testing::IsRoot()) {
      // Root reads any file: the run is another user's, the program a
      // copy that user may run.
      program = tmux.dir.Path("recdrop");
      std::filesystem::copy_file(kRecdrop, program);
      std::filesystem::permissions(tmux.dir.path(), std::filesystem::perms::owner_all |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_read |
                                                        std::filesystem::perms::others_exec);
      launcher = "setpriv --reuid=" + std::to_string(platform::testing::kNobodyUid) +
                 " --regid=" + std::to_string(platform::testing::kNobodyGid) +
                 " --clear-groups ";
    }
  }
  started = SteadyClock::now();
  ASSERT_TRUE(tmux.Start("sh -c 'cd " + tmux.dir.path() + " && " + launcher + program + " " +
                         name + " 1; echo rc=$?; exec sleep 600'"));
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=1"); })) << Dump(tmux.Screen());
  const std::string reason = "recdrop: " + name + ": " + GetParam().reason;
  std::vector<std::string> history =
      Lines(tmux.Run({"capture-pane", "-p", "-S", "-", "-t", "t"}).out, -1);
  while (!history.empty() && history.back().empty()) history.pop_back();
  ASSERT_EQ(history.size(), 26u) << Dump(history);
  EXPECT_EQ(history[0], kBanner);
  EXPECT_EQ(history[1], "kt\xC3\xB3rych nie mozna skreslic z poziomu programu tj.program przy "
                        "pr\xC3\xB3" "bie");
  EXPECT_EQ(history[23], "copy InnaNazwa rrrrW417.mm dla naszego przykladu copy 2019W417.X3 2019W417.3");
  EXPECT_EQ(history[24], reason);
  EXPECT_EQ(history[25], "rc=1");
  // In view: the reason on the last line before the shell's.
  const auto screen = tmux.Screen();
  EXPECT_EQ(screen[kRows - 3], reason) << Dump(screen);
  EXPECT_EQ(screen[kRows - 2], "rc=1") << Dump(screen);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnopenedTest,
    ::testing::Values(Unopened{"Missing", "nie ma takiego pliku"},
                      Unopened{"Unreadable", "brak dostepu do pliku"},
                      Unopened{"Directory", "to jest katalog, nie plik"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecdropDialogTest, WaitWindowWhileTheRecordsOfALargeFileMove) {
  // Removing the first of 20 000 records moves 19 999 of them in 20 block
  // writes. Records move at disk speed, too fast for a capture to catch the
  // window, so each write is held back 25 ms under strace: the window
  // stays up, its bar moving, for half a second whatever the machine's
  // load.
  if (platform::testing::RunProcess("strace", {"-V"}).exit_code != 0)
    GTEST_SKIP() << "strace is not installed";
  constexpr int kCount = 20000;
  WriteData(Records(1, kCount));
  Start(kDataName + " 1",
        "strace -f -o /dev/null -e trace=pwrite64 "
        "-e inject=pwrite64:delay_enter=25000 ");
  ExpectWaitWindowThenTheEnd(tmux, Data(), kCount);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Keypad Enter as tmux sends it presses the focused button: "Tak", and the
// record goes once the holder has let go.
TEST_F(RecdropDialogTest, KeypadEnterPressesTheFocusedButton) {
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5");
  ASSERT_TRUE(WaitForQuestion({kBanner, kFileLine, "Nr :5"}, 0))
      << Dump(tmux.Screen());
  ReleaseLock();
  tmux.Keys("KPEnter");
  ASSERT_TRUE(WaitForLines(
      {kBanner, kFileLine, "Nr :5 TRUE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  EXPECT_EQ(ReadFile(Data()), Records(1, 4) + Records(6, 20));
}

// A dialog is one panel on any background: on a light terminal every cell
// of the box, of its status line and of the clock has a background of its
// own, none the terminal's.
TEST_F(RecdropDialogTest, EveryCellOfTheBoxHasABackgroundOfItsOwn) {
  WriteData(Records(1, 20));
  HoldLock();
  tmux.Run({"set-option", "-g", "window-style", "fg=black,bg=white"});
  Start(kDataName + " 5");
  ASSERT_TRUE(WaitForQuestion({kBanner, kFileLine, "Nr :5"}, 0))
      << Dump(tmux.Screen());
  const PaneColors at = Colors();
  for (int row = 8; row <= 17; ++row)
    for (int col = 20; col <= 59; ++col)
      ASSERT_NE(at(col, row).bg, 49) << col << "," << row;
  for (int col = 1; col <= 80; ++col) ASSERT_NE(at(col, 25).bg, 49) << col;
  for (int col = 73; col <= 80; ++col) ASSERT_NE(at(col, 1).bg, 49) << col;
  // The console's own lines keep the terminal's colours.
  EXPECT_EQ(at(1, 1), kDefaultColours);
}

// From a shell with lines of its own: the box of a locked file is answered
// "Tak" once the holder lets go, also after the terminal was resized under
// it; afterwards the screen shows the shell's lines, the command and the
// run's lines, and nothing of the box ever reached the scroll-back.
TEST_F(RecdropDialogTest, TheBoxLeavesTheScreenAndTheHistoryAsTheyWere) {
  WriteData(Records(1, 20));
  HoldLock();
  ASSERT_TRUE(tmux.Start("cd " + tmux.dir.path() +
                         " && exec env PS1='$ ' sh -i"));
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("$"); }));
  auto type = [&](const std::string& line) {
    tmux.Run({"send-keys", "-t", "t", "-l", line});
    tmux.Keys("Enter");
  };
  type("echo before the run");
  type(kRecdrop + " " + kDataName + " 5; echo rc=$?");
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas(shown::QuestionLastLine()); }))
      << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{alternate_on},#{mouse_any_flag}"), "1,1");
  for (const auto& size : {std::pair{60, 20}, std::pair{80, 25}}) {
    tmux.Run({"resize-window", "-t", "t", "-x", std::to_string(size.first),
              "-y", std::to_string(size.second)});
    ASSERT_TRUE(WaitFor([&] {
      return tmux.Format("#{pane_width}") == std::to_string(size.first) &&
             tmux.ScreenHas(shown::QuestionLastLine());
    })) << Dump(tmux.Screen());
  }
  ReleaseLock();
  tmux.Keys("Enter");
  std::vector<std::string> want(kRows);
  want[0] = "$ echo before the run";
  want[1] = "before the run";
  want[2] = "$ " + kRecdrop + " " + kDataName + " 5; echo rc=$?";
  want[3] = kBanner;
  want[4] = kFileLine;
  want[5] = "Nr :5 TRUE";
  want[6] = "Koniec usuwania";
  want[7] = "rc=0";
  want[8] = "$";
  ASSERT_TRUE(tmux.WaitForScreen(want)) << Dump(tmux.Screen());
  EXPECT_EQ(tmux.Format("#{alternate_on},#{mouse_any_flag}"), "0,0");
  EXPECT_EQ(tmux.Format("#{history_size}"), "0");
  EXPECT_EQ(ReadFile(Data()), Records(1, 4) + Records(6, 20));
}

// Standard output into a pipe: the box is shown on the terminal all the
// same and its answer counts; the lines reach the pipe as plain lines.
TEST_F(RecdropDialogTest, WithTheLinesPipedTheBoxIsOnTheTerminal) {
  WriteData(Records(1, 20));
  HoldLock();
  ASSERT_TRUE(tmux.Start("sh -c 'cd " + tmux.dir.path() + " && " + kRecdrop +
                         " " + kDataName +
                         " 5 | tee log.txt; echo rc=$?; exec sleep 600'"));
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas(shown::QuestionLastLine()); }))
      << Dump(tmux.Screen());
  ReleaseLock();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=0"); }))
      << Dump(tmux.Screen());
  EXPECT_TRUE(tmux.ScreenHas("Nr :5 TRUE")) << Dump(tmux.Screen());
  EXPECT_EQ(ReadFile(tmux.dir.Path("log.txt")),
            kBanner + "\n" + kFileLine + "\nNr :5 TRUE\nKoniec usuwania\n");
  EXPECT_EQ(ReadFile(Data()), Records(1, 4) + Records(6, 20));
}

// In the C locale the bar still moves: its empty and its full cells are two
// different characters.
TEST_F(RecdropDialogTest, InTheCLocaleTheBarShowsBothOfItsCells) {
  if (platform::testing::RunProcess("strace", {"-V"}).exit_code != 0)
    GTEST_SKIP() << "strace is not installed";
  constexpr int kCount = 20000;
  WriteData(Records(1, kCount));
  Start(kDataName + " 1",
        "env LC_ALL=C LANG=C strace -f -o /dev/null -e trace=pwrite64 "
        "-e inject=pwrite64:delay_enter=25000 ");
  ASSERT_TRUE(WaitFor([&] {
    const auto screen = tmux.Screen();
    const std::string bar = CellsAt(screen, 12, 21, 35);
    const size_t full = bar.find_first_not_of('#');
    return full != std::string::npos && full > 0 &&
           bar.find_first_not_of('.', full) == std::string::npos;
  })) << Dump(tmux.Screen());
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=0"); }))
      << Dump(tmux.Screen());
}

// The bar's filled cells stand out of its empty ones and of the window in
// the built-in colours and in those of colours files (every entry white on
// blue; a light window whose bar is yellow already): their colour differs
// from the empty cells' and from the window's background.
struct Scheme {
  const char* name;
  std::string colours;  // the 11 bytes of kolory.qz; empty: built-in
};

void PrintTo(const Scheme& s, std::ostream* os) { *os << s.name; }

class BarColoursTest : public RecdropDialogTest,
                       public ::testing::WithParamInterface<Scheme> {};

TEST_P(BarColoursTest, TheFilledCellsDifferFromTheEmptyOnes) {
  if (platform::testing::RunProcess("strace", {"-V"}).exit_code != 0)
    GTEST_SKIP() << "strace is not installed";
  constexpr int kCount = 20000;
  WriteData(Records(1, kCount));
  std::string program = kRecdrop;
  if (!GetParam().colours.empty()) {
    // The colours file is read beside the program: a copy of it here.
    program = tmux.dir.Path("recdrop");
    std::filesystem::copy_file(kRecdrop, program);
    std::ofstream(tmux.dir.Path("kolory.qz"), std::ios::binary) << GetParam().colours;
  }
  started = SteadyClock::now();
  ASSERT_TRUE(tmux.Start("sh -c 'cd " + tmux.dir.path() +
                         " && strace -f -o /dev/null -e trace=pwrite64 "
                         "-e inject=pwrite64:delay_enter=25000 " +
                         program + " " + kDataName + " 1; echo rc=$?; exec sleep 600'"));
  PaneColors at;
  ASSERT_TRUE(WaitFor([&] {
    const auto screen = tmux.Screen();
    const std::string bar = CellsAt(screen, 12, 21, 35);
    if (bar.front() != '\xDB' || bar.back() != '\xB0') return false;
    at = Colors();
    return true;
  })) << Dump(tmux.Screen());
  const CellColors filled = at(21, 12), empty = at(55, 12), window = at(20, 11);
  EXPECT_NE(filled, empty);
  // A full block shows its foreground: not the window's background.
  EXPECT_NE(filled.fg - 30 - (filled.fg >= 90 ? 60 : 0), window.bg - 40 - (window.bg >= 100 ? 60 : 0))
      << "filled " << filled.fg << ", window " << window.bg;
  EXPECT_NE(filled.fg - (filled.fg >= 90 ? 60 : 0), empty.fg - (empty.fg >= 90 ? 60 : 0));
  ASSERT_TRUE(WaitFor([&] { return tmux.ScreenHas("rc=0"); })) << Dump(tmux.Screen());
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, BarColoursTest,
    ::testing::Values(
        Scheme{"BuiltIn", ""},
        Scheme{"AllWhiteOnBlue", std::string(11, '\x1F')},
        Scheme{"LightWithAYellowBar",
               std::string("\x70\x0F\x1F\x70\x70\x70\x70\x0F\x4F\x0F\x6E", 11)}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal without colours (TERM=xterm-mono): not one colour sequence
// reaches it; the box is drawn with attributes, and the focused button and
// the status line in reverse video stand out of the box's text.
TEST_F(RecdropDialogTest, AMonochromeTerminalGetsNoColourSequences) {
  WriteData(Records(1, 20));
  HoldLock();
  const std::string bytes = tmux.dir.Path("bytes");
  ASSERT_TRUE(tmux.Start("sh -c 'read go; cd " + tmux.dir.path() + " && TERM=xterm-mono " +
                         kRecdrop + " " + kDataName + " 5; echo rc=$?; exec sleep 600'"));
  tmux.Run({"pipe-pane", "-o", "-t", "t", "cat >> " + bytes});
  // The line the Enter that starts the run leaves on the pane.
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitForQuestion({"", kBanner, kFileLine, "Nr :5"}, 0)) << Dump(tmux.Screen());
  tmux.Keys("n");
  ASSERT_TRUE(WaitForLines({"", kBanner, kFileLine, "Nr :5 FALSE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  const std::string sent = ReadFile(bytes);
  static const std::regex kSgr("\x1b\\[([0-9;]*)m");
  int renditions = 0;
  for (std::sregex_iterator it(sent.begin(), sent.end(), kSgr), end; it != end; ++it) {
    std::stringstream params((*it)[1].str());
    for (std::string p; std::getline(params, p, ';');)
      ASSERT_TRUE(p.empty() || p == "0" || p == "1" || p == "7") << (*it)[0].str();
    ++renditions;
  }
  EXPECT_GT(renditions, 0);
  EXPECT_NE(sent.find("\x1b[0;7m"), std::string::npos) << "reverse video";
  EXPECT_NE(sent.find("\x1b[0;1m"), std::string::npos) << "bold";
}

// --czekaj 1: the lock that another station lets go after 10 s is taken
// without a key; meanwhile the wait window names the file and the record
// and counts down the minute.
TEST_F(RecdropDialogTest, WaitingAMinuteTakesALockLetGoAfterTenSeconds) {
  WriteData(Records(1, 20));
  platform::testing::ProcessOptions options;
  options.input_pipe = true;
  std::string line;
  ASSERT_TRUE(holder.Start(RD_BUILD_DIR "/support/lock_holder",
                           {Data(), "0", "0", "ofd", "10000"}, options));
  ASSERT_TRUE(holder.ReadLine(&line, 10000) && line == "locked");
  Start("--czekaj 1 " + kDataName + " 5");
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitFor([&] { return LockWaitShown(tmux.Screen(), lines); })) << Dump(tmux.Screen());
  int first = -1, last = -1;
  ASSERT_TRUE(WaitFor([&] {
    const auto screen = tmux.Screen();
    const int left = LockWaitSecondsLeft(screen);
    if (left >= 0) {
      if (first < 0) first = left;
      last = left;
    }
    EXPECT_FALSE(tmux.ScreenHas(shown::QuestionLastLine())) << Dump(screen);
    return tmux.ScreenHas("rc=0");
  }, 60000)) << Dump(tmux.Screen());
  EXPECT_LE(first, 60);
  EXPECT_LT(last, first) << "the time left counts down";
  EXPECT_GE(MsSince(started), 10000);
  ASSERT_TRUE(WaitForLines({kBanner, kFileLine, "Nr :5 TRUE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  EXPECT_EQ(ReadFile(Data()), Records(1, 4) + Records(6, 20));
}

// --czekaj 1 on a lock held for good: after the minute, the question as
// without the option; "n" declines.
TEST_F(RecdropDialogTest, WaitingAMinuteGivesUpWithTheQuestion) {
  const std::string original = Records(1, 20);
  WriteData(original);
  HoldLock();
  Start("--czekaj 1 " + kDataName + " 5");
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitFor([&] { return LockWaitShown(tmux.Screen(), lines); })) << Dump(tmux.Screen());
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto shown = tmux.Screen();
        const std::string clock = ClockOf(shown);
        return !clock.empty() && shown == QuestionScreen(lines, clock, 0);
      },
      120000))
      << Dump(tmux.Screen());
  EXPECT_GE(MsSince(started), 60000);
  tmux.Keys("n");
  ASSERT_TRUE(WaitForLines({kBanner, kFileLine, "Nr :5 FALSE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  EXPECT_EQ(ReadFile(Data()), original);
}

// Esc gives the waiting up: the question comes at the end of the series
// under way.
TEST_F(RecdropDialogTest, EscGivesUpTheWaitingForTheQuestion) {
  WriteData(Records(1, 20));
  HoldLock();
  Start("--wait 5 " + kDataName + " 5");
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :5"};
  ASSERT_TRUE(WaitFor([&] { return LockWaitShown(tmux.Screen(), lines); })) << Dump(tmux.Screen());
  tmux.Keys("Escape");
  const auto pressed = SteadyClock::now();
  ASSERT_TRUE(WaitForQuestion(lines, 0)) << Dump(tmux.Screen());
  EXPECT_LT(MsSince(pressed), 5000);
  ReleaseLock();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitForLines({kBanner, kFileLine, "Nr :5 TRUE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
}

// While the question waits, another process renames a new file over the
// data file's name, or deletes the file, and then lets go of its lock;
// "Tak" is answered. The removal is made in the file now at the name; with
// none there, it is FALSE with the line that says why.
struct NameChange {
  const char* name;
  bool replace;
  std::vector<std::string> lines;
};

void PrintTo(const NameChange& c, std::ostream* os) { *os << c.name; }

class NameChangeTest : public RecdropDialogTest,
                       public ::testing::WithParamInterface<NameChange> {};

TEST_P(NameChangeTest, InTheQuestionTheFileAtTheNameIsTheOneChanged) {
  WriteData(Records(1, 20));
  HoldLock();
  Start(kDataName + " 5");
  ASSERT_TRUE(WaitForQuestion({kBanner, kFileLine, "Nr :5"}, 0))
      << Dump(tmux.Screen());
  if (GetParam().replace) {
    std::ofstream(tmux.dir.Path("fresh"), std::ios::binary) << Records(101, 110);
    std::filesystem::rename(tmux.dir.Path("fresh"), Data());
  } else {
    std::filesystem::remove(Data());
  }
  ReleaseLock();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitForLines(GetParam().lines)) << Dump(tmux.Screen());
  if (GetParam().replace) {
    EXPECT_EQ(ReadFile(Data()), Records(101, 104) + Records(106, 110));
  } else {
    EXPECT_FALSE(std::filesystem::exists(Data()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NameChangeTest,
    ::testing::Values(
        NameChange{"Replaced", true,
                   {kBanner, kFileLine, "Nr :5 TRUE", "Koniec usuwania", "rc=0"}},
        NameChange{"Deleted", false,
                   {kBanner, kFileLine, "Nr :5 FALSE",
                    "BLAD : plik usunieto lub przeniesiono w czasie oczekiwania, nic nie "
                    "zmieniono",
                    "Koniec usuwania", "rc=0"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
