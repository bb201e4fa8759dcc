#include "dialogs/waitwin.h"

#include <algorithm>
#include <string>

#include "dialogs/events/events.h"
#include "dialogs/words.h"
#include "platform/platform.h"
#include "screen/window/window.h"
#include "settings/colors.h"

namespace {

constexpr int kBarCells = 35;
constexpr int kMessageWidth = 32;
constexpr uint8_t kEmptyBar = 0xB0;    // light shade
constexpr uint8_t kClearedBar = 0xB1;  // medium shade
constexpr uint8_t kFilledBar = 0xDB;   // full block
// Options of the window: framed, cleared when shown, and the dialogs' 0x400.
constexpr uint32_t kWaitOptions = WinFramed | WinClearOnShow | 0x400;

// Layout rows and columns of the text area.
constexpr int kTitleRow = 0;
constexpr int kMessageRow = 2, kMessageCol = 4;
constexpr int kBarRow = 4, kBarCol = 2;
constexpr int kCounterRow = 6, kCounterCol = 2;

uint8_t SchemeAttr() { return ColorScheme[10]; }

ShortStr Repeat(int count, uint8_t ch) {
  // A negative count gives an empty string; without the clamp the cast to size_t would make it a
  // huge length.
  return ShortStr(std::string(static_cast<size_t>(std::max(count, 0)),
                              static_cast<char>(ch)));
}

void WriteBar(int cells, uint8_t ch, uint8_t attr) {
  WriteInTop(Repeat(cells, ch), kBarRow, kBarCol, attr);
}

// The count's line: the text from the bar's first column, the time left
// (where there is one) ending under the bar's last, blanks between in the
// bar's colours.
void WriteCountLine(const std::string& count, const std::string& left) {
  std::string line = count;
  const size_t room = kBarCells;
  if (!left.empty() && line.size() + 2 + left.size() <= room)
    line.append(room - line.size() - left.size(), ' ').append(left);
  if (line.size() < room) line.append(room - line.size(), ' ');
  WriteInTop(ShortStr(line), kCounterRow, kCounterCol, SchemeAttr());
}

}  // namespace

uint8_t FilledBarAttr(uint8_t bar, uint8_t window) {
  // Colours by their hue, bright or not: the three to keep away from.
  const int bar_bg = (bar >> 4) & 7, bar_fg = bar & 7, window_bg = (window >> 4) & 7;
  // Bright yellow, green, cyan, white, red, magenta, blue.
  for (const int fg : {0x0E, 0x0A, 0x0B, 0x0F, 0x0C, 0x0D, 0x09}) {
    const int hue = fg & 7;
    if (hue != bar_bg && hue != bar_fg && hue != window_bg)
      return static_cast<uint8_t>((bar & 0xF0) | fg);
  }
  return bar;  // not reached: three hues rule out three of seven
}

std::string ProgressCount(int32_t position, int32_t total) {
  const int64_t whole = total > 0 ? total : 1;
  const int64_t percent = std::clamp<int64_t>(int64_t{position} * 100 / whole, 0, 100);
  return std::to_string(position) + std::string(words::kCountOf) + std::to_string(total) + " (" +
         std::to_string(percent) + "%)";
}

int64_t EstimatedLeftMs(int32_t position, int32_t total, int64_t elapsed_ms) {
  if (position <= 0 || position >= total || elapsed_ms < 1000) return -1;
  // 64-bit products: a total of 2^31 steps over days still fits.
  return (int64_t{total} - position) * elapsed_ms / position;
}

std::string TimeLeftText(int64_t ms) {
  const int64_t seconds = (std::max<int64_t>(ms, 0) + 999) / 1000;
  const int64_t h = seconds / 3600, m = seconds / 60 % 60, sec = seconds % 60;
  std::string text(words::kTimeLeft);
  if (h > 0) text += std::to_string(h) + ":" + (m < 10 ? "0" : "");
  text += std::to_string(m) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
  return text;
}

