// The run that finishes a pass cut short, on real files: what it shows
// while it works. (The kill tables, the copies put back and the journals
// that are no journal run on the real program: tests/e2e/journal_test.cpp.)
#include <string>
#include <vector>

#include "recfile/journal.h"
#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

using platform::testing::FaultVfs;

// From the first read of the data file on, the wait window "Dokonczanie
// usuwania..." is up, and its count moves with the places checked and the
// records moved; it goes before the run ends.
TEST_F(EngineTest, AFinishingRunShowsItsProgressFromItsFirstRead) {
  MoveBufferSize = 4 * kSize;
  MoveWindowBlocks = 2;
  {
    RecordFile f;
    OpenRecords(f, 200);
    // The fourth block's write fails: three blocks moved, the journal kept.
    vfs.FailWriteRecord(12, kSize, platform::kErrWriteFault);
    RemovalOutcome outcome;
    EXPECT_FALSE(f.RemoveRecords({{1, 1}}, &outcome));
    vfs.ClearFaults();
    ASSERT_TRUE(outcome.resumable);
    EXPECT_TRUE(f.Close());
  }
  RecordingPort port;
  std::vector<int32_t> steps_at_reads;
  vfs.on_read = [&](int64_t, int32_t, const void*) {
    const RecordingPort::Window* w = port.OpenWindow();
    steps_at_reads.push_back(w == nullptr ? -1 : w->stepped);
  };
  RecordFile f;
  f.Init(Path(), kSize);
  ASSERT_TRUE(f.Open());
  const InterruptedPass found = FinishInterruptedPass(f);
  vfs.on_read = nullptr;
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(found.kind, InterruptedPass::kCompleted);
  EXPECT_EQ(RecordIds(Path()), IdsWithout(200, {1}));
  ASSERT_EQ(port.windows.size(), 1u);
  EXPECT_EQ(port.windows[0].message, "Dokonczanie usuwania...");
  EXPECT_FALSE(port.windows[0].open);
  ASSERT_FALSE(steps_at_reads.empty());
  for (int32_t steps : steps_at_reads) EXPECT_GE(steps, 0) << "a read with no window up";
  EXPECT_GT(steps_at_reads.back(), steps_at_reads.front()) << "the count did not move";
}

}  // namespace
}  // namespace recfile_test
