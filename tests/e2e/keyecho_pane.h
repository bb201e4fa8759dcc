// keyecho in a tmux pane: what is typed (keys by tmux's names, text, raw
// bytes) and the entries keyecho shows for it, for the tests of the keys a
// real terminal sends and of those the Windows console gives under wine.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace e2e {

struct Typed {
  enum How { kName, kText, kBytes };
  How how;
  std::string input;
  std::vector<std::string> entries;  // "key WORD SHIFT", "mouse COL,ROW BITS"
};

// What keyecho shows for a test: its numbered lines, whatever has scrolled
// away since.
class Keyecho {
 public:
  explicit Keyecho(Tmux& tmux) : tmux_(tmux) {}

  void Type(const Typed& t) {
    switch (t.how) {
      case Typed::kName:
        tmux_.Keys(t.input);
        break;
      case Typed::kText:
        tmux_.Run({"send-keys", "-t", "t", "-l", t.input});
        break;
      case Typed::kBytes:
        tmux_.Bytes(t.input);
        break;
    }
  }
  // The next line keyecho shows, without its number; empty when none came.
  std::string Next() {
    const std::string prefix = std::to_string(next_) + " ";
    std::string found;
    WaitFor([&] {
      for (const auto& row : tmux_.Screen())
        if (row.rfind(prefix, 0) == 0) found = row.substr(prefix.size());
      return !found.empty();
    });
    ++next_;
    return found;
  }

 private:
  Tmux& tmux_;
  int next_ = 1;
};

}  // namespace e2e
