// The Windows console backend on a real console: a screen buffer of its
// own whose window lies inside the buffer, and the console input, written
// with records as the console writes them.
#include "platform/win32/win32_console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/byte_sink.h"
#include "platform/win32/win32_cells.h"
#include "tests/platform/win32/own_console.h"

namespace platform {
namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr int kBufferRows = 300;

using platform::testing::RanInAConsoleOfItsOwn;

SHORT S(int v) { return static_cast<SHORT>(v); }

class Win32ConsoleTest : public ::testing::Test {
 protected:
  // A buffer of 80 x 300 cells, blank in 0x07, with an 80 x 25 window whose
  // top row is row top of the buffer.
  void MakeBuffer(int top) {
    out = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    SMALL_RECT small{0, 0, kCols - 1, kRows - 1};
    ASSERT_TRUE(SetConsoleWindowInfo(out, TRUE, &small));
    ASSERT_TRUE(SetConsoleScreenBufferSize(out, COORD{kCols, kBufferRows}));
    SMALL_RECT window{0, S(top), kCols - 1, S(top + kRows - 1)};
    ASSERT_TRUE(SetConsoleWindowInfo(out, TRUE, &window));
    DWORD done = 0;
    FillConsoleOutputCharacterW(out, L' ', kCols * kBufferRows, COORD{0, 0},
                                &done);
    FillConsoleOutputAttribute(out, 0x07, kCols * kBufferRows, COORD{0, 0},
                               &done);
    in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    FlushConsoleInputBuffer(in);
  }
  void TearDown() override {
    if (out != nullptr) CloseHandle(out);
    if (in != nullptr) CloseHandle(in);
  }

  // Text at a cell of the buffer, in the attribute.
  void WriteAt(int x, int y, const std::u16string& text, WORD attr) {
    std::vector<CHAR_INFO> cells(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      cells[i].Char.UnicodeChar = static_cast<WCHAR>(text[i]);
      cells[i].Attributes = attr;
    }
    SMALL_RECT rect{S(x), S(y), S(x + static_cast<int>(text.size()) - 1), S(y)};
    ASSERT_TRUE(WriteConsoleOutputW(out, cells.data(),
                                    COORD{S(static_cast<int>(text.size())), 1},
                                    COORD{0, 0}, &rect));
  }
  // The cells of a row of the buffer.
  std::vector<ConsoleChar> RowAt(int y) {
    std::vector<CHAR_INFO> cells(kCols);
    SMALL_RECT rect{0, S(y), kCols - 1, S(y)};
    EXPECT_TRUE(ReadConsoleOutputW(out, cells.data(), COORD{kCols, 1},
                                   COORD{0, 0}, &rect));
    std::vector<ConsoleChar> row;
    for (const CHAR_INFO& c : cells)
      row.push_back(
          ConsoleChar{static_cast<char16_t>(c.Char.UnicodeChar), c.Attributes});
    return row;
  }
  std::u16string TextAt(int y) {
    std::u16string text;
    for (const ConsoleChar& c : RowAt(y)) text += c.ch == 0 ? u' ' : c.ch;
    while (!text.empty() && text.back() == u' ') text.pop_back();
    return text;
  }
  CONSOLE_SCREEN_BUFFER_INFO Info() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    EXPECT_TRUE(GetConsoleScreenBufferInfo(out, &info));
    return info;
  }
  // A screen row of code page 852 text in an attribute, as the screen
  // layer pushes it.
  static std::vector<Cell> Row(const std::string& text, uint8_t attr) {
    std::vector<Cell> cells(kCols, Cell{' ', attr});
    for (size_t i = 0; i < text.size(); ++i)
      cells[i].ch = static_cast<uint8_t>(text[i]);
    return cells;
  }
  void WriteInput(const std::vector<INPUT_RECORD>& records) {
    DWORD done = 0;
    ASSERT_TRUE(WriteConsoleInputW(in, records.data(),
                                   static_cast<DWORD>(records.size()), &done));
  }

  HANDLE out = nullptr;
  HANDLE in = nullptr;
};

