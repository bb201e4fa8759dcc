// A workstation of the office for tests: smb_station.py (beside this
// file), an SMB2 client of its own process (Debian's python3-impacket)
// logged in to a SambaShare, with one file of the share in its hands. The
// test tells it what to do a line at a time (open with an oplock or a
// share mode, lock or unlock bytes, wait for the server to ask for the
// oplock back, give it up, read the whole file) and reads its answer; the
// script's head lists the commands and answers.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/linux/process.h"
#include "tests/support/linux/share/samba_share.h"

namespace platform::testing {

// Why a station cannot be played here, or "": no Debian python3 with
// impacket.
std::string SmbStationUnavailable();

class SmbStation {
 public:
  // Starts the station and waits until it has logged in to the share;
  // false, with the reason in why(), when it could not.
  bool LogIn(const SambaShare& share, std::string_view file);

  // One command and the station's answer to it ("" when none came within
  // timeout_ms; why() then holds what it said on standard error).
  std::string Ask(std::string_view command, int timeout_ms = 30000);

  // Sends a command and returns at once; Answer() takes its answer.
  bool Tell(std::string_view command);
  std::string Answer(int timeout_ms = 30000);

  // Logs off and ends: true when it ended well.
  bool LogOff();

  const std::string& why() const { return why_; }

 private:
  Process station_;
  std::string why_;
};

}  // namespace platform::testing
