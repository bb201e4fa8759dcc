// The message box on the test console with any place, size, flags, text and
// keys. Besides not failing: the box answers with one of its commands, the
// screen under it (but for the clock and the status row) and the colour
// table are as before once it is gone, and without a display it answers at
// once and tells its text in whole lines that hold no control character.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "dialogs/controls/commands.h"
#include "dialogs/controls/controls.h"
#include "dialogs/controls/modal.h"
#include "dialogs/events/events.h"
#include "dialogs/msgbox.h"
#include "tests/support/fake_host.h"
#include "screen/screen.h"
#include "settings/colors.h"

namespace {

// Keys a person might press in a box: Tab, Shift+Tab, cursor keys, Enter,
// Space and the first letters of the captions.
constexpr uint16_t kKeys[] = {0x0F09, 0x0F00, 0x4B00, 0x4D00, 0x4800, 0x5000,
                              0x1C0D, 0x3920, 0x1474, 0x316E, 0x186F, 0x1970};

// The screen but for what a dialog leaves behind on purpose: the last clock
// reading (top row, columns 73 to 80) and the blank status row.
std::vector<platform::Cell> Cells(const platform::testing::FakeConsole& con) {
  std::vector<platform::Cell> cells;
  for (int row = 0; row < con.Rows() - 1; ++row)
    for (int col = 0; col < con.Cols(); ++col)
      if (row > 0 || col < 72) cells.push_back(con.At(col, row));
  return cells;
}

}  // namespace

// Input: x, y, w, h, the flags (two bytes), a key count k (low 3 bits) and
// whether a display is there (bit 3), k key indexes, then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  const uint8_t x = data[0], y = data[1], w = data[2], h = data[3];
  const uint16_t flags = static_cast<uint16_t>(data[4] | data[5] << 8);
  const size_t key_count = std::min<size_t>(data[6] & 7, size - 7);
  const bool display = (data[6] & 8) == 0;
  const size_t text_at = 7 + key_count;
  const ShortStr text(std::string_view(
      reinterpret_cast<const char*>(data + text_at), size - text_at));

  platform::testing::FakeHost host;
  host.console.SetDisplay(display);
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      host.console.Put(col, row, platform::Cell{static_cast<uint8_t>('a' + (col + row) % 26),
                                                static_cast<uint8_t>(0x10 + row % 8)});
  InitUpCase();
  InitScreen();
  InitEvents();
  InitButtonPalette();
  InitDialogs();
  const std::vector<platform::Cell> before = Cells(host.console);
  uint8_t colors[kColorCount];
  GetColors(colors);

  // After the box has thrown away the keys typed before it; Esc answers
  // every box that waits.
  int64_t at = 100;
  for (size_t i = 0; i < key_count; ++i, at += 100)
    host.console.QueueKey(kKeys[data[7 + i] % std::size(kKeys)], 0x20, at);
  host.console.QueueKey(0x011B, 0x20, at);

  const uint16_t answer = MessageBoxAt(x, y, w, h, text, flags);

  Check(answer == CmdYes || answer == CmdNo || answer == CmdOK || answer == CmdCancel);
  Check(std::memcmp(ColorScheme, colors, kColorCount) == 0);
  Check(Cells(host.console) == before);
  if (!display) {
    Check(answer == CmdCancel);
    Check(host.console.pushes.empty());
    const std::string& report = host.console.reports;
    Check(report == UnshownBoxReport(text, flags));
    Check(report.empty() || report.back() == '\n');
    for (char c : report) Check(c == '\n' || static_cast<uint8_t>(c) >= 0x20);
  } else {
    Check(host.console.reports.empty());
  }
  InitEvents();
  return 0;
}