WaitWindow::WaitWindow() = default;

WaitWindow::~WaitWindow() { Done(); }

bool WaitWindow::InitAt(uint8_t x, uint8_t y, const ShortStr& title,
                        const ShortStr& message, int32_t t) {
  Done();
  // A run whose standard output is not a terminal shows no window.
  if (!platform::CurrentConsole().IsDisplay()) return false;

  WindowColors colors = DefaultWindowColors();
  colors.Pairs[0] = {ColorScheme[0], ColorScheme[0]};
  colors.Pairs[2] = {ColorScheme[4], ColorScheme[4]};
  colors.Pairs[3] = {ColorScheme[1], ColorScheme[1]};
  window_ = NewObject<TextWindow>(x, y, x + 36, y + 5, colors, kWaitOptions);
  if (!window_ || window_->TakeError() != 0) {
    window_.reset();
    return false;
  }
  total = t > 0 ? t : 1;
  position = 0;
  drawn_ = false;
  pending_ = false;
  opened_at_ = platform::NowMs();

  window_->Draw();
  if (!title.Empty()) window_->WriteCentered(title, kTitleRow, SchemeAttr());
  ShortStr padded = message;
  while (padded.Length() < kMessageWidth) padded.Append(' ');
  WriteInTop(padded, kMessageRow, kMessageCol, SchemeAttr());
  WriteBar(kBarCells, kEmptyBar, SchemeAttr());
  HiddenCursor();
  return true;
}

bool WaitWindow::Init(const ShortStr& title, const ShortStr& message,
                      int32_t t) {
  return InitAt(static_cast<uint8_t>(CentredCol(20)),
                static_cast<uint8_t>(CentredRow(9)), title, message.Empty() ? ShortStr(words::kWaitMessage) : message,
                t);
}

void WaitWindow::Step(int32_t d) {
  if (!window_) return;
  // The sum is taken in 64 bits and capped at total: 95 of 100 advanced by 10 stops at 100.
  position = static_cast<int32_t>(
      std::min<int64_t>(int64_t{position} + d, total));
  const int64_t now = platform::NowMs();
  // While drawn_ is false the first step shows at once, whatever drawn_at_ still holds from an
  // earlier window.
  if (!drawn_ || now - drawn_at_ >= kWaitRedrawMs) {
    drawn_ = true;
    drawn_at_ = now;
    DrawProgress();
  } else {
    pending_ = true;
  }
  if (IdleHook != nullptr) IdleHook();
}

void WaitWindow::DrawBar() {
  // 64-bit product: a large total cannot overflow it.
  const int blocks = static_cast<int>(int64_t{position} * kBarCells / total);
  WriteBar(blocks, kFilledBar, FilledBarAttr(SchemeAttr(), ColorScheme[0]));
}

void WaitWindow::DrawProgress() {
  pending_ = false;
  DrawBar();
  if (ShowStepCount) {
    const int64_t left =
        EstimatedLeftMs(position, total, platform::NowMs() - opened_at_);
    WriteCountLine(ProgressCount(position, total), left >= 0 ? TimeLeftText(left) : "");
  }
}

void WaitWindow::Show(int32_t p, const ShortStr& line) {
  if (!window_) return;
  position = std::clamp(p, 0, total);
  pending_ = false;
  DrawBar();
  WriteCountLine(std::string(line.View()), "");
}

void WaitWindow::ResetBar() {
  if (!window_) return;
  if (pending_) DrawProgress();
  position = 0;
  WriteBar(kBarCells, kClearedBar, SchemeAttr());
}

void WaitWindow::Done() {
  if (window_ && pending_) DrawProgress();
  window_.reset();
}

std::unique_ptr<WaitWindow> NewWaitWindow(const ShortStr& title,
                                          const ShortStr& message,
                                          int32_t total) {
  auto w = std::make_unique<WaitWindow>();
  if (!w->Init(title, message, total)) return nullptr;
  return w;
}
