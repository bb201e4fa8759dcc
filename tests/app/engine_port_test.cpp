// The engine's port as the program gives it. On a console a person sees:
// the real message box and wait window on the in-memory console, driven by
// the engine as a removal or a lock wait drives them. Where a person types
// but no box can be drawn: the question and the reports as text. On one
// nobody can answer: each box said on the report stream and the question
// declined.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ports.h"
#include "app/startup.h"
#include "app/words.h"
#include "dialogs/msgbox.h"
#include "platform/pc_keys.h"
#include "recfile/words.h"
#include "screen/console_text.h"
#include "screen/screen.h"
#include "settings/colors.h"
#include "tests/recfile/engine_fixture.h"
#include "tests/shown_words.h"

namespace front_end_test {
namespace {

using platform::Cell;
using recfile_test::Competitor;
using recfile_test::IdsWithout;
using recfile_test::kSize;
using recfile_test::RecordIds;

const ShortStr kQuestion(words::kBlockedQuestion);
const ShortStr kRefusal = ShortStr(words::kNegativeRefusal) + "-1";
constexpr uint16_t kKeyN = 0x316E;
constexpr uint16_t kKeyT = 0x1474;

class DialogPortTest : public recfile_test::EngineTest {
 protected:
  void SetUp() override {
    ResetPorts();
    StartUp("recdrop");
    SetPort(&ConsolePort());
    ASSERT_TRUE(CurrentPort().Watched());
  }
  void TearDown() override { ResetPorts(); }

  std::vector<Cell> Screen() const {
    std::vector<Cell> cells;
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) cells.push_back(host.console.At(col, row));
    return cells;
  }
  // The cells of the standard message box: columns 20 to 59, rows 8 to 17.
  std::vector<Cell> BoxCells() const {
    std::vector<Cell> cells;
    for (int row = 7; row < 17; ++row)
      for (int col = 19; col < 59; ++col) cells.push_back(host.console.At(col, row));
    return cells;
  }

