/*
 * Drives a Python SMB2 client as a child process, one text line per command and per answer over
 * its pipes. LogIn must come first: it starts the script and waits for its "ready" line. Ask is
 * Tell followed by Answer; LogOff closes the input and judges the exit code.
 */
#include "tests/support/linux/share/smb_station.h"

#include <unistd.h>

namespace platform::testing {

namespace {

// Debian's own interpreter, where python3-impacket installs: another one
// earlier on PATH (a user's own build) would not find the module.
constexpr const char kPython[] = "/usr/bin/python3";
constexpr int kLogInMs = 30000;

}  // namespace

std::string SmbStationUnavailable() {
  if (access(kPython, X_OK) != 0)
    return std::string(kPython) + " is missing (Debian package python3)";
  // Importing the module in the same interpreter tests exactly what the script will need.
  const ProcessResult probe =
      RunProcess(kPython, {"-c", "import impacket.smbconnection"}, {}, 30000);
  if (probe.exit_code != 0)
    return "impacket is not installed for " + std::string(kPython) +
           " (Debian package python3-impacket)";
  return "";
}

bool SmbStation::LogIn(const SambaShare& share, std::string_view file) {
  ProcessOptions options;
  options.input_pipe = true;
  if (!station_.Start(kPython,
                      {RD_STATION_SCRIPT, "127.0.0.1",
                       std::to_string(share.port()), SambaShare::User(),
                       SambaShare::Password(), SambaShare::ShareName(),
                       std::string(file)},
                      options)) {
    why_ = "the station could not be started";
    return false;
  }
  std::string line;
  if (station_.ReadLine(&line, kLogInMs) && line == "ready") return true;
  // Any other first line, or none, counts as failure. That line has already been read from the
  // pipe, so it is put ahead of the remaining output.
  const ProcessResult r = station_.Wait(kLogInMs);
  why_ = "the station did not log in: " + line + r.out + r.err;
  return false;
}

bool SmbStation::Tell(std::string_view command) {
  return station_.Write(std::string(command) + "\n");
}

std::string SmbStation::Answer(int timeout_ms) {
  std::string line;
  if (station_.ReadLine(&line, timeout_ms)) return line;
  why_ = "the station gave no answer";
  return "";
}

// Answers carry no mark of their command: take the answer to an earlier Tell first, or this
// returns that one.
std::string SmbStation::Ask(std::string_view command, int timeout_ms) {
  if (!Tell(command)) {
    why_ = "the station does not listen any more";
    return "";
  }
  return Answer(timeout_ms);
}

// The end of its input is what tells the station to finish.
bool SmbStation::LogOff() {
  station_.CloseInput();
  const ProcessResult r = station_.Wait(kLogInMs);
  if (r.exit_code != 0) why_ = "the station ended with " + std::to_string(r.exit_code) + ": " + r.err;
  return r.exit_code == 0;
}

}  // namespace platform::testing
