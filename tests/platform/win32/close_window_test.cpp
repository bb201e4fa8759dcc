// The console window closed during a removal: the close handler keeps the
// removal going while Windows lets the process live (about 5 s), and when
// Windows ends it in the middle of the moves, the journal lets the next
// run finish the pass. The child's removal asks the handler about a closing
// window on a thread of its own, as the console does, and a few blocks on
// ends itself as Windows would; the parent then finishes the pass.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/win32/win32_ending.h"
#include "recfile/journal.h"
#include "recfile/recfile.h"
#include "tests/platform/win32/own_console.h"
#include "tests/recfile/records.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::testing::InOwnConsole;
using platform::testing::RanInAConsoleOfItsOwn;

constexpr wchar_t kFileVariable[] = L"RD_CLOSE_TEST_FILE";
constexpr int kRecords = 8000;  // 8 blocks of moves
constexpr int kWindow = 2;      // blocks read before they are written
constexpr UINT kEndedByWindows = 7;

std::string FileFromParent() {
  char path[MAX_PATH] = {};
  GetEnvironmentVariableA("RD_CLOSE_TEST_FILE", path, MAX_PATH);
  return path;
}

// The console's own thread, telling the handler that the window closes.
DWORD WINAPI AskAsTheConsoleDoes(void*) {
  return platform::OnEndingRequest(CTRL_CLOSE_EVENT) ? 1 : 0;
}

// The closing window asked about as the journal is told of the first
// window of blocks, and the end Windows gives as it is told of the third:
// that window's entries on their way to the journal, its blocks not yet
// written and the last blocks of the second perhaps on their way.
void CloseDuringThePass(platform::testing::FaultVfs& vfs) {
  static int windows = 0;
  vfs.on_write = [](int64_t, int32_t len, const void* buffer) {
    if (len < 4 || std::memcmp(buffer, "RDW2", 4) != 0) return;
    ++windows;
    if (windows == 1) {
      CloseHandle(CreateThread(nullptr, 0, AskAsTheConsoleDoes, nullptr, 0, nullptr));
      while (!platform::EndingRequested()) ::Sleep(5);
    }
    if (windows == 3) TerminateProcess(GetCurrentProcess(), kEndedByWindows);
  };
}

TEST(CloseWindowTest, APassEndedByWindowsIsFinishedByTheNextRun) {
  if (!InOwnConsole()) {
    platform::testing::TempDir dir;
    const std::string data = dir.Path("2019W417.3");
    recfile_test::WriteRecords(data, kRecords);
    SetEnvironmentVariableA("RD_CLOSE_TEST_FILE", data.c_str());
    DWORD code = 0;
    ASSERT_TRUE(RanInAConsoleOfItsOwn(&code));
    SetEnvironmentVariableW(kFileVariable, nullptr);
    EXPECT_EQ(code, kEndedByWindows);
    platform::Vfs* before = platform::SetVfs(&platform::HostVfs());
    platform::Environment* env_before = platform::SetEnvironment(&platform::HostEnvironment());
    platform::Clock* clock_before = platform::SetClock(&platform::HostClock());
    EXPECT_TRUE(HasJournal(data)) << "no journal left by the pass";
    RecordFile file;
    file.Init(data, recfile_test::kSize);
    ASSERT_TRUE(file.Open());
    const InterruptedPass found = FinishInterruptedPass(file);
    file.Finish();
    EXPECT_EQ(found.kind, InterruptedPass::kCompleted);
    EXPECT_EQ(found.removed, (std::vector<RemovalRun>{{1, 1}}));
    EXPECT_EQ(recfile_test::RecordIds(data), recfile_test::IdsWithout(kRecords, {1}));
    EXPECT_FALSE(HasJournal(data));
    EXPECT_FALSE(found.log_unfinished);
    platform::SetClock(clock_before);
    platform::SetEnvironment(env_before);
    platform::SetVfs(before);
    return;
  }
  platform::testing::FaultVfs vfs(platform::HostVfs());
  CloseDuringThePass(vfs);
  platform::SetVfs(&vfs);
  // The removal log tells who removed, when.
  platform::SetEnvironment(&platform::HostEnvironment());
  platform::SetClock(&platform::HostClock());
  MoveWindowBlocks = kWindow;
  RecordFile file;
  file.Init(FileFromParent(), recfile_test::kSize);
  ASSERT_TRUE(file.Open());
  RemovalOutcome outcome;
  file.RemoveRecords({RemovalRun{1, 1}}, &outcome);
  ADD_FAILURE() << "the pass ended without Windows ending it";
}

}  // namespace
