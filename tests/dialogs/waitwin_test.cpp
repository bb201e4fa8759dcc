#include "dialogs/waitwin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/events/events.h"
#include "screen/window/window.h"
#include "settings/colors.h"
#include "tests/dialogs/library_state.h"
#include "tests/screen/fake_screen.h"

namespace {

// Scheme entries the wait window uses, made distinct for the test.
constexpr uint8_t kText = 0x17;     // entry 0: the text area
constexpr uint8_t kFrame = 0x1E;    // entry 4: the frame
constexpr uint8_t kLabel = 0x5A;    // entry 10: title, message, bar, count
// The filled cells: bright yellow, neither the bar's magenta background,
// its green foreground nor the window's blue background.
constexpr uint8_t kFilled = 0x5E;

const std::string kBarEmpty(35, '\xB0');
const std::string kBarCleared(35, '\xB1');

std::string Bar(int blocks, const std::string& rest) {
  return std::string(static_cast<size_t>(blocks), '\xDB') + rest.substr(static_cast<size_t>(blocks));
}

// The count's line under the bar: the count from its first cell, the time
// left ending under its last.
std::string Count(const std::string& count, const std::string& left = "") {
  std::string line = count;
  line.append(35 - count.size() - left.size(), ' ');
  return line + left;
}

class WaitWindowTest : public ::testing::Test {
 protected:
  WaitWindowTest() {
    ColorScheme[0] = kText;
    ColorScheme[4] = kFrame;
    ColorScheme[10] = kLabel;
  }
  ~WaitWindowTest() override { EXPECT_EQ(TopWindow, nullptr); }

  // Bar cells (row 12, columns 21 to 55) and the count's line under them
  // as the screen shows them.
  std::string BarShown() const { return s.Text(12, 21, 35); }
  std::string CounterShown() const { return s.Text(14, 21, 35); }

  // A step that comes late enough to be drawn at once.
  void StepLater(WaitWindow& w, int32_t d) {
    s.host.clock.Advance(kWaitRedrawMs);
    w.Step(d);
  }

  FakeScreen s;
  dialogs_test::LibraryState state;  // after the screen: put back while it is there
};

// The window's cells over its frame rectangle, columns 19 to 57 and rows 8
// to 15: frame, cleared text area, message, bar (its filled cells in their
// own colour) and the count's line.
struct Picture {
  std::string message;  // 32 characters
  std::string bar;      // 35
  std::string counter;  // 35, or empty before the first step
};

void ExpectPicture(const FakeScreen& s, const Picture& p) {
  for (int row = 8; row <= 15; ++row) {
    for (int col = 19; col <= 57; ++col) {
      Cell want{' ', kText};
      const bool edge_row = row == 8 || row == 15;
      if (edge_row || col == 19 || col == 57) {
        uint8_t ch = 0xB3;
        if (edge_row) ch = col == 19 ? (row == 8 ? 0xDA : 0xC0)
                         : col == 57 ? (row == 8 ? 0xBF : 0xD9)
                                     : 0xC4;
        want = {ch, kFrame};
      } else if (row == 10 && col >= 23 && col < 23 + 32) {
        want = {static_cast<uint8_t>(p.message[col - 23]), kLabel};
      } else if (row == 12 && col >= 21 && col < 21 + 35) {
        const auto ch = static_cast<uint8_t>(p.bar[col - 21]);
        want = {ch, ch == 0xDB ? kFilled : kLabel};
      } else if (row == 14 && !p.counter.empty() && col >= 21 && col < 21 + 35) {
        want = {static_cast<uint8_t>(p.counter[col - 21]), kLabel};
      }
      ASSERT_EQ(s.At(col, row), want) << "column " << col << ", row " << row;
    }
  }
}

TEST_F(WaitWindowTest, ShowsItsExactCellsAndGivesTheScreenBack) {
  SetOutputRegion(1, 1, 80, 24);
  GotoXYAbs(3, 4);
  const auto cells = s.Cells();
  const Region region = OutputRegion;
  const uint8_t attr = TextAttr;
  const ShapeCode shape = s.con.GetCursorShape();

  std::unique_ptr<WaitWindow> w = NewWaitWindow(ShortStr(""), ShortStr("Usuwanie..."), 14);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->total, 14);
  EXPECT_EQ(w->position, 0);
  ExpectPicture(s, {std::string("Usuwanie...").append(21, ' '), kBarEmpty, ""});
  EXPECT_EQ(CurrentCursorShape(), HiddenCursorShape);
  // Outside the frame nothing changed.
  const auto shown = s.Cells();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      if (row < 8 || row > 15 || col < 19 || col > 57) {
        const size_t at = static_cast<size_t>((row - 1) * 80 + col - 1);
        ASSERT_EQ(shown[at], cells[at]) << col << "," << row;
      }

