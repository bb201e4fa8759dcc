// A real terminal for end-to-end tests: a tmux server of its own with one
// pane of 80 x 25, what the pane shows (text and colours), keys and raw
// bytes typed into it, and the screens the window library must draw there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cp852.h"
#include "tests/support/linux/process.h"

namespace e2e {

constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr int kWaitMs = 20000;

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// The lines of a capture, made rows long (with rows < 0, as many as it has).
inline std::vector<std::string> Lines(const std::string& text,
                                      int rows = kRows) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (rows >= 0) lines.resize(static_cast<size_t>(rows));
  return lines;
}

inline bool HaveTmux() {
  return platform::testing::RunProcess("tmux", {"-V"}).exit_code == 0;
}

// Polls until the condition holds; false when it never did.
inline bool WaitFor(const std::function<bool()>& done,
                    int timeout_ms = kWaitMs) {
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// ---- Colours of captured cells ---------------------------------------------

struct CellColors {
  int fg = 39;  // SGR codes as tmux reports them; 39 and 49 the defaults
  int bg = 49;
  bool blink = false;
  bool operator==(const CellColors&) const = default;
};

inline void PrintTo(const CellColors& c, std::ostream* os) {
  *os << "{" << c.fg << ", " << c.bg << (c.blink ? ", blink}" : "}");
}

// The colours of each cell of a pane captured with escapes, row by row.
// tmux sends only what changes from one cell to the next, across the ends
// of rows too.
inline std::vector<std::vector<CellColors>> ScreenColors(
    const std::string& capture) {
  std::vector<std::vector<CellColors>> rows(1);
  CellColors now;
  for (size_t i = 0; i < capture.size();) {
    if (capture[i] == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (capture[i] == '\x1b' && i + 1 < capture.size() &&
        capture[i + 1] == '[') {
      const size_t end = capture.find('m', i);
      std::istringstream params(capture.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(params, p, ';');) {
        const int n = p.empty() ? 0 : std::stoi(p);
        if (n == 0)
          now = CellColors{};
        else if (n == 5)
          now.blink = true;
        else if (n == 25)
          now.blink = false;
        else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97))
          now.fg = n;
        else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107))
          now.bg = n;
      }
      i = end + 1;
      continue;
    }
    // One cell per UTF-8 character.
    size_t len = 1;
    while (i + len < capture.size() && (capture[i + len] & 0xC0) == 0x80) ++len;
    rows.back().push_back(now);
    i += len;
  }
  rows.resize(kRows);
  return rows;
}

// A tmux server of its own, on a socket in its own directory, with one pane
// of 80 x 25 (no status line) that stays on the screen after its command
// has ended. The server goes with the object.
class Tmux {
 public:
  Tmux() : sock_(dir.Path("sock")), conf_(dir.Path("tmux.conf")) {
    // The programs in the pane run in a UTF-8 locale unless a test says
    // otherwise.
    std::ofstream(conf_) << "set -g status off\n"
                            "set -g remain-on-exit on\n"
                            "set -g history-limit 1000\n"
                            "set-environment -g LC_ALL C.UTF-8\n";
  }
  ~Tmux() { Tmux::Run({"kill-server"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  bool Start(const std::string& command) {
    return Run({"new-session", "-d", "-x", std::to_string(kCols), "-y",
                std::to_string(kRows), "-s", "t", command})
               .exit_code == 0;
  }
  platform::testing::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", sock_, "-f", conf_});
    return platform::testing::RunProcess("tmux", args, {}, 10000);
  }
  // The pane's rows as UTF-8, trailing blanks cut.
  std::vector<std::string> Screen() {
    return Lines(Run({"capture-pane", "-p", "-t", "t"}).out);
  }
  // The colours of the pane's cells, [row][column] 0-based; a row ends
  // after the last cell written to.
  std::vector<std::vector<CellColors>> Colors() {
    return ScreenColors(Run({"capture-pane", "-p", "-e", "-N", "-t", "t"}).out);
  }
  std::string Format(const std::string& format) {
    return Trimmed(Run({"display-message", "-p", "-t", "t", format}).out);
  }
  // Keys by tmux's names ("Enter", "F1", "M-a"), typed as the terminal
  // sends them.
  void Keys(const std::string& keys) { Run({"send-keys", "-t", "t", keys}); }
  // Bytes as they are, as a terminal sends a mouse report.
  void Bytes(std::string_view bytes) {
    std::vector<std::string> args = {"send-keys", "-t", "t", "-H"};
    char hex[3];
    for (const char c : bytes) {
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
      args.push_back(hex);
    }
    Run(args);
  }
  bool WaitForScreen(const std::vector<std::string>& want) {
    return WaitFor([&] { return Screen() == want; });
  }
  bool ScreenHas(const std::string& text) {
    for (const auto& row : Screen())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  platform::testing::TempDir dir;

 private:
  std::string sock_;
  std::string conf_;
};

// ---- What the pane must show -------------------------------------------

// An 80 x 25 screen of code page 852 characters, drawn as the window
// library must draw it; 1-based columns and rows.
class Expected {
 public:
  Expected() : rows_(kRows, std::string(kCols, ' ')) {}

  void Put(int col, int row, std::string_view text) {
    rows_[row - 1].replace(col - 1, text.size(), text);
  }
  void Line(int row, std::string_view text) { Put(1, row, text); }
  // A framed window around a text area: the area blank, the single-line
  // frame around it and the title centred on its top side.
  void Window(int xl, int yl, int xh, int yh, std::string_view title) {
    for (int y = yl; y <= yh; ++y) Put(xl, y, std::string(xh - xl + 1, ' '));
    const int fl = xl - 1, fr = xh + 1, ft = yl - 1, fb = yh + 1;
    const std::string side(fr - fl - 1, '\xC4');
    Put(fl, ft, "\xDA" + side + "\xBF");
    Put(fl, fb, "\xC0" + side + "\xD9");
    for (int y = yl; y <= yh; ++y) {
      Put(fl, y, "\xB3");
      Put(fr, y, "\xB3");
    }
    const int width = fr - fl + 1;
    const int dx =
        std::max<int>((width - 2 - static_cast<int>(title.size())) / 2 + 1, 1);
    Put(fl + dx, ft, title);
  }
  std::vector<std::string> Utf8() const {
    std::vector<std::string> out;
    for (const auto& row : rows_)
      out.push_back(Trimmed(platform::Cp852ToUtf8(row)));
    return out;
  }

 private:
  std::vector<std::string> rows_;
};

inline std::string Dump(const std::vector<std::string>& screen) {
  std::string s;
  for (const auto& row : screen) s += "|" + row + "\n";
  return s;
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

}  // namespace e2e