  // Runs a box that `key` answers a moment after it is shown; the box as
  // it stood while it waited comes back in *shown.
  template <typename F>
  auto Answered(uint16_t key, std::vector<Cell>* shown, F box) {
    shown->clear();
    host.console.QueueKey(key, 0x20, host.clock.NowMs() + 100);
    host.clock.on_sleep = [&](int64_t) {
      if (shown->empty()) *shown = BoxCells();
    };
    auto result = box();
    host.clock.on_sleep = nullptr;
    return result;
  }
};

// The question is the information box with "Tak" and "Nie" (the box of
// flags 0x0302, cell for cell); only "Tak" waits on.
TEST_F(DialogPortTest, TheQuestionIsTheInformationBoxWithTakAndNie) {
  std::vector<Cell> expected;
  ASSERT_EQ(Answered(platform::kKeyEnter, &expected,
                     [] { return MessageBox(kQuestion, 0x0302); }),
            CmdYes);
  ASSERT_FALSE(expected.empty());
  const struct {
    const char* what;
    uint16_t key;
    bool waits;
  } cases[] = {{"Enter on Tak", platform::kKeyEnter, true},
               {"t", kKeyT, true},
               {"n", kKeyN, false},
               {"Esc", platform::kKeyEsc, false}};
  const std::vector<Cell> before = Screen();
  for (const auto& c : cases) {
    std::vector<Cell> shown;
    EXPECT_EQ(Answered(c.key, &shown, [] { return CurrentPort().AskToWait(kQuestion); }),
              c.waits)
        << c.what;
    EXPECT_EQ(shown, expected) << c.what;
    EXPECT_EQ(Screen(), before) << c.what;
  }
}

// A report is the error box with the single button "OK" (ErrorBox, flags
// 0x0401), in the error colours while it is shown.
TEST_F(DialogPortTest, AReportIsTheErrorBoxWithOK) {
  std::vector<Cell> expected;
  ASSERT_EQ(Answered(platform::kKeyEnter, &expected,
                     [] { return MessageBox(kRefusal, 0x0401); }),
            CmdOK);
  std::vector<Cell> shown;
  Answered(platform::kKeyEnter, &shown, [] {
    CurrentPort().ShowError(kRefusal);
    return 0;
  });
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(shown[0].attr, ColorScheme[8]);
  EXPECT_EQ(host.console.KeysLeft(), 0u);
}

// The box names what it asks about: the data file and the records of the
// removal under way, as its title, the question's own words as they are;
// with nothing named, the information box's title. A name too long for
// the box's frame keeps its end.
TEST_F(DialogPortTest, TheQuestionsTitleNamesTheFileAndTheRecords) {
  struct Case {
    std::string file, records;
    std::string title;  // as the frame's top line shows it
  };
  const Case cases[] = {
      {"2019W417.3", "nr 5", " 2019W417.3, nr 5 "},
      {"/mnt/ksiegi/2019W417.3", "nr 3-5", " /mnt/ksiegi/2019W417.3, nr 3-5 "},
      {"/mnt/ksiegowosc/klienci/2019/2019W417.3", "nr 13 i dalsze",
       " .../2019/2019W417.3, nr 13 i dalsze "},
      {"2019W417.3", "", " 2019W417.3 "},
      {"", "", " Informacja "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    AskAbout(c.file, c.records);
    std::vector<Cell> expected;
    ASSERT_EQ(Answered(platform::kKeyEnter, &expected, [&] {
                return MessageBox(ShortStr(c.title + '\x07' + kQuestion.Str()), 0x0302);
              }),
              CmdYes);
    std::vector<Cell> shown;
    EXPECT_TRUE(Answered(platform::kKeyEnter, &shown, [] { return CurrentPort().AskToWait(kQuestion); }));
    EXPECT_EQ(shown, expected);
    std::string top;
    for (int col = 0; col < 40; ++col) top.push_back(static_cast<char>(shown[static_cast<size_t>(col)].ch));
    EXPECT_NE(top.find(c.title), std::string::npos) << top;
    EXPECT_LE(c.title.size(), 38u);
  }
}

// With the console lines at the bottom of the screen, the status line of
// the box would cover the line of the number asked about: the lines move
// up one row first, and that line stands in view above the status line
// while the box is up; the next line goes on below it.
TEST_F(DialogPortTest, TheLineAskedAboutStaysAboveTheStatusLine) {
  for (int n = 1; n <= 24; ++n) ConsoleWriteLn("linia " + std::to_string(n));
  ConsoleWrite("Nr :26 ");
  ASSERT_EQ(WhereYAbs(), 25);
  std::vector<Cell> shown;
  host.console.QueueKey(kKeyN, 0x20, host.clock.NowMs() + 100);
  host.clock.on_sleep = [&](int64_t) {
    if (shown.empty()) shown = Screen();
  };
  EXPECT_FALSE(CurrentPort().AskToWait(kQuestion));
  host.clock.on_sleep = nullptr;
  const auto row = [&](const std::vector<Cell>& cells, int r) {
    std::string text;
    for (int col = 0; col < 80; ++col) text.push_back(static_cast<char>(cells[static_cast<size_t>(r * 80 + col)].ch));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(row(shown, 23), "Nr :26");
  EXPECT_EQ(row(shown, 24).substr(0, 3), " ?\xB3");
  EXPECT_EQ(row(shown, 0), "linia 2");
  ConsoleWriteLn("FALSE");
  ConsoleWriteLn(words::kLastLine);
  EXPECT_EQ(row(Screen(), 22), "Nr :26 FALSE");
  EXPECT_EQ(row(Screen(), 23), words::kLastLine);
  EXPECT_EQ(row(Screen(), 0), "linia 3");
}

// The wait window over the moves of a removal.

// Up to four moves no wait window is shown, so nothing is drawn.
TEST_F(DialogPortTest, ShortMovesDrawNothing) {
  for (int32_t position : {9, 8, 5}) {
    RecordFile f;
    OpenRecords(f, 10);
    host.console.pushes.clear();
    ASSERT_TRUE(f.RemoveRecord(position));
    EXPECT_TRUE(host.console.pushes.empty()) << position;
    EXPECT_TRUE(f.Close());
  }
}

// What the wait window shows at each block write of the data file; the
// blocks come far enough apart for every step to reach the screen.
struct WindowAtWrites {
  WindowAtWrites(platform::testing::FaultVfs& vfs, platform::testing::FakeHost& host)
      : vfs_(vfs) {
    vfs.on_write = [this, &host](int64_t, int32_t, const void*) {
      const platform::testing::FakeConsole& con = host.console;
      messages.push_back(con.RowText(9, 22, 32));
      bars.push_back(con.RowText(11, 20, 35));
      const std::string line = con.RowText(13, 20, 35);
      counters.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
      host.clock.Advance(100);
    };
  }
  ~WindowAtWrites() { vfs_.on_write = nullptr; }
  std::vector<std::string> messages, bars, counters;

 private:
  platform::testing::FaultVfs& vfs_;
};

// Five moves: the window "Usuwanie..." with a total of 4 steps, stepped
// before each move, so the bar is full during the last two; closed after,
// with the screen under it back.
TEST_F(DialogPortTest, FiveMovesOrMoreShowTheWaitWindow) {
  const std::vector<Cell> before = Screen();
  MoveBufferSize = kSize;  // one record a block
  RecordFile f;
  OpenRecords(f, 10);
  WindowAtWrites w(vfs, host);
  ASSERT_TRUE(f.RemoveRecord(4));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(10, {4}));

  ASSERT_EQ(w.bars.size(), 5u);
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    const int done = std::min(step, 4);
    const size_t blocks = static_cast<size_t>(done * 35 / 4);
    EXPECT_EQ(w.messages[step - 1], std::string("Usuwanie...").append(21, ' '));
    EXPECT_EQ(w.bars[step - 1],
              std::string(blocks, '\xDB') + std::string(35 - blocks, '\xB0'));
    EXPECT_EQ(w.counters[step - 1],
              std::to_string(done) + " z 4 (" + std::to_string(done * 25) + "%)");
  }
  EXPECT_EQ(Screen(), before);
}

// A pass is one window for all its moves: a total of the moves less one.
TEST_F(DialogPortTest, APassShowsOneWaitWindowForAllItsMoves) {
  const std::vector<Cell> before = Screen();
  MoveBufferSize = 2 * kSize;
  RecordFile f;
  OpenRecords(f, 12);
  WindowAtWrites w(vfs, host);
  RemovalOutcome outcome;
  // 8 survivors move (2, 3; 5, 6, 7; 9, 10, 11): a total of 7.
  ASSERT_TRUE(f.RemoveRecords({{1, 1}, {4, 1}, {8, 1}}, &outcome));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(12, {1, 4, 8}));
  // Each step before its block, the last one held at the total.
  ASSERT_GE(w.counters.size(), 4u);
  EXPECT_EQ(w.counters.front(), "1 z 7 (14%)");
  EXPECT_EQ(w.counters.back(), "7 z 7 (100%)");
  EXPECT_EQ(w.bars.back(), std::string(35, '\xDB'));
  EXPECT_EQ(Screen(), before);
}

