// Bytes the terminal receives while a dialog waits: the real event source
// (GetEvent, with its idle passes and the clock at row 1, column 73) drives
// the terminal console, whose writer sends into a counting sink. The clock
// is the test clock, so an hour of waiting takes a moment; a key fed after
// that hour ends the wait. Prints the bytes and writes of the clock ticks,
// by the number of characters that changed, and those of the idle passes
// without a tick.
#include <cstdio>
#include <map>
#include <string>

#include "dialogs/events/events.h"
#include "platform/platform.h"
#include "tests/support/fake_host.h"
#include "platform/vt/vt_console.h"
#include "screen/screen.h"

namespace {

constexpr int64_t kWaitMs = 3600 * 1000 + 90 * 1000;

class CountingSink : public platform::ByteSink {
 public:
  void Write(std::string_view bytes) override {
    bytes_ += static_cast<long>(bytes.size());
    ++writes_;
    last_ = bytes;
  }
  long bytes() const { return bytes_; }
  long writes() const { return writes_; }
  const std::string& last() const { return last_; }

 private:
  long bytes_ = 0;
  long writes_ = 0;
  std::string last_;
};

// Characters that differ between two HH:MM:SS texts.
int ChangedChars(const std::string& a, const std::string& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

std::string ClockText(const platform::LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute,
                t.second);
  return text;
}

// Control bytes shown as \e and the like.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\x1b')
      out += "\\e";
    else
      out += c;
  }
  return out;
}

struct Figures {
  long ticks = 0;
  long bytes = 0;
  long writes = 0;
  long max_bytes = 0;
  std::string example;
};

}  // namespace

int main() {
  platform::testing::FakeClock clock;
  // Starts a minute and a half before the full hour, so that every kind
  // of change comes by: seconds, tens of seconds, minutes, the hour.
  clock.SetLocalBase(platform::LocalTime{2024, 3, 1, 11, 58, 30, 5});
  platform::SetClock(&clock);
  CountingSink sink;
  platform::VtConsole console(80, 25, &sink);
  console.StartLines(0, 0);
  platform::SetConsole(&console);
  InitScreen();
  // The screen shown, as while a dialog is open.
  KeepLinesUnderWindows(true);
  HiddenCursor();
  InitEvents();

  // Every idle pass ends in a pause; what the pass before it sent is
  // counted there.
  std::map<int, Figures> by_chars;  // characters changed -> figures
  Figures quiet;                    // passes without a tick
  long passes = 0;
  long seen_bytes = sink.bytes(), seen_writes = sink.writes();
  // Before the first tick the clock's cells are blank.
  std::string shown(8, ' ');
  clock.on_sleep = [&](int64_t now_ms) {
    const long bytes = sink.bytes() - seen_bytes;
    const long writes = sink.writes() - seen_writes;
    seen_bytes = sink.bytes();
    seen_writes = sink.writes();
    if (passes++ > 0) {
      const std::string text = ClockText(clock.Local());
      Figures& f = bytes == 0 ? quiet : by_chars[ChangedChars(shown, text)];
      if (bytes != 0) shown = text;
      ++f.ticks;
      f.bytes += bytes;
      f.writes += writes;
      if (bytes > f.max_bytes) {
        f.max_bytes = bytes;
        f.example = sink.last();
      }
    }
    if (now_ms >= kWaitMs) console.FeedInput("n");
  };
  Event event;
  GetEvent(event);

  std::printf("idle passes: %ld over %lld s of test clock (one per %d ms)\n",
              passes, static_cast<long long>(kWaitMs / 1000), IdlePauseMs);
  std::printf("passes without a tick: %ld, %ld bytes, %ld writes\n",
              quiet.ticks, quiet.bytes, quiet.writes);
  for (const auto& [chars, f] : by_chars) {
    std::printf(
        "ticks changing %d character(s): %5ld, %5.1f bytes and %.2f writes "
        "per tick (at most %ld: \"%s\")\n",
        chars, f.ticks, static_cast<double>(f.bytes) / f.ticks,
        static_cast<double>(f.writes) / f.ticks, f.max_bytes,
        Printable(f.example).c_str());
  }
  return event.What == EvKey ? 0 : 1;
}