  w->Step(1);
  ExpectPicture(s, {std::string("Usuwanie...").append(21, ' '), Bar(2, kBarEmpty), Count("1 z 14 (7%)")});
  w.reset();
  EXPECT_EQ(s.Cells(), cells);
  EXPECT_EQ(OutputRegion, region);
  EXPECT_EQ(TextAttr, attr);
  EXPECT_EQ(s.con.GetCursorShape(), shape);
  EXPECT_EQ(WhereXAbs(), 3);
  EXPECT_EQ(WhereYAbs(), 4);
}

TEST_F(WaitWindowTest, TheBarFillsInProportionToTheSteps) {
  WaitWindow w;
  ASSERT_TRUE(w.Init(ShortStr(""), ShortStr(""), 29));
  // A step every 50 ms: the time left once a second has passed, at the
  // speed so far (a step left of 28 in 1.4 s), none once all is done.
  struct Case {
    int steps;  // done so far
    int blocks;
    std::string counter;
  } cases[] = {{1, 1, Count("1 z 29 (3%)")},
               {15, 18, Count("15 z 29 (51%)")},
               {20, 24, Count("20 z 29 (68%)", "zostalo 0:01")},
               {28, 33, Count("28 z 29 (96%)", "zostalo 0:01")},
               {29, 35, Count("29 z 29 (100%)")},
               {30, 35, Count("29 z 29 (100%)")}};
  int done = 0;
  for (const Case& c : cases) {
    while (done < c.steps) {
      StepLater(w, 1);
      ++done;
    }
    EXPECT_EQ(BarShown(), Bar(c.blocks, kBarEmpty)) << c.steps << " steps";
    EXPECT_EQ(CounterShown(), c.counter) << c.steps << " steps";
  }
  EXPECT_EQ(w.position, 29);
  w.Done();
}

TEST_F(WaitWindowTest, ATotalBelowOneIsTakenAsOne) {
  for (int32_t total : {0, -5}) {
    WaitWindow w;
    ASSERT_TRUE(w.Init(ShortStr(""), ShortStr(""), total));
    EXPECT_EQ(w.total, 1);
    w.Step(1);
    EXPECT_EQ(BarShown(), Bar(35, kBarEmpty)) << total;
    EXPECT_EQ(CounterShown(), Count("1 z 1 (100%)"));
  }
}

TEST_F(WaitWindowTest, ResetBarEmptiesTheBarAndKeepsTheCounterUntilTheNextStep) {
  WaitWindow w;
  ASSERT_TRUE(w.Init(ShortStr(""), ShortStr(""), 29));
  for (int i = 0; i < 10; ++i) StepLater(w, 1);
  EXPECT_EQ(BarShown(), Bar(12, kBarEmpty));
  w.ResetBar();
  EXPECT_EQ(w.position, 0);
  EXPECT_EQ(BarShown(), kBarCleared);
  EXPECT_EQ(CounterShown(), Count("10 z 29 (34%)"));
  StepLater(w, 1);
  EXPECT_EQ(BarShown(), Bar(1, kBarCleared));
  EXPECT_EQ(CounterShown(), Count("1 z 29 (3%)"));
}