INPUT_RECORD Key(bool down, WORD vk, WORD scan, wchar_t ch, DWORD state) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.wVirtualScanCode = scan;
  r.Event.KeyEvent.uChar.UnicodeChar = ch;
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

INPUT_RECORD Mouse(int x, int y, DWORD buttons, DWORD flags) {
  INPUT_RECORD r{};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwMousePosition = COORD{S(x), S(y)};
  r.Event.MouseEvent.dwButtonState = buttons;
  r.Event.MouseEvent.dwEventFlags = flags;
  return r;
}

TEST_F(Win32ConsoleTest, StartsFromWhatTheWindowShowsAtItsPlaceInTheBuffer) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(100);
  WriteAt(0, 99, u"above the window", 0x07);
  WriteAt(0, 100, u"C:\\>recdrop", 0x07);
  WriteAt(70, 124, u"\u0141\u00F3d\u017A \u2502\u20AC", 0x1F);
  SetConsoleCursorPosition(out, COORD{11, 101});
  Win32Console con(out, in);
  ASSERT_TRUE(con.Start());
  EXPECT_EQ(con.Cols(), kCols);
  EXPECT_EQ(con.Rows(), kRows);
  EXPECT_EQ(con.Top(), 100);
  std::vector<Cell> cells(kCols * kRows);
  con.ReadCells(cells.data());
  const std::string first = "C:\\>recdrop";
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(cells[i], (Cell{static_cast<uint8_t>(first[i]), 0x07}));
  // Łódź, the frame's side, and '?' for what code page 852 lacks.
  const std::vector<Cell> last(cells.begin() + 24 * kCols + 70,
                               cells.begin() + 24 * kCols + 77);
  EXPECT_EQ(last, (std::vector<Cell>{{0x9D, 0x1F},
                                     {0xA2, 0x1F},
                                     {'d', 0x1F},
                                     {0xAB, 0x1F},
                                     {' ', 0x1F},
                                     {0xB3, 0x1F},
                                     {'?', 0x1F}}));
  int col = -1, row = -1;
  con.GetCursorPos(&col, &row);
  EXPECT_EQ(col, 11);
  EXPECT_EQ(row, 1);
  con.Restore();
}

TEST_F(Win32ConsoleTest, PushesLandAtTheWindowsPlaceInTheBuffer) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(100);
  WriteAt(0, 101, u"kept", 0x07);
  Win32Console con(out, in);
  ASSERT_TRUE(con.Start());
  // Two cells across the end of the window's first row.
  const Cell two[] = {{0xDA, 0x1F}, {0xBF, 0x4F}};
  con.PushCells(kCols - 1, 2, two);
  EXPECT_EQ(RowAt(100)[kCols - 1], (ConsoleChar{u'\u250C', 0x1F}));
  EXPECT_EQ(RowAt(101)[0], (ConsoleChar{u'\u2510', 0x4F}));
  EXPECT_EQ(TextAt(101), u"\u2510ept");
  // Nothing outside the window is touched, cells past its end are dropped.
  const std::vector<Cell> row = Row("Nr :5 TRUE", 0x07);
  con.PushCells(24 * kCols, 2 * kCols, row.data());
  EXPECT_EQ(TextAt(124), u"Nr :5 TRUE");
  EXPECT_EQ(TextAt(125), u"");
  EXPECT_EQ(TextAt(99), u"");
  con.Restore();
}

TEST_F(Win32ConsoleTest, ScrolledRowsStayInTheBufferAboveTheWindow) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(100);
  Win32Console con(out, in);
  ASSERT_TRUE(con.Start());
  for (int r = 0; r < kRows; ++r) {
    const std::vector<Cell> row = Row("line " + std::to_string(r), 0x07);
    con.PushCells(r * kCols, kCols, row.data());
  }
  con.SetCursorPos(0, kRows - 1);
  con.ScrollUp(3);
  EXPECT_EQ(con.Top(), 103);
  EXPECT_EQ(Info().srWindow.Top, 103);
  EXPECT_EQ(TextAt(100), u"line 0");
  EXPECT_EQ(TextAt(102), u"line 2");
  EXPECT_EQ(TextAt(103), u"line 3");
  // The rows that came in are blank, in the screen's cells too.
  EXPECT_EQ(TextAt(125), u"");
  EXPECT_EQ(TextAt(127), u"");
  std::vector<Cell> cells(kCols * kRows);
  con.ReadCells(cells.data());
  EXPECT_EQ(cells[0].ch, 'l');
  EXPECT_EQ(cells[21 * kCols + 5].ch, '2');  // "line 24" three rows up
  EXPECT_EQ(cells[22 * kCols], (Cell{' ', 0x07}));
  // The cursor stays on the window's row, which moved with it.
  EXPECT_EQ(Info().dwCursorPosition.Y, 103 + kRows - 1);
  // What follows lands in the moved window.
  const std::vector<Cell> row = Row("Koniec usuwania", 0x07);
  con.PushCells((kRows - 1) * kCols, kCols, row.data());
  EXPECT_EQ(TextAt(127), u"Koniec usuwania");
  con.Restore();
}

