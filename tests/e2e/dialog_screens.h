// What recdrop's dialogs must show on an 80 x 25 screen, for the tests
// that run it in a tmux pane (on the terminal, and under wine on the
// Windows console): the data file's records, the console lines with the
// clock over them, the message boxes with their buttons, the wait window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp852.h"
#include "tests/e2e/tmux_session.h"
#include "tests/shown_words.h"

namespace e2e {

using SteadyClock = std::chrono::steady_clock;

inline const std::string kDataName = "2019W417.3";
constexpr int kRecordSize = 1024;
// A series of tries: 30, with 29 pauses of 50 ms between them.
constexpr int kSeriesMs = 29 * 50;

inline const std::string kBanner =
    "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417";
inline const std::string kFileLine = "Usuwanie danych z pliku " + kDataName;

// Record n: its number, then a letter of its own to the end.
inline std::string Record(int n) {
  std::string r = "Rekord nr " + std::to_string(n) + ";";
  r.resize(kRecordSize, static_cast<char>('a' + n % 26));
  return r;
}

inline std::string Records(int from, int to) {
  std::string bytes;
  for (int n = from; n <= to; ++n) bytes += Record(n);
  return bytes;
}

inline int64_t MsSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             SteadyClock::now() - start)
      .count();
}

// ---- What the pane must show -----------------------------------------------

