// A server of a test: a program that runs in the background until the test
// ends it, its output in a log file (a pipe nobody reads would fill up and
// stop it). It ends with the test process too: it gets SIGTERM when the
// process that started it is gone, so a test that dies leaves no server,
// and a FUSE server no mount, behind.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::testing {

class Daemon {
 public:
  Daemon() = default;
  // A server still running is ended (Stop).
  ~Daemon();
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  // Starts program (looked up on PATH when it holds no "/") with the
  // arguments and the variables added to the environment; standard input
  // from /dev/null, standard output and error appended to log.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::string& log,
             const std::vector<std::pair<std::string, std::string>>& env = {});

  // Whether it runs; once it has ended, exit_code() tells how.
  bool Running();
  // SIGTERM to it and the processes it started (its process group), then
  // SIGKILL when it has not ended within timeout_ms; true when it ended by
  // the SIGTERM (or had ended before).
  bool Stop(int timeout_ms = 10000);
  // Waits up to timeout_ms for it to end by itself.
  bool WaitEnd(int timeout_ms);
  // The exit code, 128 + the signal that ended it, -1 while it runs.
  int exit_code() const { return exit_code_; }
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  int exit_code_ = -1;
};

// The full name of a program: on PATH, or in the system's folders, which
// an ordinary user's PATH may lack (smbd lies in /usr/sbin). Empty when
// there is none.
std::string FindProgram(const std::string& name);

// The end of a log file (its last max_bytes), for a test's message.
std::string LogTail(const std::string& log, size_t max_bytes = 2000);

}  // namespace platform::testing
