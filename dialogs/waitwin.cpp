/*
 * Shows a progress box whose bar and step counter follow the work done. InitAt closes an earlier
 * window, opens a new one and paints the empty bar; Step then moves position and either draws at
 * once or marks the change as pending. DrawProgress turns position and total into filled cells,
 * and Step, ResetBar and Done call it, so held-back steps still show before the bar is emptied or
 * the window goes. Without a window these three draw nothing.
 */
#include "dialogs/waitwin.h"

#include <algorithm>
#include <string>

#include "dialogs/events/events.h"
#include "platform/platform.h"
#include "screen/window/window.h"
#include "settings/colors.h"

namespace {

constexpr int kBarCells = 35;
constexpr int kMessageWidth = 32;
constexpr int kCounterWidth = 8;
constexpr uint8_t kCounterAttr = 0x4F;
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

void WriteBar(int cells, uint8_t ch) {
  WriteInTop(Repeat(cells, ch), kBarRow, kBarCol, SchemeAttr());
}

}  // namespace

WaitWindow::WaitWindow() = default;

WaitWindow::~WaitWindow() { Done(); }

bool WaitWindow::InitAt(uint8_t x, uint8_t y, const ShortStr& title,
                        const ShortStr& message, int32_t t) {
  // Must come before total and position are set: pending steps of an earlier window are drawn with
  // that window's numbers.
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
  // DrawProgress divides by total, so zero or a negative count becomes 1.
  total = t > 0 ? t : 1;
  position = 0;
  drawn_ = false;
  pending_ = false;

  window_->Draw();
  if (!title.Empty()) window_->WriteCentered(title, kTitleRow, SchemeAttr());
  ShortStr padded = message;
  while (padded.Length() < kMessageWidth) padded.Append(' ');
  WriteInTop(padded, kMessageRow, kMessageCol, SchemeAttr());
  WriteBar(kBarCells, kEmptyBar);
  HiddenCursor();
  return true;
}

bool WaitWindow::Init(const ShortStr& title, const ShortStr& message,
                      int32_t t) {
  return InitAt(static_cast<uint8_t>(CentredCol(20)),
                static_cast<uint8_t>(CentredRow(9)), title, message.Empty() ? ShortStr("Czekaj ...") : message,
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

void WaitWindow::DrawProgress() {
  pending_ = false;
  // 64-bit product: a large total cannot overflow it.
  const int blocks = static_cast<int>(int64_t{position} * kBarCells / total);
  // Position 50 of 200 gives 50 * 35 / 200 = 8 cells, rounded down. Only the filled cells are
  // written, so a lower position does not shorten the bar; ResetBar overwrites all of it.
  WriteBar(blocks, kFilledBar);
  if (ShowStepCount) {
    ShortStr count = IntStr(position);
    ShortStr padded = Repeat(kCounterWidth - count.Length(), ' ');
    padded.Append(count.View());
    WriteInTop(padded, kCounterRow, kCounterCol, kCounterAttr);
  }
}

void WaitWindow::ResetBar() {
  if (!window_) return;
  if (pending_) DrawProgress();
  position = 0;
  WriteBar(kBarCells, kClearedBar);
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
