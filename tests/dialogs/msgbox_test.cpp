#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/controls/commands.h"
#include "dialogs/msgbox.h"
#include "platform/pc_keys.h"
#include "recfile/words.h"
#include "tests/dialogs/dialog_fixture.h"

namespace dialogs_test {
namespace {

// The network question of the record-file engine; the pictures below are
// its box and its report.
const ShortStr kQuestion(words::kBlockedQuestion);
constexpr uint16_t kQuestionFlags = 0x0302;

using MessageBoxTest = DialogTest;

TEST_F(MessageBoxTest, NetworkQuestionLayout) {
  IdleSnapshot shot(host.console);
  Key(KeyEsc, 100);
  EXPECT_EQ(MessageBox(kQuestion, kQuestionFlags), CmdCancel);
  ASSERT_TRUE(shot.Taken());
  const ScreenImage& s = shot.Image();
  const uint8_t frame = 0x07, text = 0x02, title = 0x0F;

  // Frame and title " Informacja " centred on the top line.
  EXPECT_EQ(s.Cells(20, 8, 40), Span(std::string("\xDA").append(13, '\xC4'), frame) +
                                    Span(" Informacja ", title) +
                                    Span(std::string(13, '\xC4') + "\xBF", frame));
  EXPECT_EQ(s.Cells(20, 17, 40),
            Span(std::string("\xC0").append(38, '\xC4') + "\xD9", frame));
  for (int r = 9; r <= 16; ++r) {
    EXPECT_EQ(s.At(20, r), (Cell{0xB3, frame})) << r;
    EXPECT_EQ(s.At(59, r), (Cell{0xB3, frame})) << r;
  }
  // The lines.
  EXPECT_EQ(s.Cells(BoxCol(1), BoxRow(1), 38),
            Span(std::string(14, ' ') + " NET Info" + std::string(15, ' '), text));
  EXPECT_EQ(s.Cells(BoxCol(7), BoxRow(2), 25), Span("DOST\xA8P BLOKOWANY SIECIOWO", text));
  EXPECT_EQ(s.Cells(BoxCol(1), BoxRow(3), 14), Span("Czy czekamy ? ", text));
  EXPECT_EQ(s.Cells(BoxCol(1), BoxRow(4), 38), Span(std::string(38, ' '), text));
  // "Tak" has the focus and is pressed in; "Nie" is raised.
  const uint8_t pressed = ButtonPalette[3], face = ColorScheme[10],
                shadow = ButtonPalette[1];
  EXPECT_EQ(s.Cells(BoxCol(7), BoxRow(7), 10),
            Span(" ", text) + Span("\xAF", pressed | 0x80) + Span("  Tak  ", pressed) +
                Span("\xAE", pressed | 0x80))
      << Show(s.Cells(BoxCol(7), BoxRow(7), 10));
  EXPECT_EQ(s.Cells(BoxCol(7), BoxRow(8), 10), Span(std::string(10, ' '), text));
  EXPECT_EQ(s.Cells(BoxCol(23), BoxRow(7), 10), Span("   Nie   ", face) + Span("\xDC", shadow));
  EXPECT_EQ(s.Cells(BoxCol(23), BoxRow(8), 10), Span(std::string(" ").append(9, '\xDF'), shadow));
  // The status line with its one item.
  EXPECT_EQ(s.Cells(1, 25, 80), Span(std::string(" ?\xB3").append(77, ' '), ColorScheme[10]));
}

TEST_F(MessageBoxTest, Answers) {
  struct Input {
    uint16_t key;  // 0: a click
    uint8_t shift;
    int col0, row0;
    uint16_t buttons;
  };
  auto key = [](uint16_t k, uint8_t shift = kNumLock) { return Input{k, shift, 0, 0, 0}; };
  auto click = [](int c0, int r0, uint16_t b) { return Input{0, 0, c0, r0, b}; };
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    uint16_t answer;
  };
  const Case cases[] = {
      {"Enter on the first button", {key(KeyEnter)}, CmdYes},
      {"Space on the first button", {key(KeySpace)}, CmdYes},
      {"n", {key(KeyN)}, CmdNo},
      {"N", {key(KeyCapitalN)}, CmdNo},
      {"t", {key(KeyT)}, CmdYes},
      {"Esc", {key(KeyEsc)}, CmdCancel},
      {"Ctrl+Q", {key(KeyCtrlQ, 0x24)}, CmdCancel},
      {"Tab, Enter", {key(KeyTab), key(KeyEnter)}, CmdNo},
      {"Right, Left, Enter", {key(KeyRight), key(KeyLeft), key(KeyEnter)}, CmdYes},
      {"other keys first", {key(KeyX), key(0x3C00), key(KeyN)}, CmdNo},
      {"right click", {click(BoxCol0(30), BoxRow0(4), ButtonRight)}, CmdCancel},
      {"both buttons", {click(70, 3, ButtonBoth)}, CmdOK},
      {"middle button", {click(BoxCol0(2), BoxRow0(2), ButtonMiddle)}, CmdOK},
      {"click on the focused Tak", {click(BoxCol0(9), BoxRow0(7), ButtonLeft)}, CmdYes},
      {"two clicks on Nie",
       {click(BoxCol0(23), BoxRow0(7), ButtonLeft), click(BoxCol0(31), BoxRow0(7), ButtonLeft)},
       CmdNo},
      {"click in the top-left corner", {click(0, 0, ButtonLeft)}, CmdCancel},
      {"click on the status item, then Esc",
       {click(1, 24, ButtonLeft), key(KeyEsc)},
       CmdCancel},
      {"click beside the buttons, then n",
       {click(BoxCol0(18), BoxRow0(7), ButtonLeft), key(KeyN)},
       CmdNo},
  };
  for (const Case& c : cases) {
    int64_t at = host.clock.NowMs();
    for (const Input& in : c.inputs) {
      at += 100;
      if (in.key != 0) {
        Key(in.key, at, in.shift);
      } else {
        Click(in.col0, in.row0, in.buttons, at);
      }
    }
    EXPECT_EQ(MessageBox(kQuestion, kQuestionFlags), c.answer) << c.what;
    EXPECT_EQ(host.console.KeysLeft(), 0u) << c.what;
  }
}

TEST_F(MessageBoxTest, KeysTypedBeforeTheBoxAreDiscarded) {
  Key(KeyN, 0);
  Key(platform::kKeyF1, 0);  // F1: a key without a character
  Key(KeyEnter, 0);
  Key(KeyEsc, 100);
  EXPECT_EQ(MessageBox(kQuestion, kQuestionFlags), CmdCancel);
}

TEST_F(MessageBoxTest, ClicksMadeBeforeTheBoxAreDiscarded) {
  // The second click of a double click on "Tak" (text column 7 of row 7 of
  // the standard box: screen column 28, row 15, 0-based 27 and 14) and a
  // right click: neither answers the box.
  Click(27, 14, ButtonLeft, 0);
  Click(27, 14, 0, 0);
  Click(5, 5, ButtonRight, 0);
  Key(KeyN, 100);
  EXPECT_EQ(MessageBox(kQuestion, kQuestionFlags), CmdNo);
}

TEST_F(MessageBoxTest, TimedBoxWaitsTwoAndAHalfSecondsAndLeavesKeys) {
  for (uint16_t flags : {uint16_t{0x0008}, uint16_t{0x0C09}, uint16_t{0x010F}}) {
    host.clock.sleeps.clear();
    const int64_t start = host.clock.NowMs();
    Key(KeyEnter, start + 1000);
    EXPECT_EQ(MessageBox("Za chwil\xA9 znikn\xA9", flags), CmdCancel) << flags;
    EXPECT_EQ(host.clock.sleeps, std::vector<int>{2500}) << flags;
    EXPECT_EQ(host.clock.NowMs() - start, 2500) << flags;
    EXPECT_EQ(host.console.KeysLeft(), 1u) << flags;
    platform::KeyEntry left{};
    ASSERT_TRUE(host.console.PollKey(&left));
    EXPECT_EQ(left.word, KeyEnter);
  }
}

TEST_F(MessageBoxTest, ErrorBoxIsRedAndTheColoursComeBack) {
  IdleSnapshot shot(host.console);
  Key(KeyEnter, 100);
  ErrorBox("\x03Nie mo\xBEna");  // Nie można
  ASSERT_TRUE(shot.Taken());
  const ScreenImage& s = shot.Image();
  const uint8_t red = ColorScheme[8];
  EXPECT_EQ(red, 0x4F);
  // Entries 4, 5 and 6 took entry 8 while the box was open.
  EXPECT_EQ((std::vector<uint8_t>(shot.Colors() + 4, shot.Colors() + 7)),
            (std::vector<uint8_t>{red, red, red}));
  EXPECT_EQ(s.Cells(20, 8, 40), Span(std::string("\xDA").append(16, '\xC4'), red) +
                                    Span(" B\x88\xA5" "d ", red) +
                                    Span(std::string(16, '\xC4') + "\xBF", red));
  EXPECT_EQ(s.Cells(BoxCol(1), BoxRow(1), 38),
            Span(std::string(14, ' ') + "Nie mo\xBEna" + std::string(15, ' '), red));
  // "OK" alone at column 15, focused: the cells around it in entry 8.
  const uint8_t pressed = ButtonPalette[3];
  EXPECT_EQ(s.Cells(BoxCol(15), BoxRow(7), 10),
            Span(" ", red) + Span("\xAF", pressed | 0x80) + Span("   OK  ", pressed) +
                Span("\xAE", pressed | 0x80))
      << Show(s.Cells(BoxCol(15), BoxRow(7), 10));
  EXPECT_EQ(s.Cells(BoxCol(15), BoxRow(8), 10), Span(std::string(10, ' '), red));
  EXPECT_TRUE(std::equal(ColorScheme, ColorScheme + kColorCount, kBuiltInColors));
}

TEST_F(MessageBoxTest, ScreenComesBackAfterTheBox) {
  const std::vector<Cell> before = Screen().cells;
  const CursorState cursor = GetCursorState();
  Key(KeyEsc, 100);
  MessageBox(kQuestion, kQuestionFlags);
  // Every cell comes back, the status row's and the clock's included.
  EXPECT_EQ(Screen().cells, before);
  EXPECT_EQ(GetCursorState(), cursor);
  EXPECT_EQ(TopWindow, nullptr);
  EXPECT_EQ(CurrentStatusLine, nullptr);
}

// The question on screens of other sizes: the box in the middle, the clock
// in the last eight columns of row 1, the status line on the last row, and
// every cell given back afterwards.
TEST(MessageBoxSizes, BoxInTheMiddleClockTopRightStatusLineAtTheBottom) {
  struct Case {
    int cols, rows;
    int box_col, box_row;  // top-left corner of the frame
  };
  const Case cases[] = {{80, 25, 20, 8}, {60, 30, 10, 10}, {120, 40, 40, 15},
                        {81, 26, 20, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    platform::testing::FakeHost host(c.cols, c.rows);
    LibraryState state;
    platform::testing::FakeConsole& con = host.console;
    PaintPattern(con);
    state.StartUp();
    std::vector<Cell> before;
    for (int row = 0; row < c.rows; ++row)
      for (int col = 0; col < c.cols; ++col) before.push_back(con.At(col, row));

    bool seen = false;
    std::string clock, status;
    Cell corner{}, left_of_corner{};
    host.clock.SetLocalBase({2024, 5, 6, 9, 59, 0, 1});
    host.clock.on_sleep = [&](int64_t now) {
      if (seen || now < 1500) return;
      seen = true;
      clock = con.RowText(0, c.cols - 8, 8);
      status = con.RowText(c.rows - 1, 0, 4);
      corner = con.At(c.box_col - 1, c.box_row - 1);
      left_of_corner = con.At(c.box_col - 2, c.box_row - 1);
    };
    host.console.QueueKey(KeyEsc, kNumLock, 2000);
    EXPECT_EQ(MessageBox(kQuestion, kQuestionFlags), CmdCancel);
    ASSERT_TRUE(seen);
    EXPECT_EQ(clock, "09:59:01");
    EXPECT_EQ(status, " ?\xB3 ");
    EXPECT_EQ(corner.ch, 0xDA);  // the frame's top-left corner
    EXPECT_NE(left_of_corner.ch, 0xC4);
    std::vector<Cell> after;
    for (int row = 0; row < c.rows; ++row)
      for (int col = 0; col < c.cols; ++col) after.push_back(con.At(col, row));
    EXPECT_EQ(after, before);
  }
}

TEST_F(MessageBoxTest, ButtonRows) {
  struct Case {
    uint16_t buttons;
    std::vector<std::pair<int, std::string>> faces;  // text column, face
  };
  const Case cases[] = {
      {0x0400, {{15, "   OK    "}}},
      {0x0900, {{7, "   Tak   "}, {23, " Porzu\x86  "}}},
      {0x0E00, {{3, "   Nie   "}, {15, "   OK    "}, {27, " Porzu\x86  "}}},
      {platform::kKeyShiftTab,
       {{0, "   Tak   "}, {9, "   Nie   "}, {18, "   OK    "}, {27, " Porzu\x86  "}}},
  };
  for (const Case& c : cases) {
    ScreenImage shown;
    host.clock.on_sleep = [&](int64_t) { shown = Screen(); };
    // Kind 10: timed, no title; the buttons stay raised.
    MessageBox("x", static_cast<uint16_t>(c.buttons | 0x000A));
    host.clock.on_sleep = nullptr;
    ASSERT_FALSE(shown.cells.empty());
    for (const auto& [col, face] : c.faces) {
      EXPECT_EQ(shown.Text(BoxCol(col), BoxRow(7), 9), face) << std::hex << c.buttons;
      EXPECT_EQ(shown.At(BoxCol(col), BoxRow(7)).attr, ColorScheme[10]);
    }
    // The last button's shadow stands beside it and below it.
    const int last = c.faces.back().first;
    EXPECT_EQ(shown.At(BoxCol(last + 9), BoxRow(7)).ch, 0xDC) << std::hex << c.buttons;
    EXPECT_EQ(shown.Text(BoxCol(last), BoxRow(8), 10), std::string(" ").append(9, '\xDF'));
  }
}

// What a timed box of kind 10 (no title of its own) shows, taken during its
// pause.
class TimedBoxTest : public DialogTest {
 protected:
  ScreenImage ShowTimed(const ShortStr& text, uint8_t x = 20, uint8_t y = 8,
                        uint8_t w = 40, uint8_t h = 10) {
    ScreenImage shown;
    host.clock.on_sleep = [&](int64_t) { shown = Screen(); };
    EXPECT_EQ(MessageBoxAt(x, y, w, h, text, 0x000A), CmdCancel);
    host.clock.on_sleep = nullptr;
    return shown;
  }
};

TEST_F(TimedBoxTest, TitleMarkup) {
  const ScreenImage s = ShowTimed("Tytu\x88\x07Linia");
  // "Tytuł" exactly, centred: 17 columns right of the corner.
  EXPECT_EQ(s.Text(36, 8, 7), "\xC4Tytu\x88\xC4");
  EXPECT_EQ(s.At(37, 8).attr, ColorScheme[6]);
  EXPECT_EQ(s.Text(BoxCol(1), BoxRow(1), 6), "Linia ");
  EXPECT_EQ(s.Text(BoxCol(1), BoxRow(2), 38), std::string(38, ' '));

  // Without markup a kind without a title shows a plain top line.
  const ScreenImage plain = ShowTimed("Linia");
  EXPECT_EQ(plain.Text(20, 8, 40), std::string("\xDA").append(38, '\xC4') + "\xBF");
}

TEST_F(TimedBoxTest, LinesAreCutToTheBox) {
  const std::string long_line(50, 'L');
  std::string text = "\x03" + long_line + "\r" + long_line;
  for (int i = 3; i <= 10; ++i) {
    text += '\r';
    text += static_cast<char>('0' + i % 10);
  }
  const ScreenImage s = ShowTimed(ShortStr(text));
  EXPECT_EQ(s.Text(20, BoxRow(1), 40), std::string("\xB3").append(38, 'L') + "\xB3");
  EXPECT_EQ(s.Text(20, BoxRow(2), 40), std::string("\xB3").append(38, 'L') + "\xB3");
  EXPECT_EQ(s.Text(BoxCol(1), BoxRow(8), 1), "8");
  // Lines 9 and 10 fall below the text area; the frame stays.
  EXPECT_EQ(s.Text(20, 17, 40), std::string("\xC0").append(38, '\xC4') + "\xD9");
}

TEST_F(TimedBoxTest, EmptyLinesAreSkippedButCounted) {
  const ScreenImage s = ShowTimed("A\r\rB\r");
  EXPECT_EQ(s.Text(BoxCol(1), BoxRow(1), 2), "A ");
  EXPECT_EQ(s.Text(BoxCol(1), BoxRow(2), 2), "  ");
  EXPECT_EQ(s.Text(BoxCol(1), BoxRow(3), 2), "B ");
  EXPECT_EQ(s.Text(BoxCol(1), BoxRow(4), 2), "  ");
}

TEST_F(MessageBoxTest, BoxWithoutButtonsEndsOnlyByEscOrMouseButtons) {
  const std::pair<uint16_t, uint16_t> closers[] = {
      {KeyEsc, CmdCancel}, {ButtonRight, CmdCancel}, {ButtonBoth, CmdOK},
      {ButtonMiddle, CmdOK}};
  for (const auto& [closer, answer] : closers) {
    const int64_t t = host.clock.NowMs();
    Key(KeyEnter, t + 100);
    Key(KeyN, t + 200);
    Click(BoxCol0(5), BoxRow0(3), ButtonLeft, t + 300);
    const int64_t last = t + 5000;
    if (closer == KeyEsc) {
      Key(KeyEsc, last);
    } else {
      Click(BoxCol0(5), BoxRow0(3), closer, last);
    }
    EXPECT_EQ(MessageBox("Bez przycisk\xA2w", BoxWarning), answer) << closer;
    EXPECT_GE(host.clock.NowMs(), last);
  }
}

TEST_F(MessageBoxTest, WithoutADisplayTheAnswerIsCancelAtOnce) {
  host.console.SetDisplay(false);
  Key(KeyEnter, 0);
  const size_t pushes = host.console.pushes.size();
  EXPECT_EQ(MessageBox(kQuestion, kQuestionFlags), CmdCancel);
  ErrorBox("B\x88\xA5" "d");
  EXPECT_EQ(host.console.pushes.size(), pushes);
  EXPECT_TRUE(host.clock.sleeps.empty());
  EXPECT_TRUE(std::equal(ColorScheme, ColorScheme + kColorCount, kBuiltInColors));
}

// Without a display each box says on the report stream what it would have
// shown, so that a log tells why a removal gave FALSE or the run ended.
TEST_F(MessageBoxTest, WithoutADisplayTheBoxIsReportedInLines) {
  const struct {
    const char* what;
    ShortStr text;
    uint16_t flags;
    std::string report;  // UTF-8
  } cases[] = {
      {"question", kQuestion, kQuestionFlags,
       "Informacja\nNET Info\nDOST\xC4\x98P BLOKOWANY SIECIOWO\nCzy czekamy ?\n"
       "(brak terminala: pytanie uznane za odrzucone)\n"},
      {"refusal", "\x03Pr\xA2" "ba usuni\xA9" "cia rekordu #-1", 0x0401,
       "B\xC5\x82\xC4\x85" "d\nPr\xC3\xB3" "ba usuni\xC4\x99" "cia rekordu #-1\n"},
      {"critical",
       "\x03" "B\x88\xA5" "d krytyczny\r\x03" "FileSize(a.dat)\r\x03IoResult #103"
       "\r\x03" "DosError #0",
       0x0401,
       "B\xC5\x82\xC4\x85" "d\nB\xC5\x82\xC4\x85" "d krytyczny\nFileSize(a.dat)\n"
       "IoResult #103\nDosError #0\n"},
      // The title a text brings; lines longer than the box stay whole;
      // empty lines are left out.
      {"own_title", ShortStr("Tytu\x88\x07" + std::string(50, 'x') + "\r\r  y  \r"), 0x0400,
       "Tytu\xC5\x82\n" + std::string(50, 'x') + "\ny\n"},
      // Control bytes show as the glyphs the box shows (ESC as a left
      // arrow, a line break inside the title as a note).
      {"controls", "T\x0D" "x\x07" "a\x1B[2Jb\rc\x07" "d", 0x0400,
       "T\xE2\x99\xAAx\na\xE2\x86\x90[2Jb\nc\xE2\x80\xA2" "d\n"},
      // A box with no title and no lines says nothing.
      {"empty", "", 0x0004, ""},
      // A timed box closes by itself: no answer was wanted.
      {"timed", "Koniec", BoxTimedError | BoxButtonYes,
       "B\xC5\x82\xC4\x85" "d\nKoniec\n"},
      {"confirm_no_button", "Nie?", BoxConfirm | BoxButtonNo,
       "Potwierd\xC5\xBA\nNie?\n(brak terminala: pytanie uznane za odrzucone)\n"},
  };
  host.console.SetDisplay(false);
  for (const auto& c : cases) {
    host.console.reports.clear();
    EXPECT_EQ(MessageBox(c.text, c.flags), CmdCancel) << c.what;
    EXPECT_EQ(host.console.reports, c.report) << c.what;
  }
  EXPECT_EQ(host.console.plain, "");
}

TEST_F(MessageBoxTest, BoxThatCannotBeShownAnswersCancel) {
  const std::vector<Cell> before = Screen().cells;
  EXPECT_EQ(MessageBoxAt(0, 8, 40, 10, "x", 0x0401), CmdCancel);
  EXPECT_EQ(MessageBoxAt(60, 20, 40, 10, "x", 0x0302), CmdCancel);
  EXPECT_EQ(Screen().cells, before);
  EXPECT_TRUE(std::equal(ColorScheme, ColorScheme + kColorCount, kBuiltInColors));
  EXPECT_EQ(CurrentStatusLine, nullptr);
}

}  // namespace
}  // namespace dialogs_test
