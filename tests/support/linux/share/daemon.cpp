/*
 * Starts a program by fork and exec and follows it through pid_, which is positive only until the
 * child has been reaped. Start sets it; Running polls waitpid and, once the child has ended,
 * records the exit code and resets pid_, after which Start may be called again. WaitEnd and Stop
 * learn of the end through Running alone, so the code is stored in one place.
 */
#include "tests/support/linux/share/daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace platform::testing {

namespace {

// The pointers lead into texts, which must stay alive and unchanged until exec; the closing null
// is how execvpe finds the end.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Daemon::~Daemon() { Stop(); }

bool Daemon::Start(const std::string& program,
                   const std::vector<std::string>& args, const std::string& log,
                   const std::vector<std::pair<std::string, std::string>>& env) {
  if (pid_ > 0) return false;
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var(*e);
    bool replaced = false;
    // The "=" belongs to the comparison: a new PATH replaces "PATH=/bin" but leaves "PATHS=1"
    // alone.
    for (const auto& [name, value] : env)
      replaced |= var.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) env_texts.push_back(var);
  }
  for (const auto& [name, value] : env) env_texts.push_back(name + "=" + value);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);

  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || in < 0) {
    if (out >= 0) close(out);
    if (in >= 0) close(in);
    return false;
  }
  // Taken before the fork: a parent that dies before the child's prctl call sends no signal, and
  // the child notices this only by its changed parent.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the test ended meanwhile
    setpgid(0, 0);  // a Ctrl+C at the test's terminal is the test's alone
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
    signal(SIGPIPE, SIG_DFL);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out);
  close(in);
  // A failed exec does not show here: Start returns true and the child ends with code 127.
  if (pid < 0) return false;
  pid_ = pid;
  exit_code_ = -1;
  return true;
}

bool Daemon::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  const pid_t w = waitpid(pid_, &status, WNOHANG);
  if (w == 0 || (w < 0 && errno == EINTR)) return true;
  // A child ended by SIGTERM (15) gives 143. When waitpid fails, status holds nothing usable,
  // hence -1.
  exit_code_ = w < 0                ? -1
               : WIFEXITED(status)  ? WEXITSTATUS(status)
               : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                     : -1;
  pid_ = -1;
  return false;
}

bool Daemon::WaitEnd(int timeout_ms) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The child is checked before the clock, so one that has already ended counts even with a
  // timeout of 0.
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool Daemon::Stop(int timeout_ms) {
  if (!Running()) return true;
  // Its process group: the helpers it started go with it.
  kill(-pid_, SIGTERM);
  if (WaitEnd(timeout_ms)) return true;
  kill(-pid_, SIGKILL);
  // Reaps the killed child; the result stays false because SIGTERM was not enough.
  WaitEnd(10000);
  return false;
}

std::string FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  // Added last, so that a match on PATH wins.
  dirs += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::istringstream in(dirs);
  for (std::string dir; std::getline(in, dir, ':');) {
    const std::string full = dir + "/" + program;
    if (!dir.empty() && access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

std::string LogTail(const std::string& log, size_t max_bytes) {
  std::ifstream in(log, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (text.size() > max_bytes) text.erase(0, text.size() - max_bytes);
  return text;
}

}  // namespace platform::testing
