// The console of a Linux host on a terminal that cannot put the cursor at
// a cell (TERM=dumb, unset, an entry without cup): plain lines, and the
// questions asked on the terminal as text.
#pragma once

#include <string_view>

#include "platform/linux/fd_sink.h"
#include "platform/plain_console.h"
#include "platform/vt/vt_keys.h"

namespace platform {

// The plain stand-in whose text in place of a window goes to the terminal
// on tty_fd, and which reads a question's answer from there: one key, in
// the terminal's raw modes, which hold only while the question waits (a
// signal meanwhile hands the terminal back as it found it). The rest of
// the run leaves the terminal's modes as they are.
class TextTermConsole : public PlainConsole {
 public:
  TextTermConsole(ByteSink* out, ByteSink* report, bool report_shares_out,
                  int tty_fd, LinesSeen lines_seen);

  bool AsksAsText() const override { return true; }
  bool AskAsText(std::string_view prompt, KeyEntry* key) override;

 private:
  // Reads what the terminal has sent into the decoder; false once its
  // input has ended (a hang-up).
  bool ReadInput();
  // Waits for the next key; false when the input ends first.
  bool WaitForKey(KeyEntry* key);

  int tty_fd_;
  FdSink terminal_;
  VtKeyDecoder keys_;
  bool prepared_ = false;
};

}  // namespace platform