// The clock the dialogs write at row 1, column 73, read off a captured
// screen; empty when row 1 holds none there.
inline std::string ClockOf(const std::vector<std::string>& screen) {
  static const std::regex kClock("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
  const std::string clock =
      screen[0].size() >= 80 ? screen[0].substr(72, 8) : std::string();
  return std::regex_match(clock, kClock) ? clock : std::string();
}

// The console lines from the top, with the clock over row 1.
inline Expected Console(const std::vector<std::string>& lines,
                        const std::string& clock) {
  Expected e;
  for (size_t i = 0; i < lines.size(); ++i)
    e.Line(static_cast<int>(i) + 1, lines[i]);
  e.Put(73, 1, clock);
  return e;
}

// A push button of width 9 whose face starts at screen column x, row y:
// raised with its shadow, or pressed in with the arrows at its ends.
inline void Button(Expected& e, int x, int y, std::string_view caption,
                   bool focused) {
  constexpr int kWidth = 9;
  // Centred; an odd spare cell goes after the caption of a raised button
  // and before that of a pressed one.
  const int inner = focused ? kWidth - 2 : kWidth;
  const int spare = inner - static_cast<int>(caption.size());
  std::string face(inner, ' ');
  face.replace(focused ? spare - spare / 2 : spare / 2, caption.size(),
               caption);
  if (focused) {
    e.Put(x, y, " \xAF" + face + "\xAE");  // » caption «
    e.Put(x, y + 1, std::string(kWidth + 1, ' '));
  } else {
    e.Put(x, y, face + "\xDC");                                // ▄
    e.Put(x, y + 1, std::string(" ").append(kWidth, '\xDF'));  // ▀
  }
}

// The standard message box over columns 20 to 59 and rows 8 to 17: a text
// column c and row r of it is screen column 20 + c and row 8 + r. The status
// line "?" stands on row 25 while it is open.
inline void StandardBox(Expected& e, std::string_view title) {
  e.Window(21, 9, 58, 16, title);
  e.Put(1, 25, " ?\xB3");
}

// What the question and the wait window are about, as their title names
// it: the data file and the number of the last line ("Nr :5": " 2019W417.3,
// nr 5 "), the file alone when the last line is no number's.
inline std::string SubjectTitle(const std::vector<std::string>& lines) {
  const std::string last = lines.empty() ? "" : lines.back();
  if (last.rfind("Nr :", 0) == 0)
    return " " + kDataName + ", nr " + last.substr(4, last.find(' ') - 4) + " ";
  return " " + kDataName + " ";
}

// The network question with the focus on "Tak" (0) or "Nie" (1), over the
// console lines; its title names the file and the number of the last line.
inline std::vector<std::string> QuestionScreen(
    const std::vector<std::string>& lines, const std::string& clock,
    int focus) {
  Expected e = Console(lines, clock);
  StandardBox(e, SubjectTitle(lines));
  const std::vector<std::string> question = shown::BoxLines(words::kBlockedQuestion);
  e.Put(35, 9, question[0]);   // centred: column 15
  e.Put(27, 10, question[1]);  // centred: column 7
  e.Put(21, 11, question[2]);
  Button(e, 27, 15, "Tak", focus == 0);
  Button(e, 43, 15, "Nie", focus == 1);
  return e.Utf8();
}

// The refusal of a negative position.
inline std::vector<std::string> RefusalScreen(
    const std::vector<std::string>& lines, const std::string& clock) {
  Expected e = Console(lines, clock);
  StandardBox(e,
              " B\x88\xA5"
              "d ");  // Błąd
  e.Put(26, 9,
        "Pr\xA2"
        "ba usuni\xA9"
        "cia rekordu #-1");  // Próba usunięcia
  Button(e, 35, 15, "OK", true);
  return e.Utf8();
}

// The pane with the console lines, and the clock while a dialog waits.
inline std::vector<std::string> LinesScreen(
    const std::vector<std::string>& lines, const std::string& clock) {
  return Console(lines, clock).Utf8();
}

// Cells of a captured row as code page 852 characters.
inline std::string CellsAt(const std::vector<std::string>& screen, int row,
                           int col, int count) {
  std::string cells = platform::Utf8ToCp852(screen[row - 1]);
  cells.resize(kCols, ' ');
  return cells.substr(col - 1, count);
}

// Whether the screen shows the wait window of a removal over the console
// lines: columns 19 to 57 and rows 8 to 15, the file and the number as its
// title, the message, the bar of 35 cells filling from the left, and under
// it the steps done of the total with the per cent and, once it can be
// told, the time left.
inline bool WaitWindowShown(const std::vector<std::string>& screen,
                            const std::vector<std::string>& lines) {
  static const std::regex kCount(
      "([0-9]+) z ([0-9]+) \\(([0-9]+)%\\)( +zostalo [0-9]+:[0-5][0-9])? *");
  const std::string bar = CellsAt(screen, 12, 21, 35);
  const std::string count = CellsAt(screen, 14, 21, 35);
  const size_t filled = std::min(bar.find_first_not_of('\xDB'), bar.size());
  std::smatch m;
  if (bar.find_first_not_of('\xB0', filled) != std::string::npos ||
      !std::regex_match(count, m, kCount))
    return false;
  // The per cent of the count, and the bar's cells of it.
  const int64_t done = std::stoll(m[1]), total = std::stoll(m[2]);
  if (total <= 0 || std::stoll(m[3]) != done * 100 / total ||
      static_cast<int64_t>(filled) != done * 35 / total)
    return false;
  Expected e = Console(lines, "");
  e.Window(20, 9, 56, 14, SubjectTitle(lines));
  e.Put(23, 10, "Usuwanie...");
  e.Put(21, 12, bar);  // █ then ░
  e.Put(21, 14, count);
  return screen == e.Utf8();
}

// Whether the screen shows the wait window of --czekaj over the console
// lines: the file and the number as its title, the message, the bar of the
// time waited, and under it the time left with the key that gives up.
inline bool LockWaitShown(const std::vector<std::string>& screen,
                          const std::vector<std::string>& lines) {
  static const std::regex kLeft("zostalo [0-9]+:[0-5][0-9], Esc: nie czekaj *");
  const std::string bar = CellsAt(screen, 12, 21, 35);
  const std::string left = CellsAt(screen, 14, 21, 35);
  const size_t filled = std::min(bar.find_first_not_of('\xDB'), bar.size());
  if (bar.find_first_not_of('\xB0', filled) != std::string::npos ||
      !std::regex_match(left, kLeft))
    return false;
  Expected e = Console(lines, "");
  e.Window(20, 9, 56, 14, SubjectTitle(lines));
  e.Put(23, 10, "Plik zajety, czekam na dostep");
  e.Put(21, 12, bar);
  e.Put(21, 14, left);
  return screen == e.Utf8();
}

// The seconds left that the wait window of --czekaj shows; -1 without one.
inline int LockWaitSecondsLeft(const std::vector<std::string>& screen) {
  static const std::regex kLeft("zostalo ([0-9]+):([0-5][0-9]),.*");
  std::smatch m;
  const std::string left = CellsAt(screen, 14, 21, 35);
  if (!std::regex_match(left, m, kLeft)) return -1;
  return std::stoi(m[1]) * 60 + std::stoi(m[2]);
}

// Waits until the pane shows what screen() gives for the clock the pane
// shows (empty when it shows none). While a dialog waits, its clock runs:
// then there must be one.
template <typename Screen>
bool WaitForDialogScreen(Tmux& tmux, Screen screen, bool dialog_waits) {
  return WaitFor([&] {
    const auto shown = tmux.Screen();
    const std::string clock = ClockOf(shown);
    return (!dialog_waits || !clock.empty()) && shown == screen(clock);
  });
}

inline bool WaitForQuestion(Tmux& tmux, const std::vector<std::string>& lines,
                            int focus) {
  return WaitForDialogScreen(
      tmux,
      [&](const std::string& clock) {
        return QuestionScreen(lines, clock, focus);
      },
      true);
}

// The console lines alone: a dialog that ended gave back the cells of its
// clock and status line.
inline bool WaitForLines(Tmux& tmux, const std::vector<std::string>& lines) {
  return WaitForDialogScreen(
      tmux, [&](const std::string&) { return LinesScreen(lines, ""); }, false);
}

// A run removing the first record of a file of count records, started in
// the pane: the wait window over its lines, then the lines of its end; the
// file keeps the other records.
inline void ExpectWaitWindowThenTheEnd(Tmux& tmux, const std::string& data,
                                       int count) {
  const std::vector<std::string> lines = {kBanner, kFileLine, "Nr :1"};
  ASSERT_TRUE(WaitFor([&] { return WaitWindowShown(tmux.Screen(), lines); }))
      << Dump(tmux.Screen());
  ASSERT_TRUE(WaitForLines(
      tmux, {kBanner, kFileLine, "Nr :1 TRUE", "Koniec usuwania", "rc=0"}))
      << Dump(tmux.Screen());
  const std::string after = ReadFile(data);
  ASSERT_EQ(after.size(), static_cast<size_t>(count - 1) * kRecordSize);
  EXPECT_EQ(after.substr(0, kRecordSize), Record(2));
  EXPECT_EQ(after.substr(after.size() - kRecordSize), Record(count));
}

}  // namespace e2e