// Lock waits, against another open of the file that holds the whole of it.
class DialogPortWaitTest : public DialogPortTest {
 protected:
  void SetUp() override {
    DialogPortTest::SetUp();
    OpenRecords(file, 10);
    other = std::make_unique<Competitor>(Path());
    ASSERT_TRUE(other->LockWholeFile());
  }
  void TearDown() override {
    host.clock.on_sleep = nullptr;
    file.Close();
    DialogPortTest::TearDown();
  }

  RecordFile file;
  std::unique_ptr<Competitor> other;
};

// The queue window, as the console shows it at chosen pauses of a wait
// for a lock held 5 s: none in the first series; then "Sieciowa KOLEJKA "
// with a bar of 29 steps that fills once per series and is emptied (in
// medium shade) at the start of the next; gone at success. Keys pressed
// meanwhile are thrown away.
TEST_F(DialogPortWaitTest, TheQueueWindowFromTheSecondSeries) {
  const std::vector<Cell> before = Screen();
  host.console.QueueKey(platform::kKeyEnter, 0x20, 300);
  host.console.QueueKey(platform::kKeySpace, 0x20, 4000);
  struct Seen {
    std::string message, bar;
  };
  std::vector<Seen> seen;  // at every pause
  host.clock.on_sleep = [&](int64_t now) {
    seen.push_back({host.console.RowText(9, 22, 32), host.console.RowText(11, 20, 35)});
    if (now == 5000) other->UnlockWholeFile();
  };
  ASSERT_TRUE(file.RetryWithWait(NetLockAll, WaitQueue, 0));
  ASSERT_EQ(seen.size(), 100u);
  EXPECT_EQ(host.console.KeysLeft(), 0u);
  const std::string message = std::string("Sieciowa KOLEJKA ").append(15, ' ');
  const auto bar = [](int steps, char rest) {
    const size_t blocks = static_cast<size_t>(steps * 35 / 29);
    return std::string(blocks, '\xDB') + std::string(35 - blocks, rest);
  };
  std::string under;  // what the message's place shows without a window
  for (int col = 22; col < 54; ++col) under.push_back(static_cast<char>(before[9 * 80 + col].ch));
  struct Case {
    int pause;  // 1-based
    bool window;
    int steps;
    char rest;
  };
  for (const Case& c : {Case{1, false, 0, 0}, Case{29, false, 0, 0},
                        Case{30, true, 1, '\xB0'}, Case{44, true, 15, '\xB0'},
                        Case{58, true, 29, '\xB0'}, Case{59, true, 1, '\xB1'},
                        Case{100, true, 13, '\xB1'}}) {
    const Seen& s = seen[static_cast<size_t>(c.pause - 1)];
    if (c.window) {
      EXPECT_EQ(s.message, message) << c.pause;
      EXPECT_EQ(s.bar, bar(c.steps, c.rest)) << c.pause;
    } else {
      EXPECT_EQ(s.message, under) << c.pause;
    }
  }
  EXPECT_EQ(Screen(), before);
}

