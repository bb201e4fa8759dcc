// In-memory backends for tests: a virtual console of any size whose cells,
// cursor and pushes can be read, with scripted key and mouse queues; a clock
// that advances without sleeping; an environment table.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform::testing {

class FakeClock : public Clock {
 public:
  int64_t NowMs() override { return now_ms_; }
  void Sleep(int ms) override;
  LocalTime Local() override;
  // 2024-01-01 12:00 UTC at NowMs() == 0.
  int64_t UtcMicros() override { return int64_t{1704110400} * 1000000 + now_ms_ * 1000; }
  void Tone(int hz, int ms) override;

  // Moves the clock on without counting a pause.
  void Advance(int64_t ms) { now_ms_ += ms; }
  // Local time at NowMs() == 0 (advances with the clock).
  void SetLocalBase(LocalTime t) { base_ = t; }

  std::vector<int> sleeps;                    // every Sleep, in order
  std::vector<std::pair<int, int>> tones;     // (hz, ms)
  // Called after every Sleep with the new time, so a test can change the
  // world at a given moment (release a lock, queue a key).
  std::function<void(int64_t now_ms)> on_sleep;

 private:
  int64_t now_ms_ = 0;
  LocalTime base_{2024, 1, 1, 12, 0, 0, 1};
};

class FakeEnvironment : public Environment {
 public:
  bool Get(std::string_view name, std::string* value) override;
  void Set(std::string name, std::string value);
  void Clear() { vars_.clear(); }

 private:
  std::vector<std::pair<std::string, std::string>> vars_;
};

class FakeConsole : public Console {
 public:
  FakeConsole(int cols = 80, int rows = 25, FakeClock* clock = nullptr);

  bool IsDisplay() const override { return display_; }
  int Cols() const override { return cols_; }
  int Rows() const override { return rows_; }
  void ReadCells(Cell* out) override;
  void PushCells(int offset, int count, const Cell* cells) override;
  // Moves the cells up and records the count.
  void ScrollUp(int rows) override;
  void SetCursorPos(int col, int row) override;
  void GetCursorPos(int* col, int* row) const override;
  void SetCursorShape(uint16_t code) override { shape_ = code; }
  uint16_t GetCursorShape() const override { return shape_; }
  void Bell() override { ++bells; }
  void WritePlain(std::string_view utf8) override { plain.append(utf8); }
  void WriteReport(std::string_view utf8) override { reports.append(utf8); }
  void WriteErrorLine(std::string_view utf8) override { errors.append(utf8); }
  bool AsksAsText() const override { return asks_as_text; }
  void WriteAside(std::string_view utf8) override { aside.append(utf8); }
  bool OutputFailed() const override { return output_failed; }
  bool KeyWaiting() override;
  bool PollKey(KeyEntry* out) override;
  int MouseButtons() override { return mouse_buttons_; }
  bool PollMouse(MouseEntry* out) override;
  void ShowPointer() override { pointer_shown = true; }
  void HidePointer() override { pointer_shown = false; }
  void ReadPointer(int* col, int* row) override;
  void SetPointer(int col, int row) override;

  // --- set-up and inspection ---
  void SetDisplay(bool d) { display_ = d; }
  void SetMouseButtons(int n) { mouse_buttons_ = n; }
  // Cell at 0-based column and row as the console shows it.
  Cell At(int col, int row) const { return cells_[row * cols_ + col]; }
  void Put(int col, int row, Cell c) { cells_[row * cols_ + col] = c; }
  // Characters of one row (0-based), count cells from col.
  std::string RowText(int row, int col = 0, int count = -1) const;
  void Fill(Cell c);
  // Keys and mouse entries, each available once the clock reaches at_ms
  // (always at once without a clock).
  void QueueKey(uint16_t word, uint8_t shift = 0x20, int64_t at_ms = 0);
  void QueueMouse(int col, int row, uint16_t buttons, int64_t at_ms = 0);
  size_t KeysLeft() const { return keys_.size(); }

  struct Push {
    int offset;
    int count;
  };
  std::vector<Push> pushes;  // every PushCells, in order
  std::vector<int> scrolls;  // every ScrollUp, in order
  // pushes.size() when each ScrollUp came, so a test sees their order
  std::vector<size_t> scrolls_before_push;
  int bells = 0;
  std::string plain;
  std::string reports;         // everything WriteReport was given
  std::string errors;          // everything WriteErrorLine was given
  std::string aside;           // everything WriteAside was given
  bool asks_as_text = false;   // what AsksAsText says
  bool output_failed = false;  // what OutputFailed says
  bool pointer_shown = false;
  int pointer_col = 0, pointer_row = 0;

 private:
  bool Due(int64_t at_ms) const;

  int cols_, rows_;
  FakeClock* clock_;
  bool display_ = true;
  int mouse_buttons_ = 0;
  std::vector<Cell> cells_;
  int cur_col_ = 0, cur_row_ = 0;
  uint16_t shape_ = 0x0607;
  struct TimedKey {
    KeyEntry key;
    int64_t at;
  };
  struct TimedMouse {
    MouseEntry m;
    int64_t at;
  };
  std::deque<TimedKey> keys_;
  std::deque<TimedMouse> mice_;
};

// Installs a fresh set of fakes for the life of the object and puts back
// what was installed before.
class FakeHost {
 public:
  explicit FakeHost(int cols = 80, int rows = 25);
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  FakeClock clock;
  FakeEnvironment env;
  FakeConsole console;

 private:
  Console* prev_console_;
  Environment* prev_env_;
  Clock* prev_clock_;
};

}  // namespace platform::testing
