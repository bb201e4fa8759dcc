// What the dialog tests share: the in-memory console (80 x 25, filled with
// a recognisable pattern) behind the real screen layer and window library,
// the library's global state set up and put back (LibraryState), and
// helpers that read cells in the 1-based screen coordinates the dialogs
// speak.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/controls.h"
#include "dialogs/controls/modal.h"
#include "dialogs/events/events.h"
#include "dialogs/msgbox.h"
#include "tests/support/fake_host.h"
#include "screen/screen.h"
#include "screen/window/window.h"
#include "settings/colors.h"
#include "tests/dialogs/library_state.h"

namespace dialogs_test {

// The standard box: frame over columns 20 to 59 and rows 8 to 17, so text
// column c and row r of a dialog there lie at screen column 20 + c, row
// 8 + r (1-based), or at 0-based console position 19 + c, 7 + r for clicks.
constexpr int kBoxX = 20, kBoxY = 8;
constexpr int BoxCol(int c) { return kBoxX + c; }
constexpr int BoxRow(int r) { return kBoxY + r; }
constexpr int BoxCol0(int c) { return BoxCol(c) - 1; }
constexpr int BoxRow0(int r) { return BoxRow(r) - 1; }

// A run of cells in one attribute.
inline std::vector<Cell> Span(const std::string& chars, uint8_t attr) {
  std::vector<Cell> cells;
  for (char c : chars) cells.push_back(Cell{static_cast<uint8_t>(c), attr});
  return cells;
}

inline std::vector<Cell> operator+(std::vector<Cell> a,
                                   const std::vector<Cell>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Shows a run as text and attributes, for failure messages.
inline std::string Show(const std::vector<Cell>& cells) {
  std::string chars, attrs;
  for (const Cell& c : cells) {
    chars.push_back(static_cast<char>(c.ch));
    static const char* hex = "0123456789ABCDEF";
    attrs += {' ', hex[c.attr >> 4], hex[c.attr & 15]};
  }
  return "\"" + chars + "\" attrs" + attrs;
}

// A key word with the character in the low byte.
constexpr uint16_t KeyWord(uint8_t scan, char ch) {
  return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(ch));
}
constexpr uint16_t KeyN = KeyWord(0x31, 'n');
constexpr uint16_t KeyCapitalN = KeyWord(0x31, 'N');
constexpr uint16_t KeyT = KeyWord(0x14, 't');
constexpr uint16_t KeyX = KeyWord(0x2D, 'x');
constexpr uint16_t KeyCtrlQ = platform::kKeyCtrlQ;
constexpr uint8_t kNumLock = 0x20;

// The 80 x 25 cells a console shows, read in 1-based columns and rows.
struct ScreenImage {
  explicit ScreenImage(const platform::testing::FakeConsole& console) {
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) cells.push_back(console.At(col, row));
  }
  ScreenImage() = default;

  Cell At(int col, int row) const { return cells[(row - 1) * 80 + col - 1]; }
  std::vector<Cell> Cells(int col, int row, int count) const {
    auto first = cells.begin() + (row - 1) * 80 + col - 1;
    return std::vector<Cell>(first, first + count);
  }
  std::string Text(int col, int row, int count) const {
    std::string s;
    for (const Cell& c : Cells(col, row, count)) s.push_back(static_cast<char>(c.ch));
    return s;
  }

  std::vector<Cell> cells;
};

// Fills a console with letters that change with the column and row and
// attributes that change with the row, so that a cell a dialog should have
// put back and did not shows.
inline void PaintPattern(platform::testing::FakeConsole& con) {
  for (int row = 0; row < con.Rows(); ++row)
    for (int col = 0; col < con.Cols(); ++col)
      con.Put(col, row, Cell{static_cast<uint8_t>('a' + (col + row) % 26),
                             static_cast<uint8_t>(0x10 + row % 8)});
}

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() {
    PaintPattern(host.console);
    state.StartUp();
  }

  ScreenImage Screen() const { return ScreenImage(host.console); }
  std::vector<Cell> Cells(int col, int row, int count) const {
    return Screen().Cells(col, row, count);
  }
  Cell At(int col, int row) const { return Screen().At(col, row); }

  // A key, or a mouse press at a 0-based position as the console reports
  // it, arriving at the given time.
  void Key(uint16_t word, int64_t at_ms, uint8_t shift = kNumLock) {
    host.console.QueueKey(word, shift, at_ms);
  }
  void Click(int col0, int row0, uint16_t buttons, int64_t at_ms) {
    host.console.QueueMouse(col0, row0, buttons, at_ms);
  }

  platform::testing::FakeHost host;
  LibraryState state;  // after the host: put back while the host is there
};

// What the console showed, and the colour table, on the first idle pass of
// the event loop: a look at a dialog while it waits.
class IdleSnapshot {
 public:
  explicit IdleSnapshot(const platform::testing::FakeConsole& console) {
    console_ = &console;
    taken_ = false;
    IdleHook = &Take;
  }
  ~IdleSnapshot() { IdleHook = nullptr; }
  IdleSnapshot(const IdleSnapshot&) = delete;
  IdleSnapshot& operator=(const IdleSnapshot&) = delete;

  bool Taken() const { return taken_; }
  const ScreenImage& Image() const { return image_; }
  const uint8_t* Colors() const { return colors_; }

 private:
  static void Take() {
    if (taken_) return;
    taken_ = true;
    image_ = ScreenImage(*console_);
    std::memcpy(colors_, ColorScheme, kColorCount);
  }

  static inline const platform::testing::FakeConsole* console_ = nullptr;
  static inline bool taken_ = false;
  static inline ScreenImage image_;
  static inline uint8_t colors_[kColorCount] = {};
};

// A control of any kind, taking its events through ControlGetEvent; it
// counts its draws and, given a log, writes its id there when destroyed.
class Probe : public DialogControl {
 public:
  Probe(uint8_t kind, std::vector<int>* log = nullptr, int id = 0)
      : log_(log), id_(id) {
    Init();
    ControlKind = kind;
    Rect.Assign(1, 1, 6, 2);
  }
  ~Probe() override {
    if (log_ != nullptr) log_->push_back(id_);
  }
  void RunFocused(Event& event) override { ControlGetEvent(*this, event); }
  void Draw() override { ++draws; }

  int draws = 0;

 private:
  std::vector<int>* log_;
  int id_;
};

}  // namespace dialogs_test