TEST_F(Win32ConsoleTest, AtTheEndOfTheBufferItsRowsMoveUp) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(kBufferRows - kRows);
  const int top = kBufferRows - kRows;
  WriteAt(0, 0, u"oldest", 0x07);
  WriteAt(0, 2, u"older", 0x07);
  Win32Console con(out, in);
  ASSERT_TRUE(con.Start());
  for (int r = 0; r < kRows; ++r) {
    const std::vector<Cell> row = Row("line " + std::to_string(r), 0x07);
    con.PushCells(r * kCols, kCols, row.data());
  }
  con.ScrollUp(2);
  EXPECT_EQ(con.Top(), top);
  EXPECT_EQ(Info().srWindow.Top, top);
  EXPECT_EQ(TextAt(0), u"older");
  EXPECT_EQ(TextAt(top - 2), u"line 0");
  EXPECT_EQ(TextAt(top - 1), u"line 1");
  EXPECT_EQ(TextAt(top), u"line 2");
  EXPECT_EQ(TextAt(kBufferRows - 1), u"");
  con.Restore();
}

TEST_F(Win32ConsoleTest, CursorAtTheWindowsPlaceWithItsShape) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(100);
  CONSOLE_CURSOR_INFO start{25, TRUE};
  SetConsoleCursorInfo(out, &start);
  Win32Console con(out, in);
  ASSERT_TRUE(con.Start());
  const uint16_t found = con.GetCursorShape();

  con.SetCursorPos(5, 7);
  EXPECT_EQ(Info().dwCursorPosition.X, 5);
  EXPECT_EQ(Info().dwCursorPosition.Y, 107);

  struct Shape {
    uint16_t code;
    DWORD size;
    BOOL visible;
  };
  const Shape shapes[] = {{0x0607, 20, TRUE},
                          {0x0507, 50, TRUE},
                          {0x0007, 100, TRUE},
                          {kCursorHidden, 100, FALSE},
                          {found, 25, TRUE}};
  for (const Shape& s : shapes) {
    con.SetCursorShape(s.code);
    CONSOLE_CURSOR_INFO info{};
    ASSERT_TRUE(GetConsoleCursorInfo(out, &info));
    EXPECT_EQ(info.dwSize, s.size) << std::hex << s.code;
    EXPECT_EQ(info.bVisible != 0, s.visible != 0) << std::hex << s.code;
    EXPECT_EQ(con.GetCursorShape(), s.code);
  }
  // Put back as it was found, after any shape.
  con.SetCursorShape(kCursorHidden);
  con.Restore();
  CONSOLE_CURSOR_INFO info{};
  ASSERT_TRUE(GetConsoleCursorInfo(out, &info));
  EXPECT_EQ(info.dwSize, 25u);
  EXPECT_TRUE(info.bVisible);
}

