/*
 * Keeps the installed console, file system, environment and clock in one process-wide state, from
 * which the accessors hand them out by reference and abort when one is missing. Interrupt holds
 * are counted in the same state, so nested holds reach the host only at their outer ends. The rest
 * is default behaviour for the interfaces, small text helpers and the ways out of the process.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp852.h"
#include "platform/host.h"
#include "platform/words.h"

namespace platform {

namespace {

PlatformState g_state;

template <typename T>
T& Current(T* p, const char* what) {
  if (p == nullptr) {
    std::fprintf(stderr, "recdrop: no %s backend installed\n", what);
    std::abort();
  }
  return *p;
}

template <typename T>
T* Swap(T*& slot, T* next) {
  T* prev = slot;
  slot = next;
  return prev;
}

}  // namespace

void Console::SetLinesUnderWindows(const Cell*, int, int, int, int) {}

void Console::PushCellsMarked(int offset, int count, const Cell* cells,
                              const uint8_t*) {
  PushCells(offset, count, cells);
}

bool Console::AskAsText(std::string_view prompt, KeyEntry* key) {
  if (!AsksAsText()) return false;
  // Emptying the queues before the prompt is written keeps a key typed ahead from answering a
  // question not yet seen.
  if (!prompt.empty()) DiscardInput();
  WriteAside(prompt);
  while (!PollKey(key)) Sleep(kAnswerPollMs);
  return true;
}

void Console::WriteErrorLine(std::string_view utf8) {
  WriteStandardText(StandardStream::kError, utf8);
}

void Console::DiscardInput() {
  KeyEntry key;
  while (PollKey(&key)) {
  }
  MouseEntry mouse;
  while (PollMouse(&mouse)) {
  }
}

PlatformState& CurrentPlatformState() { return g_state; }

void ResetPlatformState() { g_state = PlatformState{}; }

Console& CurrentConsole() { return Current(g_state.console, "console"); }
Vfs& CurrentVfs() { return Current(g_state.vfs, "file"); }
Environment& CurrentEnvironment() {
  return Current(g_state.environment, "environment");
}
Clock& CurrentClock() { return Current(g_state.clock, "clock"); }

Console* SetConsole(Console* c) { return Swap(g_state.console, c); }
Vfs* SetVfs(Vfs* v) { return Swap(g_state.vfs, v); }
Environment* SetEnvironment(Environment* e) {
  return Swap(g_state.environment, e);
}
Clock* SetClock(Clock* c) { return Swap(g_state.clock, c); }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string HostToCp852(std::string_view host) { return Utf8ToCp852(host); }

std::string_view HostTextPrefix(std::string_view host, int max_chars,
                                int max_bytes) {
  // A negative limit cast to size_t would become a huge one, so it ends here with an empty view.
  if (max_chars <= 0 || max_bytes <= 0) return host.substr(0, 0);
  return host.substr(0, Utf8PrefixBytes(host, static_cast<size_t>(max_chars),
                                        static_cast<size_t>(max_bytes)));
}

int WriteLinesAtOnce(std::string_view cp852) {
  if (WriteStandardStream(StandardStream::kOutput, cp852)) return kExitDone;
  WriteStandardStream(StandardStream::kError, words::kOutputLostReport);
  return kExitOutputLost;
}

int FinishConsoleOutput(int code) {
  // Read straight from the state, because CurrentConsole would abort when a run ends with no
  // console installed.
  Console* console = g_state.console;
  if (console == nullptr || !console->OutputFailed()) return code;
  console->WriteReport(words::kOutputLostReport);
  return code == 0 ? kExitOutputLost : code;
}

void Exit(int code) {
  std::fflush(stdout);
  std::exit(FinishConsoleOutput(code));
}

InterruptHold::InterruptHold() {
  // The count rises even when kept is set; the host is then still holding for an earlier hold and
  // is not asked again.
  if (g_state.interrupt_holds++ == 0 && !g_state.kept)
    HostHoldInterrupts(true);
}

InterruptHold::~InterruptHold() {
  if (--g_state.interrupt_holds > 0) return;
  // With a KeepInterruptsHeld alive, the last hold takes the count from 1 to 0 and sets kept, and
  // the host goes on holding.
  if (g_state.keep_held)
    g_state.kept = true;
  else
    HostHoldInterrupts(false);
}

KeepInterruptsHeld::KeepInterruptsHeld() { g_state.keep_held = true; }

KeepInterruptsHeld::~KeepInterruptsHeld() {
  g_state.keep_held = false;
  if (!g_state.kept) return;
  g_state.kept = false;
  // A hold begun after kept was set may still live: at a count of 1 the release is left to its
  // destructor, which then finds keep_held false.
  if (g_state.interrupt_holds == 0) HostHoldInterrupts(false);
}

void SetConsoleReturn(void (*hand_back)()) { g_state.console_return = hand_back; }

void Fatal(std::string_view message) {
  std::fflush(stdout);
  // The console is handed back before the message is printed, not after it.
  if (g_state.console_return != nullptr) g_state.console_return();
  std::fprintf(stderr, "recdrop: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::exit(kExitFatal);
}

}  // namespace platform

namespace platform {

int Vfs::OpenRegular(std::string_view name, int access, File** out, EntryKind* kind) {
  *out = nullptr;
  *kind = EntryKind::kNone;
  const int code = Stat(name, kind);
  if (code != kOk) return code;
  // The kind stays set on this refusal, so the caller can tell a folder from another entry.
  if (*kind != EntryKind::kFile) return kErrAccessDenied;
  return Open(name, access, kShareValueDenyNone, out);
}

}  // namespace platform
