#include "tests/support/linux/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

extern char** environ;

namespace platform::testing {

namespace {

using SteadyClock = std::chrono::steady_clock;

int MsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The parent's environment with the additions, as "NAME=value" texts.
std::vector<std::string> ChildEnvironment(const ProcessOptions& options) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var(*e);
    const std::string_view name = var.substr(0, var.find('='));
    bool replaced = false;
    for (const auto& [n, v] : options.env) replaced |= (n == name);
    if (!replaced) vars.emplace_back(var);
  }
  for (const auto& [n, v] : options.env) vars.push_back(n + "=" + v);
  return vars;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> ptrs;
  for (std::string& t : texts) ptrs.push_back(t.data());
  ptrs.push_back(nullptr);
  return ptrs;
}

// In the child after fork: only async-signal-safe calls until exec.
[[noreturn]] void RunChild(int in_fd, int out_fd, int err_fd,
                           const ProcessOptions& options, const char* program,
                           char* const* argv, char* const* envp) {
  // The pipes may have got the numbers 0 to 2 when the test runs without
  // standard streams: lift them out of the way before putting them there.
  const int in_high = fcntl(in_fd, F_DUPFD_CLOEXEC, 3);
  const int out_high = fcntl(out_fd, F_DUPFD_CLOEXEC, 3);
  const int err_high = fcntl(err_fd, F_DUPFD_CLOEXEC, 3);
  if (in_high < 0 || out_high < 0 || err_high < 0 || dup2(in_high, 0) < 0 ||
      dup2(out_high, 1) < 0 || dup2(err_high, 2) < 0) {
    _exit(127);
  }
  if (!options.output_file.empty()) {
    const int fd = open(options.output_file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
  }
  int broken[2];
  if (options.broken_output) {
    if (pipe(broken) != 0 || dup2(broken[1], 1) < 0) _exit(127);
    close(broken[0]);
    close(broken[1]);
  }
  for (int fd : options.closed) close(fd);
  if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(127);
  if (options.gid >= 0 && (setgroups(0, nullptr) != 0 ||
                           setgid(static_cast<gid_t>(options.gid)) != 0)) {
    _exit(127);
  }
  if (options.uid >= 0 && setuid(static_cast<uid_t>(options.uid)) != 0) {
    _exit(127);
  }
  signal(SIGPIPE, SIG_DFL);
  // A session of its own, without the terminal of whoever runs the tests:
  // a program that finds a terminal shows its dialogs there and waits for
  // an answer. Tests that want a terminal give it one (tmux).
  setsid();
  execvpe(program, argv, envp);
  _exit(127);
}

// Reads what fd holds into buf; closes fd at the end of its data.
void Drain(int& fd, std::string& buf) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      buf.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) CloseFd(fd);
    return;
  }
}

}  // namespace

bool IsRoot() { return geteuid() == 0; }

int RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) std::exit(body());  // the exit handlers of the copy run
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

Process::~Process() {
  if (pid_ > 0) {
    Kill();
    Wait(10000);
  }
  CloseAll();
}

bool Process::Start(const std::string& program,
                    const std::vector<std::string>& args,
                    const ProcessOptions& options) {
  if (pid_ > 0) return false;
  // A test that writes to a child that has gone gets an error, not a signal.
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);

  // Close-on-exec everywhere, so that children started side by side do not
  // hold each other's pipes open.
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  int null_fd = -1;
  bool ok = pipe2(out_pipe, O_CLOEXEC) == 0 && pipe2(err_pipe, O_CLOEXEC) == 0;
  if (ok && options.input_pipe) {
    ok = pipe2(in_pipe, O_CLOEXEC) == 0;
  } else if (ok) {
    null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ok = null_fd >= 0;
  }
  const int child_in = options.input_pipe ? in_pipe[0] : null_fd;

  pid_t pid = -1;
  if (ok) {
    pid = fork();
    if (pid == 0) {
      RunChild(child_in, out_pipe[1], err_pipe[1], options, program.c_str(),
               argv.data(), envp.data());
    }
  }
  CloseFd(null_fd);
  CloseFd(in_pipe[0]);
  CloseFd(out_pipe[1]);
  CloseFd(err_pipe[1]);
  in_ = in_pipe[1];
  out_ = out_pipe[0];
  err_ = err_pipe[0];
  if (pid <= 0) {
    CloseAll();
    return false;
  }
  fcntl(out_, F_SETFL, O_NONBLOCK);
  fcntl(err_, F_SETFL, O_NONBLOCK);
  pid_ = pid;
  out_buf_.clear();
  err_buf_.clear();
  return true;
}

void Process::Pump(int timeout_ms) {
  pollfd fds[2];
  nfds_t n = 0;
  if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
  if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
  if (n == 0) return;
  if (poll(fds, n, timeout_ms) <= 0) return;
  if (out_ >= 0) Drain(out_, out_buf_);
  if (err_ >= 0) Drain(err_, err_buf_);
}

bool Process::ReadLine(std::string* line, int timeout_ms) {
  const auto deadline =
      SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const size_t nl = out_buf_.find('\n');
    if (nl != std::string::npos) {
      line->assign(out_buf_, 0, nl);
      out_buf_.erase(0, nl + 1);
      return true;
    }
    const int left = MsLeft(deadline);
    if (out_ < 0 || left == 0) return false;
    Pump(left);
  }
}

bool Process::Write(std::string_view data) {
  while (!data.empty() && in_ >= 0) {
    const ssize_t n = write(in_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return data.empty();
}

void Process::CloseInput() { CloseFd(in_); }

void Process::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
}

void Process::Interrupt() {
  if (pid_ > 0) kill(pid_, SIGINT);
}

ProcessResult Process::Wait(int timeout_ms) {
  ProcessResult result;
  const auto deadline =
      SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  bool ended = false;
  while (pid_ > 0 && !ended) {
    // The pipes close when the child ends, unless a child of its own holds
    // them; either way the child's end is what counts.
    const int slice = std::min(MsLeft(deadline), 20);
    if (out_ >= 0 || err_ >= 0) {
      Pump(slice);
    } else {
      poll(nullptr, 0, slice);
    }
    const pid_t w = waitpid(pid_, &status, WNOHANG);
    ended = w == pid_ || (w < 0 && errno != EINTR);
    if (!ended && MsLeft(deadline) == 0) {
      result.timed_out = true;
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
  }
  if (pid_ > 0) {
    Pump(0);
    if (!result.timed_out) {
      result.exit_code = WIFEXITED(status)     ? WEXITSTATUS(status)
                         : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                               : -1;
    }
  }
  pid_ = -1;
  result.out = std::move(out_buf_);
  result.err = std::move(err_buf_);
  out_buf_.clear();
  err_buf_.clear();
  CloseAll();
  return result;
}

void Process::CloseAll() {
  CloseFd(in_);
  CloseFd(out_);
  CloseFd(err_);
}

ProcessResult RunProcess(const std::string& program,
                         const std::vector<std::string>& args,
                         const ProcessOptions& options, int timeout_ms) {
  Process p;
  if (!p.Start(program, args, options)) return ProcessResult{};
  return p.Wait(timeout_ms);
}

bool MakeFifo(const std::string& path) {
  return mkfifo(path.c_str(), 0600) == 0;
}

}  // namespace platform::testing