TEST_F(Win32ConsoleTest, KeysAndMousePressesFromTheConsoleInput) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(100);
  Win32Console con(out, in);
  ASSERT_TRUE(con.Start());
  KeyEntry key{};
  MouseEntry mouse{};
  EXPECT_FALSE(con.KeyWaiting());
  EXPECT_FALSE(con.PollKey(&key));
  EXPECT_FALSE(con.PollMouse(&mouse));

  WriteInput({Key(true, VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED),
              Key(true, 'I', 0x17, 0x09, LEFT_CTRL_PRESSED),
              Key(false, 'I', 0x17, 0x09, LEFT_CTRL_PRESSED),
              Key(false, VK_CONTROL, 0x1D, 0, 0),
              Mouse(13, 105, FROM_LEFT_1ST_BUTTON_PRESSED, 0),
              Mouse(14, 105, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED),
              Mouse(14, 105, 0, 0), Key(true, VK_F1, 0x3B, 0, NUMLOCK_ON)});
  EXPECT_TRUE(con.KeyWaiting());
  ASSERT_TRUE(con.PollKey(&key));
  EXPECT_EQ(key.word, 0x1709);
  EXPECT_EQ(key.shift, 0x04);
  ASSERT_TRUE(con.PollKey(&key));
  EXPECT_EQ(key.word, 0x3B00);
  EXPECT_EQ(key.shift, 0x20);
  EXPECT_FALSE(con.PollKey(&key));

  ASSERT_TRUE(con.PollMouse(&mouse));
  EXPECT_EQ(mouse.col, 13);
  EXPECT_EQ(mouse.row, 5);
  EXPECT_EQ(mouse.buttons, 1);
  ASSERT_TRUE(con.PollMouse(&mouse));
  EXPECT_EQ(mouse.col, 14);
  EXPECT_EQ(mouse.buttons, 0);
  EXPECT_FALSE(con.PollMouse(&mouse));
  EXPECT_EQ(con.MouseButtons(), 2);

  // A key held down repeats.
  INPUT_RECORD held = Key(true, 'A', 0x1E, u'a', 0);
  held.Event.KeyEvent.wRepeatCount = 3;
  WriteInput({held});
  int count = 0;
  while (con.PollKey(&key)) {
    EXPECT_EQ(key.word, 0x1E61);
    ++count;
  }
  EXPECT_EQ(count, 3);
  con.Restore();
}

TEST_F(Win32ConsoleTest, ModesWhileTheConsoleIsTakenAndAfter) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(100);
  const DWORD before = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                       ENABLE_ECHO_INPUT | ENABLE_QUICK_EDIT_MODE |
                       ENABLE_EXTENDED_FLAGS;
  ASSERT_TRUE(SetConsoleMode(in, before));
  DWORD out_before = 0;
  ASSERT_TRUE(GetConsoleMode(out, &out_before));
  Win32Console con(out, in);
  ASSERT_TRUE(con.Start());
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(in, &mode));
  EXPECT_TRUE(mode & ENABLE_MOUSE_INPUT);
  EXPECT_TRUE(mode & ENABLE_PROCESSED_INPUT);  // Ctrl+C asks to end
  EXPECT_FALSE(mode & ENABLE_QUICK_EDIT_MODE);
  EXPECT_FALSE(mode & ENABLE_LINE_INPUT);
  EXPECT_FALSE(mode & ENABLE_ECHO_INPUT);
  con.Restore();
  ASSERT_TRUE(GetConsoleMode(in, &mode));
  EXPECT_EQ(mode, before);
  ASSERT_TRUE(GetConsoleMode(out, &mode));
  EXPECT_EQ(mode, out_before);
  // Once put back, a second time changes nothing.
  ASSERT_TRUE(SetConsoleMode(in, ENABLE_PROCESSED_INPUT));
  con.Restore();
  ASSERT_TRUE(GetConsoleMode(in, &mode));
  EXPECT_EQ(mode, static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
}

