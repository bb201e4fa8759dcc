// The console window closed during a removal: the close handler keeps the
// removal going while Windows lets the process live (about 5 s), and when
// Windows ends it in the middle of the moves, the journal lets the next
// run finish the pass. The child's removal asks the handler about a closing
// window on a thread of its own, as the console does, and a few blocks on
// ends itself as Windows would; the parent then finishes the pass.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/win32/win32_ending.h"
#include "recfile/journal.h"
#include "recfile/recfile.h"
#include "tests/platform/win32/own_console.h"
#include "tests/recfile/records.h"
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

// The journal of the pass, with the closing window asked about at the
// first window of blocks and the end Windows gives at the third, its
// entries on their way to the journal, its blocks not yet written and the
// last block of the second perhaps on its way.
class ClosedDuringThePass : public PassLog {
 public:
  bool BeforeFirstMove(RecordFile& file, const std::vector<int32_t>& removed,
                       int32_t count, int64_t done) override {
    return journal_.BeforeFirstMove(file, removed, count, done);
  }
  void BeforeBlockWrite(int64_t done, int32_t from, int32_t to, int32_t span,
                        const uint8_t* records) override {
    journal_.BeforeBlockWrite(done, from, to, span, records);
  }
  void BeforeWindowWrite(bool last) override {
    journal_.BeforeWindowWrite(last);
    ++windows_;
    if (windows_ == 1) {
      CloseHandle(CreateThread(nullptr, 0, AskAsTheConsoleDoes, nullptr, 0, nullptr));
      while (!platform::EndingRequested()) ::Sleep(5);
    }
    if (windows_ == 3) TerminateProcess(GetCurrentProcess(), kEndedByWindows);
  }
  void AfterFinalFlush() override { journal_.AfterFinalFlush(); }
  void AfterStop(bool changed) override { journal_.AfterStop(changed); }

 private:
  PassJournal journal_;
  int windows_ = 0;
};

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
    EXPECT_TRUE(JournalExists(data)) << "no journal left by the pass";
    RecordFile file;
    file.Init(data, recfile_test::kSize);
    ASSERT_TRUE(file.Open());
    const InterruptedPass found = FinishInterruptedPass(file);
    file.Finish();
    EXPECT_EQ(found.kind, InterruptedPass::kCompleted);
    EXPECT_EQ(found.removed, std::vector<int32_t>{1});
    EXPECT_EQ(recfile_test::RecordIds(data), recfile_test::IdsWithout(kRecords, {1}));
    EXPECT_FALSE(JournalExists(data));
    platform::SetVfs(before);
    return;
  }
  platform::SetVfs(&platform::HostVfs());
  MoveWindowBlocks = kWindow;
  RecordFile file;
  file.Init(FileFromParent(), recfile_test::kSize);
  ASSERT_TRUE(file.Open());
  ClosedDuringThePass log;
  file.passLog = &log;
  RemovalOutcome outcome;
  file.RemoveRecords({RemovalRun{1, 1}}, &outcome);
  ADD_FAILURE() << "the pass ended without Windows ending it";
}

}  // namespace
