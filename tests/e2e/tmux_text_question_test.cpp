// The question where a person can type but no box can be drawn: recdrop in
// a tmux pane too small for the box, or with a TERM that cannot put the
// cursor at a cell, while a second process (lock_holder) holds the data
// file. The question is text on the terminal and one key answers it; the
// error reports are text and the run goes on; a run with no terminal at
// all declines; a report never lands on an open console line.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/dialog_screens.h"
#include "tests/e2e/tmux_session.h"
#include "tests/app/whole_file_holder.h"
#include "tests/support/linux/process.h"

namespace e2e {
namespace {

using platform::testing::Process;

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";

// The lines of the question as text, the last one waiting for its key:
// the file and the number it asks about, the question's lines, the keys
// with the default answer (Enter's) in capitals.
std::vector<std::string> QuestionAbout(const std::vector<std::string>& lines_after) {
  std::vector<std::string> lines = {"2019W417.3, nr 5"};
  for (const std::string& line : shown::QuestionLines())
    lines.push_back(platform::Cp852ToUtf8(line));
  lines.pop_back();
  lines.insert(lines.end(), lines_after.begin(), lines_after.end());
  return lines;
}
const std::vector<std::string> kQuestion =
    QuestionAbout({platform::Cp852ToUtf8(shown::QuestionLastLine()) + " [T/n]"});
// The same question told on standard error where nobody can answer it.
const std::vector<std::string> kDeclined =
    QuestionAbout({platform::Cp852ToUtf8(shown::QuestionLastLine()), shown::DeclinedNote()});

// The terminals a person types on without a box: too narrow, too low,
// and two that cannot put the cursor at a cell.
struct Terminal {
  const char* name;
  int cols, rows;
  const char* env;  // put before the program
  // The program can put the cursor at a cell: it writes its lines wrapped
  // where its cells wrap, and keys typed during the run are not echoed.
  bool addressed;
};

void PrintTo(const Terminal& t, std::ostream* os) { *os << t.name; }

const Terminal kNarrow{"Narrow", 39, 12, "", true};
const Terminal kLow{"Low", 80, 9, "", true};
const Terminal kDumb{"Dumb", 80, 25, "env TERM=dumb ", false};
const Terminal kNoTerm{"NoTerm", 80, 25, "env -u TERM ", false};

std::vector<std::string> operator+(std::vector<std::string> a,
                                   const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Lines as a terminal of cols columns shows them where the program puts
// the cursor at cells: it ends its line at once after a character in the
// last column (where it cannot, the terminal wraps by itself, and a
// capture joins what it wrapped).
std::vector<std::string> Wrapped(const std::vector<std::string>& lines,
                                 int cols) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    size_t at = 0;
    while (line.size() - at >= static_cast<size_t>(cols)) {
      out.push_back(line.substr(at, cols));
      at += cols;
    }
    out.push_back(line.substr(at));
  }
  return out;
}

class TextQuestionTest : public TmuxTest {
 protected:
  std::string Data() const { return tmux.dir.Path(kDataName); }
  void HoldLock() { ASSERT_TRUE(front_end_test::HoldWholeFile(holder, Data())); }
  void ReleaseLock() { ASSERT_TRUE(front_end_test::LetGo(holder)); }
  // The shell command in a pane of the terminal's size, in the test's
  // directory; the program's exit code after its lines, then whether the
  // terminal's modes are what they were before it.
  bool Start(const Terminal& t, const std::string& command) {
    terminal = t;
    return tmux.Run({"new-session", "-d", "-x", std::to_string(t.cols), "-y",
                     std::to_string(t.rows), "-s", "t",
                     "sh -c 'cd " + tmux.dir.path() + " && s=$(stty -g); " +
                         command +
                         "; echo rc=$?; [ \"$(stty -g)\" = \"$s\" ] && "
                         "echo modes kept; exec sleep 600'"})
               .exit_code == 0;
  }
  bool Run(const Terminal& t, const std::string& args) {
    return Start(t, t.env + kRecdrop + " " + args);
  }
  // Everything the pane has shown, the scroll-back too, as lines without
  // their trailing blanks, the last blank lines left out.
  std::vector<std::string> Transcript() {
    std::vector<std::string> lines = Lines(
        tmux.Run({"capture-pane", "-p", "-J", "-S", "-", "-t", "t"}).out, -1);
    for (std::string& line : lines) line = Trimmed(line);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  // Waits until the pane has shown exactly these lines of the program.
  bool WaitForTranscript(const std::vector<std::string>& lines) {
    const std::vector<std::string> want =
        terminal.addressed ? Wrapped(lines, terminal.cols) : lines;
    return WaitFor([&] { return Transcript() == want; });
  }

  Tmux tmux;
  Process holder;
  Terminal terminal{};
};

class EachTerminalTest : public TextQuestionTest,
                         public ::testing::WithParamInterface<Terminal> {};

// "t" answers the question: the tries go on, and once the holder has let
// go the record is removed. The terminal's modes are as they were.
TEST_P(EachTerminalTest, TAnswersTheQuestionAskedAsText) {
  std::ofstream(Data(), std::ios::binary) << Records(1, 20);
  HoldLock();
  ASSERT_TRUE(Run(GetParam(), kDataName + " 5"));
  const std::vector<std::string> asked =
      std::vector<std::string>{kBanner, kFileLine, "Nr :5"} + kQuestion;
  ASSERT_TRUE(WaitForTranscript(asked)) << Dump(Transcript());
  ReleaseLock();
  tmux.Keys("t");
  std::vector<std::string> answered = asked;
  answered.back() += " Tak";
  ASSERT_TRUE(WaitForTranscript(answered + std::vector<std::string>{
                                               "Nr :5 TRUE", "Koniec usuwania",
                                               "rc=0", "modes kept"}))
      << Dump(Transcript());
  EXPECT_EQ(ReadFile(Data()), Records(1, 4) + Records(6, 20));
}

// What is typed during the tries answers nothing (a terminal used as a
// line tool echoes it as the shell would); "n" then declines: FALSE, the
// file as it was.
TEST_P(EachTerminalTest, NDeclinesAndKeysTypedDuringTheTriesAnswerNothing) {
  const std::string original = Records(1, 20);
  std::ofstream(Data(), std::ios::binary) << original;
  HoldLock();
  ASSERT_TRUE(Run(GetParam(), kDataName + " 5"));
  ASSERT_TRUE(WaitForTranscript({kBanner, kFileLine, "Nr :5"}))
      << Dump(Transcript());
  tmux.Keys("t");
  const std::vector<std::string> asked =
      std::vector<std::string>{kBanner, kFileLine,
                               GetParam().addressed ? "Nr :5" : "Nr :5 t"} +
      kQuestion;
  ASSERT_TRUE(WaitForTranscript(asked)) << Dump(Transcript());
  tmux.Keys("n");
  std::vector<std::string> answered = asked;
  answered.back() += " Nie";
  ASSERT_TRUE(WaitForTranscript(answered + std::vector<std::string>{
                                               "Nr :5 FALSE", "Koniec usuwania",
                                               "rc=0", "modes kept"}))
      << Dump(Transcript());
  EXPECT_EQ(ReadFile(Data()), original);
}

// Enter gives the answer it gives in the box, where it presses the focused
// "Tak": the tries go on and the record is removed once the holder has let
// go; a key that answers nothing before it is passed over.
TEST_P(EachTerminalTest, EnterAnswersAsInTheBox) {
  std::ofstream(Data(), std::ios::binary) << Records(1, 20);
  HoldLock();
  ASSERT_TRUE(Run(GetParam(), kDataName + " 5"));
  const std::vector<std::string> asked =
      std::vector<std::string>{kBanner, kFileLine, "Nr :5"} + kQuestion;
  ASSERT_TRUE(WaitForTranscript(asked)) << Dump(Transcript());
  ReleaseLock();
  tmux.Keys("x");
  tmux.Keys("Enter");
  std::vector<std::string> answered = asked;
  answered.back() += " Tak";
  ASSERT_TRUE(WaitForTranscript(answered + std::vector<std::string>{
                                               "Nr :5 TRUE", "Koniec usuwania",
                                               "rc=0", "modes kept"}))
      << Dump(Transcript());
  EXPECT_EQ(ReadFile(Data()), Records(1, 4) + Records(6, 20));
}

INSTANTIATE_TEST_SUITE_P(Terminals, EachTerminalTest,
                         ::testing::Values(kNarrow, kLow, kDumb, kNoTerm),
                         [](const auto& info) { return info.param.name; });

class TwoTerminalsTest : public TextQuestionTest,
                         public ::testing::WithParamInterface<Terminal> {};

// The error reports are text too, and the run goes on without a key: the
// range's refusal, then each repetition's FALSE.
TEST_P(TwoTerminalsTest, TheRefusalIsTextAndTheRunGoesOn) {
  const std::string original = Records(1, 10);
  std::ofstream(Data(), std::ios::binary) << original;
  ASSERT_TRUE(Run(GetParam(), kDataName + " -Z 0 1"));
  ASSERT_TRUE(WaitForTranscript(
      {kBanner, kFileLine, "usuwanie zakresu od 0 do 1", "B\xC5\x82\xC4\x85" "d",
       "Pr\xC3\xB3" "ba usuni\xC4\x99" "cia rekordu #-1", "FALSE", "FALSE",
       "Koniec usuwania", "rc=0", "modes kept"}))
      << Dump(Transcript());
  EXPECT_EQ(ReadFile(Data()), original);
}

// Ctrl+C while the question waits ends the run; the terminal's modes are
// put back and the shell goes on on a line of its own.
TEST_P(TwoTerminalsTest, CtrlCInTheQuestionGivesTheTerminalBack) {
  std::ofstream(Data(), std::ios::binary) << Records(1, 20);
  HoldLock();
  const Terminal& t = GetParam();
  ASSERT_TRUE(Start(t, "trap : INT; " + std::string(t.env) + kRecdrop + " " +
                          kDataName + " 5"));
  const std::vector<std::string> asked =
      std::vector<std::string>{kBanner, kFileLine, "Nr :5"} + kQuestion;
  ASSERT_TRUE(WaitForTranscript(asked)) << Dump(Transcript());
  tmux.Keys("C-c");
  ASSERT_TRUE(WaitForTranscript(
      asked + std::vector<std::string>{"rc=130", "modes kept"}))
      << Dump(Transcript());
}

INSTANTIATE_TEST_SUITE_P(Terminals, TwoTerminalsTest,
                         ::testing::Values(kNarrow, kDumb),
                         [](const auto& info) { return info.param.name; });

// No controlling terminal (a new session): nobody could answer, so the
// question is declined after one series and told on standard error, here
// the pane, from a line of its own after "Nr :5 ", also when the lines
// reach the pane through a pipe.
TEST_F(TextQuestionTest, WithNoTerminalAtAllTheQuestionIsDeclined) {
  struct Case {
    const char* name;
    std::string command;
  };
  const Case cases[] = {
      {"dumb", "TERM=dumb setsid -w " + kRecdrop + " " + kDataName + " 5"},
      {"lines through a pipe",
       "setsid -w sh -c \"" + kRecdrop + " " + kDataName + " 5 | cat\""},
  };
  const std::string original = Records(1, 20);
  std::ofstream(Data(), std::ios::binary) << original;
  HoldLock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tmux.Run({"kill-server"});
    const auto started = SteadyClock::now();
    // The server of the last case may still be on its way out and refuse
    // the new session: it starts once the socket takes one.
    ASSERT_TRUE(WaitFor([&] { return Start(kDumb, c.command); }));
    ASSERT_TRUE(WaitForTranscript(
        std::vector<std::string>{kBanner, kFileLine, "Nr :5"} + kDeclined +
        std::vector<std::string>{"FALSE", "Koniec usuwania", "rc=0",
                                 "modes kept"}))
        << Dump(Transcript());
    EXPECT_GE(MsSince(started), kSeriesMs);
    EXPECT_EQ(ReadFile(Data()), original);
  }
}

// Both streams into one file, with no terminal: the report of the question
// starts on a line of its own after the open "Nr :5 " line.
TEST_F(TextQuestionTest, AReportInTheSameFileStartsOnALineOfItsOwn) {
  const std::string original = Records(1, 20);
  std::ofstream(Data(), std::ios::binary) << original;
  HoldLock();
  std::string want = kBanner + "\n" + kFileLine + "\nNr :5 \n";
  for (const std::string& line : kDeclined) want += line + "\n";
  want += "FALSE\nKoniec usuwania\n";
  for (const std::string how : {"%s > log 2>&1", "%s 2>&1 | cat > log"}) {
    SCOPED_TRACE(how);
    std::string command = how;
    command.replace(command.find("%s"), 2, kRecdrop + " " + kDataName + " 5");
    const auto r = platform::testing::RunProcess(
        "sh", {"-c", "cd " + tmux.dir.path() + " && " + command});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(ReadFile(tmux.dir.Path("log")), want);
  }
  EXPECT_EQ(ReadFile(Data()), original);
}

// The same Enter in the box on a terminal that shows it: "Tak" too.
TEST_F(TextQuestionTest, EnterInTheBoxGivesTheSameAnswer) {
  std::ofstream(Data(), std::ios::binary) << Records(1, 20);
  HoldLock();
  ASSERT_TRUE(Start(Terminal{"Box", 80, 25, "", true}, kRecdrop + " " + kDataName + " 5"));
  ASSERT_TRUE(WaitForQuestion(tmux, {kBanner, kFileLine, "Nr :5"}, 0)) << Dump(tmux.Screen());
  ReleaseLock();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitForTranscript({kBanner, kFileLine, "Nr :5 TRUE", "Koniec usuwania", "rc=0",
                                 "modes kept"}))
      << Dump(Transcript());
  EXPECT_EQ(ReadFile(Data()), Records(1, 4) + Records(6, 20));
}

}  // namespace
}  // namespace e2e
