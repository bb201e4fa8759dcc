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
#include "dialogs/msgbox.h"
#include "platform/pc_keys.h"
#include "settings/colors.h"
#include "tests/recfile/engine_fixture.h"

namespace front_end_test {
namespace {

using platform::Cell;
using recfile_test::Competitor;
using recfile_test::IdsWithout;
using recfile_test::kSize;
using recfile_test::RecordIds;

// "\x03 NET Info", "\x03DOSTĘP BLOKOWANY SIECIOWO", "Czy czekamy ?"
const ShortStr kQuestion =
    "\x03 NET Info\r\x03" "DOST\xA8P BLOKOWANY SIECIOWO\rCzy czekamy ?";
// "Próba usunięcia rekordu #-1"
const ShortStr kRefusal = "\x03Pr\xA2" "ba usuni\xA9" "cia rekordu #-1";
constexpr uint16_t kKeyN = 0x316E;
constexpr uint16_t kKeyT = 0x1474;

class DialogPortTest : public recfile_test::EngineTest {
 protected:
  void SetUp() override {
    StartUp("recdrop");
    SetPort(&ConsolePort());
    ASSERT_TRUE(CurrentPort().Watched());
  }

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
      counters.push_back(con.RowText(13, 20, 8));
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
    EXPECT_EQ(w.counters[step - 1], "       " + std::to_string(done));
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
  EXPECT_EQ(w.counters.front(), "       1");
  EXPECT_EQ(w.counters.back(), "       7");
  EXPECT_TRUE(std::is_sorted(w.counters.begin(), w.counters.end()));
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

// Nobody sees the console: what each box would show goes to the report
// stream as lines, the question counts as declined, no window is opened
// and nothing is drawn.
class LinePortTest : public recfile_test::EngineTest {};

TEST_F(LinePortTest, NobodyWatchingEachBoxIsReportedAsLines) {
  host.console.SetDisplay(false);
  EnginePort& port = ConsolePort();
  SetPort(&port);
  EXPECT_FALSE(port.Watched());
  EXPECT_FALSE(port.AskToWait(kQuestion));
  EXPECT_EQ(host.console.reports, UnshownBoxReport(kQuestion, 0x0302));
  EXPECT_EQ(host.console.reports,
            "Informacja\nNET Info\nDOST\xC4\x98P BLOKOWANY SIECIOWO\nCzy czekamy ?\n"
            "(brak terminala: pytanie uznane za odrzucone)\n");
  host.console.reports.clear();
  port.ShowError(kRefusal);
  EXPECT_EQ(host.console.reports, UnshownBoxReport(kRefusal, 0x0401));
  EXPECT_EQ(port.OpenProgress(ShortStr(), ShortStr("Usuwanie..."), 10), nullptr);
  EXPECT_TRUE(host.console.pushes.empty());
  EXPECT_EQ(host.console.plain, "");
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

  std::optional<platform::testing::FakeHost> host;
};

const std::string kQuestionText =
    "Informacja\nNET Info\nDOST\xC4\x98P BLOKOWANY SIECIOWO\nCzy czekamy ? (T/N) ";

TEST_F(TextPortTest, OneKeyAnswersTheQuestionAskedAsText) {
  struct Screen {
    const char* name;
    int cols, rows;
    bool display;
  };
  const Screen screens[] = {{"39 columns", 39, 12, true},
                            {"9 rows", 80, 9, true},
                            {"no cursor addressing", 80, 25, false}};
  struct Answer {
    const char* name;
    uint16_t key;
    uint8_t shift;
    bool waits;
  };
  const Answer answers[] = {{"t", kKeyT, 0x20, true},
                            {"T", 0x1454, 0x22, true},
                            {"n", kKeyN, 0x20, false},
                            {"Esc", platform::kKeyEsc, 0x20, false},
                            {"Enter", platform::kKeyEnter, 0x20, false},
                            {"Ctrl+D", 0x2004, 0x24, false}};
  for (const Screen& screen : screens) {
    Console(screen.cols, screen.rows, screen.display);
    EXPECT_TRUE(CurrentPort().Watched()) << screen.name;
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(screen.name) + ", " + a.name);
      host->console.aside.clear();
      host->console.pushes.clear();
      EXPECT_EQ(Asked(a.key, a.shift), a.waits);
      EXPECT_EQ(host->console.aside, kQuestionText + (a.waits ? "Tak\n" : "Nie\n"));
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