// Keys typed while a lock is waited for answer nothing after it: neither
// the question of that wait nor what follows.
TEST_F(DialogPortWaitTest, KeysTypedDuringTheTriesAreThrownAway) {
  host.console.QueueKey(platform::kKeyEnter, 0x20, 100);
  host.console.QueueKey(kKeyN, 0x20, 200);
  host.clock.on_sleep = [&](int64_t now) {
    if (now == 1000) other->UnlockWholeFile();
  };
  EXPECT_TRUE(file.LockAllWaiting(WaitAsk));
  EXPECT_EQ(host.console.KeysLeft(), 0u);
  EXPECT_TRUE(file.UnlockAllIfLocked());
}

// --czekaj: a lock let go after 10 s is taken without the question, the
// wait window showing the file and the records, the time of the wait in
// its bar and what is left of it under the bar; gone once the lock is had,
// the screen as it was.
TEST_F(DialogPortWaitTest, WaitingForMinutesTakesALockLetGoWithoutAsking) {
  const std::vector<Cell> before = Screen();
  AskAbout("2019W417.3", "nr 5");
  WaitForLocks(1);
  struct Seen {
    std::string title, message, count, bar;
  };
  std::vector<Seen> seen;
  host.clock.on_sleep = [&](int64_t now) {
    if (now % 1000 == 0)
      seen.push_back({host.console.RowText(7, 18, 39), host.console.RowText(9, 22, 32),
                      host.console.RowText(13, 20, 35), host.console.RowText(11, 20, 35)});
    if (now == 10000) other->UnlockWholeFile();
  };
  ASSERT_TRUE(file.LockAllWaiting(WaitAsk));
  EXPECT_EQ(Screen(), before);
  ASSERT_GE(seen.size(), 9u);
  // At 5 s: the question of the third series, at 4.35 s from the first
  // try, showed what is left of the minute.
  const Seen& at5 = seen[4];
  EXPECT_NE(at5.title.find(" 2019W417.3, nr 5 "), std::string::npos) << at5.title;
  EXPECT_EQ(at5.message, std::string("Plik zajety, czekam na dostep").append(3, ' '));
  EXPECT_EQ(at5.count, std::string("zostalo 0:56, Esc: nie czekaj").append(6, ' '));
  EXPECT_EQ(at5.bar.substr(0, 1), "\xDB");
  for (const Seen& s : seen) EXPECT_EQ(s.title.find("Informacja"), std::string::npos);
  EXPECT_TRUE(file.UnlockAllIfLocked());
}

