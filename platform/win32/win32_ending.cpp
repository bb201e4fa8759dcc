#include "platform/win32/win32_ending.h"

#include <windows.h>

#include "platform/host.h"

namespace platform {

namespace {

// Made before main runs, while there is one thread.
struct EndingLock {
  EndingLock() { InitializeCriticalSection(&section); }
  CRITICAL_SECTION section;
};
EndingLock g_lock;

LONG g_installed = 0;
bool g_held = false;     // a hold lives
bool g_pending = false;  // an ending request waits for it
void (*g_restore)() = nullptr;

// Puts the console back and ends the process; the lock is held.
[[noreturn]] void EndNow() {
  if (g_restore != nullptr) g_restore();
  ExitProcess(kInterruptedExitCode);
}

BOOL WINAPI OnControl(DWORD type) {
  return OnEndingRequest(type) ? TRUE : FALSE;
}

}  // namespace

bool OnEndingRequest(uint32_t type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return false;
  }
  EnterCriticalSection(&g_lock.section);
  g_pending = true;
  if (!g_held) EndNow();
  LeaveCriticalSection(&g_lock.section);
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) return true;
  // The process ends when the handler returns: wait for the end of the
  // hold, where the process ends with the console put back, or for
  // Windows to end it first.
  for (;;) ::Sleep(INFINITE);
}

void InstallEndingHandler() {
  if (InterlockedExchange(&g_installed, 1) == 0)
    SetConsoleCtrlHandler(OnControl, TRUE);
}

void SetConsoleRestore(void (*restore)()) {
  EnterCriticalSection(&g_lock.section);
  g_restore = restore;
  LeaveCriticalSection(&g_lock.section);
}

bool EndingRequested() {
  EnterCriticalSection(&g_lock.section);
  const bool pending = g_pending;
  LeaveCriticalSection(&g_lock.section);
  return pending;
}

ConsoleWriteGuard::ConsoleWriteGuard() {
  EnterCriticalSection(&g_lock.section);
}
ConsoleWriteGuard::~ConsoleWriteGuard() {
  LeaveCriticalSection(&g_lock.section);
}

void HostHoldInterrupts(bool hold) {
  InstallEndingHandler();
  EnterCriticalSection(&g_lock.section);
  g_held = hold;
  if (!hold && g_pending) EndNow();
  LeaveCriticalSection(&g_lock.section);
}

}  // namespace platform