// A way out while windows are open: the console lines under the windows
// come back, and the cursor goes to the start of the line after the
// console text's cursor, the window scrolling when that is past its end.
TEST_F(Win32ConsoleTest, AWayOutInsideWindowsShowsTheLinesUnderThem) {
  if (RanInAConsoleOfItsOwn()) return;
  struct Case {
    int cursor_col, cursor_row;
    int top_after, cursor_after;  // window top, cursor row in the window
  };
  const Case cases[] = {
      {5, 2, 100, 3},                  // after "Nr :5": the next line
      {0, 3, 100, 3},                  // at the start of a line: there
      {7, kRows - 1, 101, kRows - 1},  // on the last row: one more row
  };
  for (const Case& c : cases) {
    MakeBuffer(100);
    Win32Console con(out, in);
    ASSERT_TRUE(con.Start());
    std::vector<Cell> lines;
    for (int r = 0; r < kRows; ++r) {
      const std::vector<Cell> row = Row("line " + std::to_string(r), 0x07);
      lines.insert(lines.end(), row.begin(), row.end());
    }
    con.PushCells(0, kCols * kRows, lines.data());
    con.SetLinesUnderWindows(lines.data(), kCols, kRows, c.cursor_col,
                             c.cursor_row);
    // A window over the lines.
    for (int r = 8; r <= 16; ++r) {
      const std::vector<Cell> box = Row(std::string(40, '\xB0'), 0x1F);
      con.PushCells(r * kCols, kCols, box.data());
    }
    con.Restore();
    EXPECT_EQ(Info().srWindow.Top, c.top_after);
    EXPECT_EQ(TextAt(112), u"line 12");
    EXPECT_EQ(RowAt(108)[0], (ConsoleChar{u'l', 0x07}));
    EXPECT_EQ(Info().dwCursorPosition.X, 0);
    EXPECT_EQ(Info().dwCursorPosition.Y, c.top_after + c.cursor_after);
    CloseHandle(out);
    CloseHandle(in);
    out = in = nullptr;
  }
}

TEST_F(Win32ConsoleTest, AWayOutAfterTheWindowsLeavesTheScreen) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(100);
  Win32Console con(out, in);
  ASSERT_TRUE(con.Start());
  const std::vector<Cell> lines = Row("Nr :5", 0x07);
  con.PushCells(0, kCols, lines.data());
  con.SetLinesUnderWindows(lines.data(), kCols, 1, 5, 0);
  con.SetLinesUnderWindows(nullptr, kCols, 1, 5, 0);
  const std::vector<Cell> later = Row("Nr :5 FALSE", 0x07);
  con.PushCells(0, kCols, later.data());
  con.SetCursorPos(11, 0);
  con.Restore();
  EXPECT_EQ(TextAt(100), u"Nr :5 FALSE");
  EXPECT_EQ(Info().dwCursorPosition.X, 11);
  EXPECT_EQ(Info().dwCursorPosition.Y, 100);
}

TEST_F(Win32ConsoleTest, NoConsoleScreenBufferNoConsole) {
  if (RanInAConsoleOfItsOwn()) return;
  HANDLE file =
      CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  Win32Console con(file, file);
  EXPECT_FALSE(con.Start());
  CloseHandle(file);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A sink that keeps what it is given, for the lines of a console whose
// standard output is redirected.
class KeptSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Standard output redirected: the console's own buffer shows none of the
// pushes; while windows are open a buffer of the program's own is active
// and shows the screen (what the console showed at start, the lines of the
// run, the window over them); afterwards the console's buffer is active
// again as it was. The lines go to the stream.
TEST_F(Win32ConsoleTest, RedirectedLinesWindowsInABufferOfTheirOwn) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(100);
  ASSERT_TRUE(SetConsoleActiveScreenBuffer(out));
  WriteAt(0, 100, u"C:\\>recdrop 2019W417.3 5 >wynik.txt", 0x07);
  SetConsoleCursorPosition(out, COORD{0, 101});
  KeptSink lines;
  Win32Console con(out, in, &lines);
  ASSERT_TRUE(con.Start());
  EXPECT_TRUE(con.TakesLines());
  EXPECT_EQ(con.Drawn(), nullptr);
  con.WritePlain("Nr :5 ");
  const std::vector<Cell> line = Row("Nr :5", 0x07);
  con.PushCells(kCols, kCols, line.data());
  con.SetCursorPos(6, 1);
  EXPECT_EQ(lines.text, "Nr :5 ");
  EXPECT_EQ(TextAt(101), u"");
  EXPECT_EQ(Info().dwCursorPosition.X, 0);

  std::vector<Cell> screen(kCols * kRows);
  con.ReadCells(screen.data());
  con.SetLinesUnderWindows(screen.data(), kCols, kRows, 6, 1);
  const HANDLE own = con.Drawn();
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own, out);
  const std::vector<Cell> box = Row(std::string(40, '\xB0'), 0x1F);
  con.PushCells(8 * kCols, kCols, box.data());
  auto text_of = [&](HANDLE h, int y) {
    std::vector<CHAR_INFO> cells(kCols);
    SMALL_RECT rect{0, S(y), kCols - 1, S(y)};
    EXPECT_TRUE(ReadConsoleOutputW(h, cells.data(), COORD{kCols, 1},
                                   COORD{0, 0}, &rect));
    std::u16string t;
    for (const CHAR_INFO& c : cells)
      t += c.Char.UnicodeChar == 0 ? u' ' : static_cast<char16_t>(c.Char.UnicodeChar);
    while (!t.empty() && t.back() == u' ') t.pop_back();
    return t;
  };
  EXPECT_EQ(text_of(own, 0), u"C:\\>recdrop 2019W417.3 5 >wynik.txt");
  EXPECT_EQ(text_of(own, 1), u"Nr :5");
  EXPECT_EQ(text_of(own, 8), std::u16string(40, u'\u2591'));
  EXPECT_EQ(TextAt(108), u"");
  // The process's console now shows the program's buffer: a new handle
  // to the console's output opens the active one.
  const HANDLE active = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(text_of(active, 8), std::u16string(40, u'\u2591'));
  CloseHandle(active);

  con.SetLinesUnderWindows(nullptr, kCols, kRows, 6, 1);
  EXPECT_EQ(con.Drawn(), nullptr);
  const HANDLE again = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(text_of(again, 100), u"C:\\>recdrop 2019W417.3 5 >wynik.txt");
  EXPECT_EQ(text_of(again, 101), u"");
  CloseHandle(again);
  con.WritePlain("TRUE\n");
  EXPECT_EQ(lines.text, "Nr :5 TRUE\n");
  con.Restore();
}