// The minutes over, the question comes as without --czekaj, and then after
// each series; Esc gives up the waiting at the end of the series under way.
TEST_F(DialogPortWaitTest, AfterTheMinutesOrEscTheQuestionComes) {
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "a minute");
    WaitForLocks(1);
    const int64_t start = host.clock.NowMs();
    if (esc) host.console.QueueKey(platform::kKeyEsc, 0x20, start + 5000);
    std::vector<int64_t> asked;  // when the question's box was up
    host.clock.on_sleep = [&](int64_t now) {
      const bool box =
          host.console.RowText(8, 20, 40).find(shown::QuestionLines().front()) != std::string::npos;
      if (box && (asked.empty() || now - start - asked.back() > 1000)) {
        asked.push_back(now - start);
        host.console.QueueKey(asked.size() == 1 ? platform::kKeyEnter : kKeyN, 0x20, now + 100);
      }
    };
    EXPECT_FALSE(file.LockAllWaiting(WaitAsk));
    ASSERT_EQ(asked.size(), 2u);
    if (esc) {
      EXPECT_GE(asked[0], 5000);
      EXPECT_LT(asked[0], 5000 + 1600);
    } else {
      EXPECT_GE(asked[0], 60000);
      EXPECT_LT(asked[0], 60000 + 1600);
    }
    // Tak: one more series, then the question again.
    EXPECT_GE(asked[1] - asked[0], 1450);
    EXPECT_LT(asked[1] - asked[0], 1450 + 600);
  }
}

// Nobody sees the console: what each box would show goes to the report
// stream as lines, the question counts as declined, no window is opened
// and nothing is drawn.
class LinePortTest : public recfile_test::EngineTest {
 protected:
  void TearDown() override { ResetPorts(); }
};

TEST_F(LinePortTest, NobodyWatchingEachBoxIsReportedAsLines) {
  host.console.SetDisplay(false);
  EnginePort& port = ConsolePort();
  SetPort(&port);
  EXPECT_FALSE(port.Watched());
  EXPECT_FALSE(port.AskToWait(kQuestion));
  EXPECT_EQ(host.console.reports, UnshownBoxReport(kQuestion, 0x0302));
  EXPECT_EQ(host.console.reports, shown::InformationTitle() + "\n" +
                                      shown::Utf8Lines(shown::QuestionLines()) +
                                      shown::DeclinedNote() + "\n");
  host.console.reports.clear();
  port.ShowError(kRefusal);
  EXPECT_EQ(host.console.reports, UnshownBoxReport(kRefusal, 0x0401));
  EXPECT_EQ(port.OpenProgress(ShortStr(), ShortStr("Usuwanie..."), 10), nullptr);
  EXPECT_TRUE(host.console.pushes.empty());
  EXPECT_EQ(host.console.plain, "");
}

