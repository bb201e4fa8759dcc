// The console control handler's answers to Ctrl+C, Ctrl+Break and a
// closing window, asked for on a thread of their own as the console asks:
// the process ends at once with the console put back, or, while an
// interrupt hold lives, once the hold goes. Each test's process ends in the
// test, so each runs in a child process; a file named by the parent tells
// what the child did before it ended.
#include "platform/win32/win32_ending.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/host.h"
#include "tests/platform/win32/own_console.h"

namespace platform {
namespace {

using platform::testing::InOwnConsole;
using platform::testing::RanInAConsoleOfItsOwn;

constexpr wchar_t kMarkVariable[] = L"RD_ENDING_TEST_MARK";
constexpr DWORD kWaitMs = 10000;

// The parent's name for the child's mark, passed on in the environment.
std::wstring NewMark() {
  wchar_t dir[MAX_PATH], file[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"rde", 0, file);
  DeleteFileW(file);
  SetEnvironmentVariableW(kMarkVariable, file);
  return file;
}

bool TakeMark(const std::wstring& file) {
  SetEnvironmentVariableW(kMarkVariable, nullptr);
  return DeleteFileW(file.c_str()) != 0;
}

// In the child: leaves the mark.
void Mark() {
  wchar_t file[MAX_PATH];
  if (GetEnvironmentVariableW(kMarkVariable, file, MAX_PATH) == 0) return;
  CloseHandle(
      CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

// In the child: true once the condition holds, false after kWaitMs.
template <typename Condition>
bool WaitUntil(Condition done) {
  for (DWORD waited = 0; waited < kWaitMs; waited += 5) {
    if (done()) return true;
    ::Sleep(5);
  }
  return false;
}

// Asks the handler about a request on a thread of its own, as the console
// does; the thread's handle.
DWORD g_asked = 0;

// A thread routine in the calling convention of Windows' own (which a
// lambda lacks on 32-bit Windows).
DWORD WINAPI AskOnThisThread(void*) { return OnEndingRequest(g_asked) ? 1 : 0; }

HANDLE Ask(DWORD type) {
  g_asked = type;
  return CreateThread(nullptr, 0, AskOnThisThread, nullptr, 0, nullptr);
}

struct Request {
  const char* name;
  DWORD type;
};

void PrintTo(const Request& r, std::ostream* os) { *os << r.name; }

class EndingTest : public ::testing::TestWithParam<Request> {};

TEST_P(EndingTest, OutsideAHoldPutsTheConsoleBackAndEndsAtOnce) {
  if (!InOwnConsole()) {
    const std::wstring mark = NewMark();
    DWORD code = 0;
    ASSERT_TRUE(RanInAConsoleOfItsOwn(&code));
    EXPECT_EQ(code, kInterruptedExitCode);
    EXPECT_TRUE(TakeMark(mark)) << "the console was not put back";
    return;
  }
  SetConsoleRestore(Mark);
  HANDLE asked = Ask(GetParam().type);
  WaitForSingleObject(asked, kWaitMs);
  ADD_FAILURE() << "the request did not end the process";
}

TEST_P(EndingTest, DuringAHoldEndsTheProcessWhenTheHoldGoes) {
  if (!InOwnConsole()) {
    const std::wstring mark = NewMark();
    DWORD code = 0;
    ASSERT_TRUE(RanInAConsoleOfItsOwn(&code));
    EXPECT_EQ(code, kInterruptedExitCode);
    EXPECT_TRUE(TakeMark(mark)) << "the process ended inside the hold";
    return;
  }
  HostHoldInterrupts(true);
  HANDLE asked = Ask(GetParam().type);
  ASSERT_TRUE(WaitUntil([] { return EndingRequested(); }));
  if (GetParam().type == CTRL_CLOSE_EVENT) {
    // The process ends when the handler returns: it must not, yet.
    EXPECT_EQ(WaitForSingleObject(asked, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  } else {
    // Handled: the process goes on.
    ASSERT_EQ(WaitForSingleObject(asked, kWaitMs), WAIT_OBJECT_0);
    DWORD handled = 0;
    GetExitCodeThread(asked, &handled);
    EXPECT_EQ(handled, 1u);
  }
  // The work under the hold goes on to its end.
  Mark();
  HostHoldInterrupts(false);
  ADD_FAILURE() << "the end of the hold did not end the process";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EndingTest,
    ::testing::Values(Request{"CtrlC", CTRL_C_EVENT},
                      Request{"CtrlBreak", CTRL_BREAK_EVENT},
                      Request{"ClosingWindow", CTRL_CLOSE_EVENT}),
    [](const ::testing::TestParamInfo<Request>& info) {
      return std::string(info.param.name);
    });

TEST(EndingHoldTest, AHoldWithoutARequestEndsNothing) {
  HostHoldInterrupts(true);
  EXPECT_FALSE(EndingRequested());
  HostHoldInterrupts(false);
  EXPECT_FALSE(EndingRequested());
}

TEST(EndingHoldTest, OtherEventsAreLeftToTheNextHandler) {
  EXPECT_FALSE(OnEndingRequest(7));
  EXPECT_FALSE(EndingRequested());
}

}  // namespace
}  // namespace platform
