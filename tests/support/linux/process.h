// Child processes for tests on a POSIX host: run a program and collect what
// it prints and its exit code, or keep one running in the background and
// talk to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace platform::testing {

struct ProcessOptions {
  // Variables added to the environment (a name already there is replaced).
  std::vector<std::pair<std::string, std::string>> env;
  // Working directory of the child; empty: the current one.
  std::string dir;
  // Run as this user and group (only root may ask); -1: unchanged.
  int uid = -1;
  int gid = -1;
  // Standard input: a pipe the test writes to, or else /dev/null.
  bool input_pipe = false;
  // Standard output to this file (opened for writing, as a shell's ">"
  // would, but not created) instead of the pipe the test reads.
  std::string output_file;
  // Standard output a pipe whose reading end is already closed: every
  // write to it fails (EPIPE, or SIGPIPE where that is not ignored).
  bool broken_output = false;
  // Standard streams (0, 1, 2) the child starts without, as after a
  // shell's "<&-", ">&-" or "2>&-".
  std::vector<int> closed;
};

struct ProcessResult {
  // The exit code; 128 + the signal number when a signal ended the child;
  // -1 when it could not be started or did not end in time.
  int exit_code = -1;
  bool timed_out = false;
  std::string out;  // standard output
  std::string err;  // standard error
};

// A user and group without privileges, for permission checks run as root.
constexpr int kNobodyUid = 65534;
constexpr int kNobodyGid = 65534;

bool IsRoot();

class Process {
 public:
  Process() = default;
  // A child still running is killed and reaped.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts program (looked up on PATH when it holds no "/") with the
  // arguments after argument 0.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const ProcessOptions& options = {});

  // The next line of standard output without its "\n"; false at the end of
  // the output or when none came within timeout_ms.
  bool ReadLine(std::string* line, int timeout_ms);
  // Writes to standard input (a pipe only).
  bool Write(std::string_view data);
  void CloseInput();
  // Ends the child with SIGKILL.
  void Kill();
  // Sends the child SIGINT, as Ctrl+C on its terminal would.
  void Interrupt();
  // Waits for the child to end, collecting the rest of its output; kills it
  // when it has not ended within timeout_ms.
  ProcessResult Wait(int timeout_ms);

 private:
  // Reads what the output pipes hold, waiting at most timeout_ms for some.
  void Pump(int timeout_ms);
  void CloseAll();

  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_buf_;  // standard output not yet taken by ReadLine
  std::string err_buf_;
};

// Runs body in a forked copy of this process and returns the exit code it
// ended with: what body returned, the code the copy ended itself with (a
// critical report ends the program), or 128 + the signal that ended it; -1
// when no copy could be made. Nothing the copy changes in memory comes
// back; files it changed stay changed.
int RunInChild(const std::function<int()>& body);

// Runs a program to its end (see Process).
ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& args,
                         const ProcessOptions& options = {},
                         int timeout_ms = 60000);

// Makes a FIFO (named pipe) at path.
bool MakeFifo(const std::string& path);

}  // namespace platform::testing
