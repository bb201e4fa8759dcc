// Tests that need a console of their own (the Windows console backend on
// real console buffers) or end their process (the console control
// handler): each runs again in a child process with a console of its own,
// without a window, and the test in the parent looks at how it ended.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace platform::testing {

constexpr wchar_t kChildVariable[] = L"RD_TEST_IN_OWN_CONSOLE";

// Whether this process is the child that runs one test.
inline bool InOwnConsole() {
  return GetEnvironmentVariableW(kChildVariable, nullptr, 0) != 0;
}

// Runs the current test in a child process with a console of its own and
// returns true: the test's body is then done, and the child's exit code is
// in *code (with code null it must be 0). In that child it returns false:
// the body runs there.
inline bool RanInAConsoleOfItsOwn(DWORD* code = nullptr) {
  if (InOwnConsole()) return false;
  const ::testing::TestInfo* test =
      ::testing::UnitTest::GetInstance()->current_test_info();
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::string name =
      std::string(test->test_suite_name()) + "." + test->name();
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" +
                         std::wstring(name.begin(), name.end()) +
                         L" --gtest_brief=1";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  SetEnvironmentVariableW(kChildVariable, L"1");
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(kChildVariable, nullptr);
  EXPECT_TRUE(started) << GetLastError();
  if (!started) return true;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD exit_code = 1;
  GetExitCodeProcess(pi.hProcess, &exit_code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  if (code != nullptr) {
    *code = exit_code;
  } else {
    EXPECT_EQ(exit_code, 0u) << name << " failed in its own console";
  }
  return true;
}

}  // namespace platform::testing