// The window made smaller and larger while the program draws: the screen
// is drawn anew from the window's top-left, cut to it.
TEST_F(Win32ConsoleTest, ASizeChangeDrawsTheScreenAgainCutToTheWindow) {
  if (RanInAConsoleOfItsOwn()) return;
  MakeBuffer(100);
  Win32Console con(out, in);
  ASSERT_TRUE(con.Start());
  for (int r = 0; r < kRows; ++r) {
    const std::vector<Cell> row = Row(std::string(kCols - 1, 'a' + r), 0x07);
    con.PushCells(r * kCols, kCols, row.data());
  }
  // A smaller window at the top of the buffer: what it shows is drawn
  // there, and nothing outside it.
  SMALL_RECT smaller{0, 0, 59, 19};
  ASSERT_TRUE(SetConsoleWindowInfo(out, TRUE, &smaller));
  DWORD done = 0;
  FillConsoleOutputCharacterW(out, L' ', kCols * kBufferRows, COORD{0, 0},
                              &done);
  INPUT_RECORD size{};
  size.EventType = WINDOW_BUFFER_SIZE_EVENT;
  size.Event.WindowBufferSizeEvent.dwSize = COORD{kCols, kBufferRows};
  WriteInput({size});
  KeyEntry key;
  EXPECT_FALSE(con.PollKey(&key));
  EXPECT_EQ(con.Top(), 0);
  EXPECT_EQ(con.WindowCols(), 60);
  EXPECT_EQ(con.WindowRows(), 20);
  EXPECT_EQ(TextAt(0), std::u16string(60, u'a'));
  EXPECT_EQ(TextAt(19), std::u16string(60, u't'));
  EXPECT_EQ(TextAt(20), u"");
  // Larger again, lower in the buffer: all of it, at the new place.
  SMALL_RECT larger{0, 50, kCols - 1, 50 + kRows - 1};
  ASSERT_TRUE(SetConsoleWindowInfo(out, TRUE, &larger));
  WriteInput({size});
  EXPECT_FALSE(con.KeyWaiting());
  EXPECT_EQ(con.Top(), 50);
  EXPECT_EQ(TextAt(50), std::u16string(kCols - 1, u'a'));
  EXPECT_EQ(TextAt(74), std::u16string(kCols - 1, u'y'));
  con.Restore();
}

}  // namespace
}  // namespace platform