// Nobody watches, and --czekaj: the lock is tried for the minutes with
// one line that says so, then the question is told and declined.
TEST_F(LinePortTest, NobodyWatchingWaitsTheMinutesThenDeclines) {
  host.console.SetDisplay(false);
  SetPort(&ConsolePort());
  RecordFile file;
  OpenRecords(file, 10);
  Competitor other(Path());
  ASSERT_TRUE(other.LockWholeFile());
  AskAbout("2019W417.3", "nr 5");
  WaitForLocks(2);
  EXPECT_FALSE(file.LockAllWaiting(WaitAsk));
  EXPECT_GE(host.clock.NowMs(), 2 * 60000);
  EXPECT_LT(host.clock.NowMs(), 2 * 60000 + 1500);
  EXPECT_EQ(host.console.reports,
            "2019W417.3, nr 5: plik zajety, czekam na dostep najwyzej 2 min\n"
            "2019W417.3, nr 5\n" +
                shown::Utf8Lines(shown::QuestionLines()) + shown::DeclinedNote() + "\n");
  file.Close();
}

// A person can type on the console but no box can be drawn there: a
// terminal too small for the box, or one that cannot put the cursor at a
// cell. The question is asked as text and one key answers it; a report is
// written as text and the run goes on at once.
class TextPortTest : public recfile_test::EngineTest {
 protected:
  // A console of cols x rows that asks as text (in place of the fixture's);
  // display: it shows cells.
  void Console(int cols, int rows, bool display) {
    host.emplace(cols, rows);
    host->console.SetDisplay(display);
    host->console.asks_as_text = true;
    StartUp("recdrop");
    SetPort(&ConsolePort());
  }
  // The question, answered by key a moment after it was asked.
  bool Asked(uint16_t key, uint8_t shift = 0x20) {
    host->console.QueueKey(key, shift, host->clock.NowMs() + 100);
    return CurrentPort().AskToWait(kQuestion);
  }
  void TearDown() override { ResetPorts(); }

  std::optional<platform::testing::FakeHost> host;
};

// The question's lines, the last one open for the answer's key.
const std::string kQuestionText = [] {
  std::string text = shown::InformationTitle() + "\n" + shown::Utf8Lines(shown::QuestionLines());
  text.pop_back();
  return text + " [T/n] ";
}();

TEST_F(TextPortTest, OneKeyAnswersTheQuestionAskedAsText) {
  struct Screen {
    const char* name;
    int cols, rows;
    bool display;
  };
  const Screen screens[] = {{"39 columns", 39, 12, true},
                            {"9 rows", 80, 9, true},
                            {"no cursor addressing", 80, 25, false}};
  // Enter is the default answer, as it presses the focused "Tak" of the
  // box; a key that answers nothing is passed over.
  struct Answer {
    const char* name;
    uint16_t key;
    uint8_t shift;
    bool waits;
    uint16_t before = 0;  // a key that answers nothing, typed first
  };
  const Answer answers[] = {{"t", kKeyT, 0x20, true},
                            {"T", 0x1454, 0x22, true},
                            {"Enter", platform::kKeyEnter, 0x20, true},
                            {"keypad Enter", 0xE00D, 0x20, true},
                            {"n", kKeyN, 0x20, false},
                            {"N", 0x314E, 0x22, false},
                            {"Esc", platform::kKeyEsc, 0x20, false},
                            {"Ctrl+Q", platform::kKeyCtrlQ, 0x24, false},
                            {"Ctrl+D", 0x2004, 0x24, false},
                            {"Space, then n", kKeyN, 0x20, false, platform::kKeySpace},
                            {"x, then Enter", platform::kKeyEnter, 0x20, true, 0x2D78}};
  for (const Screen& screen : screens) {
    Console(screen.cols, screen.rows, screen.display);
    EXPECT_TRUE(CurrentPort().Watched()) << screen.name;
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(screen.name) + ", " + a.name);
      host->console.aside.clear();
      host->console.pushes.clear();
      if (a.before != 0) host->console.QueueKey(a.before, 0x20, host->clock.NowMs() + 50);
      EXPECT_EQ(Asked(a.key, a.shift), a.waits);
      EXPECT_EQ(host->console.aside, kQuestionText + (a.waits ? "Tak\n" : "Nie\n"));
      EXPECT_EQ(host->console.KeysLeft(), 0u);
      EXPECT_TRUE(host->console.pushes.empty());
      EXPECT_EQ(host->console.reports, "");
    }
  }
}

