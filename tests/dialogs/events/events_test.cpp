/*
 * Checks how queued key presses and mouse clicks become event records, and how the status line
 * turns some of them into commands. A test first queues input on the fake console with the time in
 * milliseconds at which it falls due, then asks for an event; the order matters, because the wait
 * goes on until something arrives. While waiting, the code under test pauses on the fake clock,
 * runs the idle hook and redraws the clock cells, so the recorded sleeps and screen pushes can be
 * checked exactly. The current status line, the hooks and the last second shown are state that
 * outlives a single call.
 */
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/events/events.h"
#include "tests/dialogs/dialog_fixture.h"

namespace dialogs_test {
namespace {

using EventsTest = DialogTest;

// The record is filled with 0xEE before the call, so a field expected to be 0 passes only if
// GetEvent really wrote it, not because the memory happened to be clear.
Event NextEvent() {
  Event ev;
  std::memset(&ev, 0xEE, sizeof ev);
  GetEvent(ev);
  return ev;
}

TEST_F(EventsTest, KeysAreTranslated) {
  struct Case {
    const char* what;
    uint16_t word;
    uint8_t shift;
    uint8_t extended, char_code;
    uint16_t key_code;
  };
  // The shift byte is a set of flags: 0x03 the two Shift keys, 0x04 Ctrl, 0x08 Alt, 0x10 Scroll
  // Lock, 0x20 Num Lock, 0x40 Caps Lock. So 0x2B is Alt, Shift and Num Lock, and gives the capital
  // 0xA4. The capital needs Num Lock together with Shift or Caps Lock: 0x0B and 0x48 lack Num Lock
  // and give the small 0xA5, and so does 0x3B, where Scroll Lock is on as well.
  const Case cases[] = {
      {"plain letter", KeyWord(0x1E, 'a'), 0x20, 0, 'a', 0x1E61},
      {"F1", platform::kKeyF1, 0x20, 1, ' ', platform::kKeyF1},
      {"Ctrl+I as Insert", platform::kKeyCtrlI, 0x24, 1, ' ', platform::kKeyInsert},
      {"Ctrl+Q as Esc", platform::kKeyCtrlQ, 0x24, 0, 0x1B, platform::kKeyEsc},
      {"Shift+Insert with Num Lock", platform::kKeyInsert, 0x23, 1, ' ', 0x0500},
      {"Shift+Insert without Num Lock", platform::kKeyInsert, 0x03, 1, ' ', platform::kKeyInsert},
      {"Insert with Num Lock", platform::kKeyInsert, 0x20, 1, ' ', platform::kKeyInsert},
      {"Alt+Shift+A, Num Lock on", 0x1E00, 0x2B, 0, 0xA4, 0x1E00},
      {"Alt+Shift+A, Num Lock off", 0x1E00, 0x0B, 0, 0xA5, 0x1E00},
      {"Alt+A, Caps and Num Lock on", 0x1E00, 0x68, 0, 0xA4, 0x1E00},
      {"Alt+A, Caps Lock on, Num Lock off", 0x1E00, 0x48, 0, 0xA5, 0x1E00},
      {"Alt+A, Num Lock on", 0x1E00, 0x28, 0, 0xA5, 0x1E00},
      {"Alt+A with Scroll Lock too", 0x1E00, 0x3B, 0, 0xA5, 0x1E00},
      {"Alt+P, capital", 0x1900, 0x2B, 0, 0x15, 0x1900},
      {"Alt+Q is no letter", 0x1000, 0x28, 1, ' ', 0x1000},
  };
  for (const Case& c : cases) {
    Key(c.word, 0, c.shift);
    const Event ev = NextEvent();
    EXPECT_EQ(ev.What, EvKey) << c.what;
    EXPECT_EQ(ev.Extended, c.extended) << c.what;
    EXPECT_EQ(ev.CharCode, c.char_code) << c.what;
    EXPECT_EQ(ev.KeyCode, c.key_code) << c.what;
  }
  // The keys were due at time 0, so the first pass found each one and no pause was made.
  EXPECT_TRUE(host.clock.sleeps.empty());
}

TEST_F(EventsTest, PolishLetterTable) {
  struct Letter {
    uint16_t key;
    uint8_t small, capital;
  };
  // ą ć ę ł ń ó ś ż ź §
  const Letter letters[] = {{0x1E00, 0xA5, 0xA4}, {0x2E00, 0x86, 0x8F},
                            {0x1200, 0xA9, 0xA8}, {0x2600, 0x88, 0x9D},
                            {0x3100, 0xE4, 0xE3}, {0x1800, 0xA2, 0xE0},
                            {0x1F00, 0x98, 0x97}, {0x2C00, 0xBE, 0xBD},
                            {0x2D00, 0xAB, 0x8D}, {0x1900, 0x15, 0x15}};
  for (const Letter& l : letters) {
    Key(l.key, 0, 0x28);
    EXPECT_EQ(NextEvent().CharCode, l.small) << std::hex << l.key;
    // 0x2B adds both Shift flags to the 0x28 (Alt and Num Lock) used for the small letter. The
    // last row of the table has no separate capital, so it expects 0x15 both times.
    Key(l.key, 0, 0x2B);
    const Event capital = NextEvent();
    EXPECT_EQ(capital.CharCode, l.capital) << std::hex << l.key;
    EXPECT_EQ(capital.Extended, 0);
    EXPECT_EQ(capital.KeyCode, l.key);
  }
}

// The event source and ReadKey take their keys off one keyboard, in the
// order they were typed. A key that ReadKey gave half of (the 0 of F1)
// keeps its scan code for ReadKey; the event source goes on with the next
// key, and a discard throws away both what is queued and that half.
TEST_F(EventsTest, EventsAndReadKeyShareOneKeyboard) {
  Key(KeyWord(0x1E, 'a'), 0);
  Key(platform::kKeyF1, 0);
  Key(KeyWord(0x30, 'b'), 0);
  Key(KeyWord(0x2E, 'c'), 0);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  // F1 is already half read, so the event source must skip its pending scan code and deliver 'b'.
  // The scan code is still there for the ReadKey that follows.
  const Event b = NextEvent();
  EXPECT_EQ(b.What, EvKey);
  EXPECT_EQ(b.CharCode, 'b');
  EXPECT_EQ(ReadKey(), platform::kScanF1);
  DiscardInput();
  EXPECT_FALSE(KeyPressed());

  Key(platform::kKeyF1, 0);
  Key(KeyWord(0x2E, 'c'), 0);
  EXPECT_EQ(ReadKey(), 0);
  DiscardInput();
  // Queued only after the discard. If the half-read F1 had survived, ReadKey would give its scan
  // code here; if the queue had survived, it would give 'c'.
  Key(KeyWord(0x30, 'b'), 0);
  EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(EventsTest, MousePressGivesScreenAndRegionPositions) {
  SetOutputRegion(5, 3, 70, 20);
  // Click counts from 0 and the event from 1, so column 10, row 4 becomes 11, 5. The local
  // position counts from 1 inside the region that starts at 5, 3: 11 - 5 + 1 = 7 and 5 - 3 + 1 =
  // 3.
  Click(10, 4, ButtonRight, 0);
  const Event ev = NextEvent();
  EXPECT_EQ(ev.What, EvMouse);
  EXPECT_EQ(ev.Buttons, ButtonRight);
  EXPECT_EQ(ev.MouseX, 11);
  EXPECT_EQ(ev.MouseY, 5);
  EXPECT_EQ(ev.LocalX, 7);
  EXPECT_EQ(ev.LocalY, 3);
}

TEST_F(EventsTest, ReleasesAreDroppedWithoutAPause) {
  // An entry with no button bits is a release or a move. Both are passed over within the same
  // pass, which is why the press behind them arrives with no sleep recorded.
  Click(3, 3, 0, 0);
  Click(4, 3, 0, 0);
  Click(7, 8, ButtonLeft, 0);
  const Event ev = NextEvent();
  EXPECT_EQ(ev.What, EvMouse);
  EXPECT_EQ(ev.MouseX, 8);
  EXPECT_EQ(ev.MouseY, 9);
  EXPECT_TRUE(host.clock.sleeps.empty());
}

TEST_F(EventsTest, QueuedMouseEntriesAfterAPressAreLost) {
  Click(1, 1, ButtonLeft, 0);
  Click(5, 5, ButtonRight, 0);
  Click(6, 6, ButtonLeft, 0);
  // Due later than the clicks, so the second call has to wait for it. Had the right or second left
  // click stayed queued, that call would return a mouse event at once.
  Key(KeyEsc, 500);
  EXPECT_EQ(NextEvent().What, EvMouse);
  const Event next = NextEvent();
  EXPECT_EQ(next.What, EvKey);
  EXPECT_EQ(next.KeyCode, KeyEsc);
  EXPECT_GE(host.clock.NowMs(), 500);
}

TEST_F(EventsTest, PressInTheTopLeftCornerIsEsc) {
  struct Case {
    int col0, row0;
    uint16_t buttons;
    bool esc;
  };
  // The hot corner is two cells wide and one high: columns 0 and 1 of row 0 count with any of the
  // buttons tried, while column 2 or row 1 gives an ordinary mouse event.
  const Case cases[] = {{0, 0, ButtonLeft, true},  {1, 0, ButtonRight, true},
                        {1, 0, ButtonBoth, true},  {2, 0, ButtonLeft, false},
                        {0, 1, ButtonLeft, false}};
  for (const Case& c : cases) {
    Click(c.col0, c.row0, c.buttons, 0);
    const Event ev = NextEvent();
    if (c.esc) {
      EXPECT_EQ(ev.What, EvKey) << c.col0 << "," << c.row0;
      EXPECT_EQ(ev.KeyCode, KeyEsc);
      // Extended and CharCode still hold the bytes of Buttons.
      EXPECT_EQ(ev.Extended, c.buttons & 0xFF);
      EXPECT_EQ(ev.CharCode, c.buttons >> 8);
    } else {
      EXPECT_EQ(ev.What, EvMouse) << c.col0 << "," << c.row0;
      EXPECT_EQ(ev.MouseX, c.col0 + 1);
    }
  }
}

TEST_F(EventsTest, ClearEventZeroesTheWholeRecord) {
  Event ev;
  // A nonzero fill, so that the byte comparison also catches a field or padding byte that
  // ClearEvent leaves alone.
  std::memset(&ev, 0xA5, sizeof ev);
  ClearEvent(ev);
  const std::vector<uint8_t> zero(sizeof ev, 0);
  EXPECT_EQ(std::memcmp(&ev, zero.data(), sizeof ev), 0);
  EXPECT_EQ(ev.What, EvNothing);
}

// The clock cells at row 1, columns 73 to 80, are one push of 8 cells.
int ClockPushes(const platform::testing::FakeConsole& console) {
  int n = 0;
  // Offsets count cells from 0 at the top-left corner, so column 73 of row 1 is 72. The comparison
  // adds 1 for a matching push and 0 for others.
  for (const auto& p : console.pushes) n += p.offset == 72 && p.count == 8;
  return n;
}

TEST_F(EventsTest, ClockIsWrittenOncePerSecond) {
  host.clock.SetLocalBase({2024, 5, 6, 9, 59, 0, 1});
  Key(KeyEsc, 3500);
  NextEvent();
  // Seconds 1, 2 and 3; second 0 is the one "shown" at start.
  EXPECT_EQ(ClockPushes(host.console), 3);
  EXPECT_EQ(Screen().Cells(73, 1, 8), Span("09:59:03", ClockAttr));
  for (int ms : host.clock.sleeps) EXPECT_EQ(ms, IdlePauseMs);
  EXPECT_EQ(host.clock.sleeps.size(), 55u);  // 55 * 64 ms >= 3500 ms

  // The second shown last is kept between calls.
  Key(KeyEsc, 3600);
  NextEvent();
  EXPECT_EQ(ClockPushes(host.console), 3);
}

TEST_F(EventsTest, ClockShowsAtOnceInAnyOtherSecondAndCrossesTheHour) {
  // Second 59 differs from the 0 held at start, so the first pass writes the clock; the second
  // write comes after 1000 ms, when the time rolls over to 00:00:00.
  host.clock.SetLocalBase({2024, 5, 6, 23, 59, 59, 1});
  Key(KeyEsc, 1100);
  NextEvent();
  EXPECT_EQ(ClockPushes(host.console), 2);
  EXPECT_EQ(Screen().Cells(73, 1, 8), Span("00:00:00", ClockAttr));
  // Nothing else of the screen was touched.
  EXPECT_EQ(host.console.pushes.size(), 2u);
}

TEST_F(EventsTest, HooksSeeIdlePassesAndEvents) {
  // Static, so the lambdas can use them without a capture; they are set to 0 below because statics
  // keep their values if the test is run again.
  static int idle_calls;
  static uint16_t seen_key;
  idle_calls = 0;
  seen_key = 0;
  IdleHook = [] { ++idle_calls; };
  // The hook gets the event by reference before the caller does, so its change from Esc to Enter
  // is what NextEvent returns.
  EventHook = [](Event& ev) {
    seen_key = ev.KeyCode;
    ev.KeyCode = KeyEnter;
  };
  Key(KeyEsc, 200);
  const Event ev = NextEvent();
  // Passes at 0, 64, 128 and 192 ms wait; the one at 256 ms finds the key.
  EXPECT_EQ(idle_calls, 5);
  EXPECT_EQ(seen_key, KeyEsc);
  EXPECT_EQ(ev.KeyCode, KeyEnter);
}

// --- status line ----------------------------------------------------------------

TEST_F(EventsTest, StatusLineLayoutAndDrawing) {
  StatusLine line;
  // Items are chained from the last to the first, each taking its successor. Layout starts at
  // column 2 and leaves one cell for the separator: "?" covers column 2, "Esc" columns 4 to 6. BX
  // and BY lie one past the item, hence 3 and 7.
  line.Init(NewStatusItem("?", 0, 0, NewStatusItem("Esc", KeyEsc, 0xDD04, nullptr)));
  EXPECT_EQ(CurrentStatusLine, &line);
  const StatusItem& first = *line.Items;
  const StatusItem& second = *first.Next;
  EXPECT_EQ(first.GetText().Str(), "?\xB3");
  EXPECT_EQ((std::vector<int>{first.Rect.AX, first.Rect.AY, first.Rect.BX,
                              first.Rect.BY}),
            (std::vector<int>{2, 25, 3, 26}));
  EXPECT_EQ((std::vector<int>{second.Rect.AX, second.Rect.BX}),
            (std::vector<int>{4, 7}));
  EXPECT_EQ(Cells(1, 25, 80),
            Span(" ?\xB3" "Esc\xB3" + std::string(73, ' '), ColorScheme[10]));
}

TEST_F(EventsTest, StatusLineTurnsClicksAndKeysIntoCommands) {
  StatusLine line;
  line.Init(NewStatusItem("?", 0, 0x1234, NewStatusItem("Esc", KeyEsc, 0xDD04, nullptr)));
  struct Case {
    const char* what;
    int col0, row0;  // -1: the key below
    uint16_t key;
    uint8_t what_kind;
    uint16_t command;
  };
  // Click positions count from 0, so row 24 here is screen row 25. A separator belongs to no item,
  // and a click on it stays a mouse event.
  const Case cases[] = {
      {"click on ?", 1, 24, 0, EvCommand, 0x1234},
      {"click on its separator", 2, 24, 0, EvMouse, 0},
      {"click on Esc", 3, 24, 0, EvCommand, 0xDD04},
      {"click right of the items", 20, 24, 0, EvMouse, 0},
      {"click on row 24", 1, 23, 0, EvMouse, 0},
      {"the item's key", -1, -1, KeyEsc, EvCommand, 0xDD04},
      {"another key", -1, -1, KeyEnter, EvKey, 0},
  };
  for (const Case& c : cases) {
    if (c.col0 >= 0) {
      Click(c.col0, c.row0, ButtonLeft, 0);
    } else {
      Key(c.key, 0);
    }
    const Event ev = NextEvent();
    EXPECT_EQ(ev.What, c.what_kind) << c.what;
    if (ev.What == EvCommand) {
      EXPECT_EQ(ev.Command, c.command) << c.what;
      EXPECT_EQ(ev.Origin, OriginStatusLine) << c.what;
      // What the command does not set keeps the mouse's or key's bytes.
      if (c.col0 >= 0) {
        EXPECT_EQ(ev.MouseY, 25) << c.what;
        EXPECT_EQ(ev.LocalX, c.col0 + 1) << c.what;
      }
    }
  }
}

TEST_F(EventsTest, StatusLinesStackAndTheLastGivesTheRowBack) {
  const std::vector<Cell> blank = Span(std::string(80, ' '), ColorScheme[10]);
  const std::vector<Cell> row_before = Cells(1, 25, 80);
  auto outer = std::make_unique<StatusLine>();
  outer->Init(NewStatusItem("Jeden", 0, 1, nullptr));
  auto inner = std::make_unique<StatusLine>();
  inner->Init(NewStatusItem("Dwa", 0, 2, NewStatusItem("Trzy", 0, 3, nullptr)));
  EXPECT_EQ(Screen().Text(1, 25, 11), " Dwa\xB3Trzy\xB3 ");
  EXPECT_EQ(inner->Previous, outer.get());

  // Destroying the inner line without calling Done must also make the outer one current and redraw
  // it.
  inner.reset();
  EXPECT_EQ(CurrentStatusLine, outer.get());
  EXPECT_EQ(Screen().Text(1, 25, 11), " Jeden\xB3    ");

  outer->Done();
  outer->Done();  // a second Done changes nothing
  EXPECT_EQ(CurrentStatusLine, nullptr);
  EXPECT_EQ(Cells(1, 25, 80), row_before);

  StatusLine empty;
  // A line with no items still takes over the whole row and blanks it, and Done must bring back
  // what was there.
  empty.Init(nullptr);
  EXPECT_EQ(Cells(1, 25, 80), blank);
  empty.Done();
  EXPECT_EQ(Cells(1, 25, 80), row_before);
}

TEST_F(EventsTest, StatusItemTextIsCutAtForty) {
  // The limit of 40 includes the separator: 45 characters fill it and the separator is lost, while
  // 39 leave just enough room for it.
  const auto item = NewStatusItem(std::string(45, 'x').c_str(), 0, 0, nullptr);
  EXPECT_EQ(item->GetText().Str(), std::string(40, 'x'));
  const auto fits = NewStatusItem(std::string(39, 'y').c_str(), 0, 0, nullptr);
  EXPECT_EQ(fits->GetText().Str(), std::string(39, 'y') + "\xB3");
}

}  // namespace
}  // namespace dialogs_test
