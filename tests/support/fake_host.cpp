#include "tests/support/fake_host.h"

#include <algorithm>

namespace platform::testing {

void FakeClock::Sleep(int ms) {
  sleeps.push_back(ms);
  // A pause of zero or less is still logged and still reaches on_sleep, but cannot move time back.
  if (ms > 0) now_ms_ += ms;
  if (on_sleep) on_sleep(now_ms_);
}

LocalTime FakeClock::Local() {
  LocalTime t = base_;
  // Works in seconds since midnight. From a base of 12:00:00, 3661000 ms give 43200 + 3661 =
  // 46861, which splits into 13:01:01.
  int64_t secs = t.hour * 3600 + t.minute * 60 + t.second + now_ms_ / 1000;
  t.second = static_cast<int>(secs % 60);
  t.minute = static_cast<int>((secs / 60) % 60);
  t.hour = static_cast<int>((secs / 3600) % 24);
  return t;
}

void FakeClock::Tone(int hz, int ms) {
  tones.emplace_back(hz, ms);
  if (ms > 0) now_ms_ += ms;
}

bool FakeEnvironment::Get(std::string_view name, std::string* value) {
  for (const auto& [n, v] : vars_) {
    if (SameNameIgnoringCase(n, name)) {
      *value = v;
      return true;
    }
  }
  return false;
}

void FakeEnvironment::Set(std::string name, std::string value) {
  vars_.emplace_back(std::move(name), std::move(value));
}

FakeConsole::FakeConsole(int cols, int rows, FakeClock* clock)
    : cols_(cols), rows_(rows), clock_(clock),
      cells_(static_cast<size_t>(cols) * rows, Cell{' ', 0x07}) {}

void FakeConsole::ReadCells(Cell* out) {
  std::copy(cells_.begin(), cells_.end(), out);
}

void FakeConsole::PushCells(int offset, int count, const Cell* cells) {
  pushes.push_back({offset, count});
  for (int i = 0; i < count; ++i) {
    int at = offset + i;
    // Cells of a push that fall outside the screen are dropped one by one; the log keeps the
    // offset and count as asked.
    if (at >= 0 && at < static_cast<int>(cells_.size())) cells_[at] = cells[i];
  }
}

void FakeConsole::ScrollUp(int rows) {
  scrolls.push_back(rows);
  scrolls_before_push.push_back(pushes.size());
  const auto width = static_cast<std::ptrdiff_t>(cols_);
  // The clamp makes a scroll beyond the height blank the whole screen. At 80 by 25, rows = 2 gives
  // 160: cells 160 to 1999 move to the start and the last 160 become blanks.
  const auto moved = std::min<std::ptrdiff_t>(std::max(rows, 0), rows_) * width;
  std::copy(cells_.begin() + moved, cells_.end(), cells_.begin());
  std::fill(cells_.end() - moved, cells_.end(), Cell{' ', 0x07});
}

void FakeConsole::SetCursorPos(int col, int row) {
  cur_col_ = col;
  cur_row_ = row;
}

void FakeConsole::GetCursorPos(int* col, int* row) const {
  *col = cur_col_;
  *row = cur_row_;
}

bool FakeConsole::Due(int64_t at_ms) const {
  return clock_ == nullptr || clock_->NowMs() >= at_ms;
}

// Only the front entry is looked at, so a key queued behind a later one waits for it even when its
// own time has come.
bool FakeConsole::KeyWaiting() { return !keys_.empty() && Due(keys_.front().at); }

bool FakeConsole::PollKey(KeyEntry* out) {
  if (!KeyWaiting()) return false;
  *out = keys_.front().key;
  keys_.pop_front();
  return true;
}

bool FakeConsole::PollMouse(MouseEntry* out) {
  if (mice_.empty() || !Due(mice_.front().at)) return false;
  *out = mice_.front().m;
  mice_.pop_front();
  // The pointer moves when the entry is taken, not when it falls due.
  pointer_col = out->col;
  pointer_row = out->row;
  return true;
}

void FakeConsole::ReadPointer(int* col, int* row) {
  *col = pointer_col;
  *row = pointer_row;
}

void FakeConsole::SetPointer(int col, int row) {
  pointer_col = col;
  pointer_row = row;
}

std::string FakeConsole::RowText(int row, int col, int count) const {
  if (count < 0) count = cols_ - col;
  std::string s;
  for (int i = 0; i < count && col + i < cols_; ++i)
    s.push_back(static_cast<char>(At(col + i, row).ch));
  return s;
}

void FakeConsole::Fill(Cell c) { std::fill(cells_.begin(), cells_.end(), c); }

void FakeConsole::QueueKey(uint16_t word, uint8_t shift, int64_t at_ms) {
  keys_.push_back({KeyEntry{word, shift}, at_ms});
}

void FakeConsole::QueueMouse(int col, int row, uint16_t buttons,
                             int64_t at_ms) {
  mice_.push_back({MouseEntry{col, row, buttons}, at_ms});
}

FakeHost::FakeHost(int cols, int rows) : console(cols, rows, &clock) {
  prev_console_ = SetConsole(&console);
  prev_env_ = SetEnvironment(&env);
  prev_clock_ = SetClock(&clock);
}

FakeHost::~FakeHost() {
  SetConsole(prev_console_);
  SetEnvironment(prev_env_);
  SetClock(prev_clock_);
}

}  // namespace platform::testing