TEST_F(WaitWindowTest, MessagesArePaddedToThirtyTwo) {
  struct Case {
    const char* message;
    std::string shown;
  } cases[] = {{"", std::string("Czekaj ...").append(22, ' ')},
               {"Sieciowa KOLEJKA ", std::string("Sieciowa KOLEJKA ").append(15, ' ')},
               // A longer one is written whole and cut at the text area's edge.
               {"0123456789012345678901234567890123456789",
                "0123456789012345678901234567890123"}};
  for (const Case& c : cases) {
    WaitWindow w;
    ASSERT_TRUE(w.Init(ShortStr(""), ShortStr(c.message), 5));
    EXPECT_EQ(s.Text(10, 23, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(s.At(57, 10).ch, 0xB3);
  }
}

TEST_F(WaitWindowTest, ATitleIsCentredOnTheFrameTopLine) {
  WaitWindow w;
  ASSERT_TRUE(w.InitAt(20, 9, ShortStr("Tytul"), ShortStr("m"), 5));
  EXPECT_EQ(s.Text(8, 36, 5), "Tytul");
  EXPECT_EQ(s.At(36, 8).attr, kLabel);
  EXPECT_EQ(s.At(35, 8).ch, 0xC4);
}

TEST_F(WaitWindowTest, LargeTotalsDoNotOverflowTheBar) {
  WaitWindow w;
  ASSERT_TRUE(w.Init(ShortStr(""), ShortStr(""), 2147483647));
  w.Step(2147483646);
  EXPECT_EQ(BarShown(), Bar(34, kBarEmpty));
  StepLater(w, 5);
  EXPECT_EQ(w.position, 2147483647);
  EXPECT_EQ(BarShown(), Bar(35, kBarEmpty));
  EXPECT_EQ(s.Text(14, 21, 10), "2147483647");
}

TEST_F(WaitWindowTest, EveryStepCallsTheIdleHook) {
  static int idle;
  idle = 0;
  IdleHook = [] { ++idle; };
  WaitWindow w;
  ASSERT_TRUE(w.Init(ShortStr(""), ShortStr(""), 3));
  EXPECT_EQ(idle, 0);
  w.Step(1);
  w.Step(1);
  EXPECT_EQ(idle, 2);
  IdleHook = nullptr;
}

// Steps come faster than a terminal is worth redrawing: each is counted at
// once, but the bar and the counter reach the console at most every 50 ms
// of the clock, and once more when the window closes. The idle hook (the
// clock of the dialogs) is called every step all the same.
TEST_F(WaitWindowTest, FastStepsReachTheConsoleAtMostEvery50Ms) {
  static int idle;
  idle = 0;
  IdleHook = [] { ++idle; };
  auto w = NewWaitWindow(ShortStr(""), ShortStr("Usuwanie..."), 1000);
  ASSERT_NE(w, nullptr);
  w->Step(1);  // the first step is drawn at once
  EXPECT_EQ(CounterShown(), Count("1 z 1000 (0%)"));
  const size_t pushes = s.Pushes();
  for (int i = 0; i < 500; ++i) {
    w->Step(1);
    if (i % 100 == 99) s.host.clock.Advance(10);  // 10 ms per 100 steps
  }
  EXPECT_EQ(w->position, 501);
  EXPECT_EQ(idle, 501);
  EXPECT_EQ(s.Pushes(), pushes) << "nothing drawn within 50 ms";
  EXPECT_EQ(CounterShown(), Count("1 z 1000 (0%)"));
  s.host.clock.Advance(kWaitRedrawMs);
  w->Step(1);
  EXPECT_EQ(CounterShown(), Count("502 z 1000 (50%)"));
  EXPECT_EQ(BarShown(), Bar(502 * 35 / 1000, kBarEmpty));
  const size_t drawn = s.Pushes();
  EXPECT_GT(drawn, pushes);
  EXPECT_LE(drawn - pushes, 2u) << "the bar and the counter";
  for (int i = 0; i < 98; ++i) w->Step(1);
  EXPECT_EQ(CounterShown(), Count("502 z 1000 (50%)"));
  // Closing draws the last state once more, then gives the screen back.
  const auto before_close = s.Pushes();
  w.reset();
  ASSERT_GE(s.con.pushes.size(), before_close + 2);
  IdleHook = nullptr;
}

// A window closed right after steps that were not drawn yet shows them
// before it goes; one whose steps are all on the screen draws nothing more.
TEST_F(WaitWindowTest, ClosingDrawsOnlyWhatIsNotShownYet) {
  for (bool pending : {true, false}) {
    SCOPED_TRACE(pending);
    WaitWindow w;
    ASSERT_TRUE(w.Init(ShortStr(""), ShortStr(""), 10));
    w.Step(1);
    if (pending) w.Step(3);
    const size_t before = s.Pushes();
    w.Done();
    // The restore is one push; a draw of the bar and counter comes first.
    EXPECT_EQ(s.Pushes() - before, pending ? 3u : 1u);
  }
}

// The time left at the speed so far: none before a second has passed;
// then what the steps left take at that speed, the seconds rounded up;
// hours before the minutes from an hour on.
TEST_F(WaitWindowTest, TheTimeLeftOnceItCanBeTold) {
  WaitWindow w;
  ASSERT_TRUE(w.Init(ShortStr(""), ShortStr("Usuwanie..."), 1000));
  s.host.clock.Advance(999);
  w.Step(100);
  EXPECT_EQ(CounterShown(), Count("100 z 1000 (10%)"));
  s.host.clock.Advance(1001);  // 200 steps in 2 s: 800 left take 8 s
  w.Step(100);
  EXPECT_EQ(CounterShown(), Count("200 z 1000 (20%)", "zostalo 0:08"));
  w.Done();

  EXPECT_EQ(EstimatedLeftMs(0, 10, 5000), -1);
  EXPECT_EQ(EstimatedLeftMs(10, 10, 5000), -1);
  EXPECT_EQ(EstimatedLeftMs(1, 2147483647, 1000), int64_t{2147483646} * 1000);
  EXPECT_EQ(TimeLeftText(0), "zostalo 0:00");
  EXPECT_EQ(TimeLeftText(1), "zostalo 0:01");
  EXPECT_EQ(TimeLeftText(59001), "zostalo 1:00");
  EXPECT_EQ(TimeLeftText(3600000), "zostalo 1:00:00");
  EXPECT_EQ(TimeLeftText(3725000), "zostalo 1:02:05");
}

// The filled cells stand out of the empty ones and of the window in every
// scheme: their colour is none of the bar's two nor the window's
// background, whatever the two entries are (the built-in ones, and a
// colours file that makes every entry the same).
TEST(FilledBarAttrTest, StandsOutInEveryScheme) {
  EXPECT_EQ(FilledBarAttr(0x70, 0x07), 0x7E);  // built-in: yellow on grey
  EXPECT_EQ(FilledBarAttr(0x1F, 0x1F), 0x1E);  // a file of 1F only
  EXPECT_EQ(FilledBarAttr(0x6E, 0x20), 0x6B);  // yellow taken: cyan
  for (int bar = 0; bar < 256; ++bar) {
    for (int window = 0; window < 256; ++window) {
      const uint8_t filled = FilledBarAttr(static_cast<uint8_t>(bar), static_cast<uint8_t>(window));
      const int hue = filled & 7;
      ASSERT_EQ(filled & 0xF0, bar & 0xF0) << bar << "," << window;
      ASSERT_NE(hue, (bar >> 4) & 7) << bar << "," << window;
      ASSERT_NE(hue, bar & 7) << bar << "," << window;
      ASSERT_NE(hue, (window >> 4) & 7) << bar << "," << window;
      ASSERT_NE(filled & 8, 0) << "bright";
    }
  }
}

// A wait that counts time: the bar filled to the position, the line given
// in place of the count, at once.
TEST_F(WaitWindowTest, ShowPutsALineInPlaceOfTheCount) {
  WaitWindow w;
  ASSERT_TRUE(w.Init(ShortStr(""), ShortStr("Czekam"), 60));
  w.Show(30, ShortStr("zostalo 0:30"));
  EXPECT_EQ(w.position, 30);
  EXPECT_EQ(BarShown(), Bar(17, kBarEmpty));
  EXPECT_EQ(CounterShown(), Count("zostalo 0:30"));
  w.Show(90, ShortStr("zostalo 0:00"));
  EXPECT_EQ(BarShown(), Bar(35, kBarEmpty));
  EXPECT_EQ(CounterShown(), Count("zostalo 0:00"));
  w.Done();
}

TEST_F(WaitWindowTest, NoWindowWithoutADisplayOrOnATooSmallConsole) {
  s.con.SetDisplay(false);
  EXPECT_EQ(NewWaitWindow(ShortStr(""), ShortStr(""), 10), nullptr);
  EXPECT_EQ(s.Pushes(), 0u);
  EXPECT_TRUE(s.con.plain.empty());

  // Too small for the window even where it is centred.
  FakeScreen small(36, 7);
  WaitWindow w;
  EXPECT_FALSE(w.Init(ShortStr(""), ShortStr(""), 10));
  EXPECT_EQ(small.Pushes(), 0u);
  w.Step(1);  // a wait window without a window draws nothing
  w.ResetBar();
  EXPECT_EQ(small.Pushes(), 0u);
}

}  // namespace