// What was typed before the question answers nothing: it waits for a key
// of its own.
TEST_F(TextPortTest, KeysTypedBeforeTheQuestionAnswerNothing) {
  Console(80, 25, false);
  host->console.QueueKey(kKeyT, 0x20, 0);
  host->console.QueueKey(platform::kKeyEnter, 0x20, 0);
  host->clock.Advance(50);
  EXPECT_FALSE(Asked(kKeyN));
  EXPECT_EQ(host->console.aside, kQuestionText + "Nie\n");
  EXPECT_EQ(host->console.KeysLeft(), 0u);
}

// A report is its box's title and line; nothing waits for a key.
TEST_F(TextPortTest, AReportIsWrittenAsTextAndTheRunGoesOn) {
  Console(39, 12, true);
  host->console.QueueKey(platform::kKeyEnter, 0x20, 0);
  CurrentPort().ShowError(kRefusal);
  EXPECT_EQ(host->console.aside,
            "B\xC5\x82\xC4\x85" "d\nPr\xC3\xB3" "ba usuni\xC4\x99" "cia rekordu #-1\n");
  EXPECT_EQ(host->console.KeysLeft(), 1u);
  EXPECT_TRUE(host->clock.sleeps.empty());
  EXPECT_TRUE(host->console.pushes.empty());
}

// Progress as a line where no wait window can be drawn: written from its
// first half second on, again in place (after a carriage return, blanks
// over what the longer line before left) with the count, the per cent and
// the time left, and ended on a line of its own as the moves end.
TEST_F(TextPortTest, ProgressIsALineWrittenAgainInPlace) {
  for (const bool display : {true, false}) {
    SCOPED_TRACE(display ? "too small for the window" : "no cursor addressing");
    Console(display ? 39 : 80, display ? 9 : 25, display);
    MoveBufferSize = kSize;  // one record a block: 9 moves, 8 steps
    // Each block write of the data file takes 300 ms of the test clock.
    vfs.on_write = [&](int64_t, int32_t, const void*) { host->clock.Advance(300); };
    RecordFile f;
    OpenRecords(f, 10);
    ASSERT_TRUE(f.RemoveRecord(0));
    vfs.on_write = nullptr;
    EXPECT_TRUE(f.Close());
    const std::string& text = host->console.aside;
    const size_t width = display ? 38 : 79;
    EXPECT_EQ(text.substr(0, 24), "Usuwanie... 3 z 8 (37%)\r") << text;
    EXPECT_NE(text.find(std::string("\rUsuwanie... 5 z 8 (62%), zostalo 0:01").substr(0, width + 1)),
              std::string::npos)
        << text;
    const std::string last = "\rUsuwanie... 8 z 8 (100%)";
    ASSERT_GT(text.size(), last.size() + 1);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.rfind(last), std::string::npos) << text;
    for (size_t from = 0, to; from < text.size(); from = to + 1) {
      to = text.find_first_of("\r\n", from);
      EXPECT_LE(to - from, width) << "within the terminal's line";
    }
    EXPECT_TRUE(host->console.pushes.empty());
  }
}

// Where the box fits, it is the box, also on a console that could ask as
// text; a cell less in either direction and it is the text.
TEST_F(TextPortTest, TheBoxWhereverItFits) {
  struct Case {
    int cols, rows;
    bool box;
  };
  for (const Case& c : {Case{80, 25, true}, Case{40, 10, true},
                        Case{39, 10, false}, Case{40, 9, false}}) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    Console(c.cols, c.rows, true);
    EXPECT_EQ(MessageBoxFits(), c.box);
    EXPECT_EQ(Asked(c.box ? platform::kKeyEnter : kKeyT), true);
    EXPECT_EQ(host->console.aside.empty(), c.box);
  }
}

}  // namespace
}  // namespace front_end_test
