// What a removal does so that its result stays true: the order of its
// flushes and its cut, flushes and cuts that fail (for good, or for a
// moment), writes that end inside a record, files too long to count, and
// a file that is no longer the one at its name. Real files in a fresh
// directory, behind the fault layer; the test clock.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

using platform::testing::FaultVfs;
using Refusal = RemovalOutcome::Refusal;

class DurableTest : public EngineTest {
 protected:
  // The kinds of file operations the last run made, without the reads and
  // the length queries: what decides what reaches the disk, in order.
  std::string Changes() const {
    std::string s;
    for (FaultVfs::Op op : vfs.sequence) {
      switch (op) {
        case FaultVfs::kOpWrite: s += 'W'; break;
        case FaultVfs::kOpSync: s += 'F'; break;
        case FaultVfs::kOpTruncate: s += 'C'; break;
        case FaultVfs::kOpLock: s += 'L'; break;
        default: break;
      }
    }
    return s;
  }
};

// The moved records are flushed before the file is cut, and the cut after
// it, all under the lock (L ... L); a removal that moves nothing needs no
// flush before its cut, and one that changes nothing only the flush it
// ends with.
TEST_F(DurableTest, MovesReachTheDiskBeforeTheCutAndTheCutAfterIt) {
  MoveBufferSize = 3 * kSize;
  struct Case {
    int32_t position;
    const char* changes;
  };
  // Moves: writes (with the flushes beside them as windows begin), then a
  // flush, the cut, a flush.
  for (const Case& c : {Case{2, "^LW[WF]*FCFL$"}, Case{9, "^LCFL$"}, Case{10, "^LLF$"}}) {
    SCOPED_TRACE(c.position);
    RecordFile f;
    OpenRecords(f, 10);
    vfs.sequence.clear();
    EXPECT_EQ(f.RemoveRecord(c.position), c.position < 10);
    EXPECT_TRUE(std::regex_search(Changes(), std::regex(c.changes))) << Changes();
    EXPECT_TRUE(f.Close());
  }
}

// A flush that fails after the file changed is a failure of the removal:
// before the cut, the pass stops there (the last record stands twice, as
// after a failed move); after it, the removal is made but may not be on
// the disk (unsure, naming what an uncut file holds twice). A flush that
// fails when nothing changed changes nothing.
TEST_F(DurableTest, AFailedFlushCountsOnlyWhereTheFileChanged) {
  struct Case {
    const char* what;
    int32_t position;
    int failing_flush;
    bool result, complete, unsure;
    std::vector<int32_t> twice;
    std::vector<int> left;
  };
  for (const Case& c : {
           Case{"before the cut", 2, 1, false, false, false, {9},
                {0, 1, 3, 4, 5, 6, 7, 8, 9, 9}},
           Case{"after the cut", 2, 2, true, true, true, {9}, IdsWithout(10, {2})},
           Case{"after cutting the last record", 9, 1, true, true, true, {},
                IdsWithout(10, {9})},
           Case{"with nothing to remove", 10, 1, false, true, false, {},
                IdsWithout(10, {})},
       }) {
    SCOPED_TRACE(c.what);
    RecordFile f;
    OpenRecords(f, 10);
    vfs.FailOperation(c.failing_flush, FaultVfs::kOpSync, platform::kErrWriteFault);
    RemovalOutcome outcome;
    EXPECT_EQ(f.RemoveRecord(c.position, &outcome), c.result);
    vfs.ClearFaults();
    EXPECT_EQ(outcome.complete, c.complete);
    EXPECT_EQ(outcome.unsure, c.unsure);
    EXPECT_EQ(PositionsOf(outcome.twice), c.twice);
    EXPECT_EQ(outcome.Damaged(), c.unsure || !c.twice.empty());
    EXPECT_FALSE(f.locked);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(RecordIds(Path()), c.left);
  }
}

// TruncateHere counts the flush of a cut it made; with nothing to cut, a
// failing flush changes nothing.
TEST_F(DurableTest, TruncateHereCountsTheFlushOfItsCut) {
  for (const int32_t position : {4, 12}) {
    SCOPED_TRACE(position);
    RecordFile f;
    OpenRecords(f, 10);
    ASSERT_TRUE(f.SeekRecord(position));
    vfs.FailOperation(1, FaultVfs::kOpSync, platform::kErrWriteFault);
    EXPECT_EQ(f.TruncateHere(), position >= 10);
    EXPECT_EQ(f.lastError, position >= 10 ? 0 : platform::kErrWriteFault);
    vfs.ClearFaults();
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(FileLength(Path()), std::min(position, 10) * kSize);
  }
}

// A cut or a flush that another process keeps from succeeding for a moment
// is tried again under the lock, 30 tries 50 ms apart (the test clock's
// pauses); one that still fails after them, or fails with any other code,
// stops the pass as a failed cut or flush does.
TEST_F(DurableTest, CutsAndFlushesRefusedForAMomentAreTriedAgain) {
  struct Case {
    const char* what;
    unsigned op;
    int code;
    int times;
    bool complete;
    size_t pauses;
  };
  for (const Case& c : {
           Case{"cut, mapped 29 times", FaultVfs::kOpTruncate, platform::kErrUserMappedFile, 29, true, 29},
           Case{"cut, locked 5 times", FaultVfs::kOpTruncate, platform::kErrLockViolation, 5, true, 5},
           Case{"cut, shared 1 time", FaultVfs::kOpTruncate, platform::kErrSharingViolation, 1, true, 1},
           Case{"cut, mapped 30 times", FaultVfs::kOpTruncate, platform::kErrUserMappedFile, 30, false, 29},
           Case{"cut, a write fault", FaultVfs::kOpTruncate, platform::kErrWriteFault, 1, false, 0},
           Case{"flush, locked 29 times", FaultVfs::kOpSync, platform::kErrLockViolation, 29, true, 29},
           Case{"flush, locked 30 times", FaultVfs::kOpSync, platform::kErrLockViolation, 30, false, 29},
       }) {
    SCOPED_TRACE(c.what);
    RecordFile f;
    OpenRecords(f, 10);
    host.clock.sleeps.clear();
    vfs.FailTimes(c.op, c.times, c.code);
    RemovalOutcome outcome;
    EXPECT_EQ(f.RemoveRecord(2, &outcome), c.complete);
    vfs.ClearFaults();
    EXPECT_EQ(host.clock.sleeps, std::vector<int>(c.pauses, 50));
    // Either way one record is gone from its place; without the cut the
    // last one stands twice.
    EXPECT_EQ(PositionsOf(outcome.twice), c.complete ? std::vector<int32_t>{}
                                        : std::vector<int32_t>{9});
    EXPECT_TRUE(f.Close());
    const std::vector<int> uncut = {0, 1, 3, 4, 5, 6, 7, 8, 9, 9};
    EXPECT_EQ(RecordIds(Path()), c.complete ? IdsWithout(10, {2}) : uncut);
  }
}

// The moves count bytes: a write that the file-size limit ends inside a
// record leaves that record's place holding the beginning of the record
// moved there and the rest of its own; the outcome names it, and no longer
// counts it among those twice.
TEST_F(DurableTest, AWriteEndingInsideARecordIsSeen) {
  MoveBufferSize = 3 * kSize;
  struct Case {
    const char* what;
    int64_t limit;
    int64_t gone;
    std::vector<int32_t> twice;
    int32_t mixed;
    std::vector<int> left;  // -1: the mixed record
  };
  for (const Case& c : {
           Case{"inside the removed record", 2 * kSize + 500, 0, {}, 2,
                {0, 1, -1, 3, 4, 5, 6, 7, 8, 9}},
           Case{"inside a record moved already", 4 * kSize + 100, 1, {}, 4,
                {0, 1, 3, 4, -1, 5, 6, 7, 8, 9}},
           Case{"at the end of a record", 3 * kSize, 1, {3},
                -1, {0, 1, 3, 3, 4, 5, 6, 7, 8, 9}},
       }) {
    SCOPED_TRACE(c.what);
    RecordFile f;
    OpenRecords(f, 10);
    vfs.LimitFileSize(c.limit);
    RemovalOutcome outcome;
    EXPECT_FALSE(f.RemoveRecord(2, &outcome));
    vfs.ClearFaults();
    EXPECT_FALSE(outcome.complete);
    EXPECT_TRUE(outcome.Damaged());
    EXPECT_EQ(outcome.gone, c.gone);
    EXPECT_EQ(PositionsOf(outcome.twice), c.twice);
    EXPECT_EQ(outcome.mixed, c.mixed);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(RecordIds(Path()), c.left);
    EXPECT_EQ(FileLength(Path()), 10 * kSize) << "not cut";
  }
}

// A file of more records than a position counts (2^31 and more) is
// refused whole: a count cut to what fits would cut the file in the middle.
TEST_F(DurableTest, AFileTooLongToCountIsRefusedUnchanged) {
  WriteRecords(Path(), 3);
  std::error_code error;
  const auto length = static_cast<std::uintmax_t>(3) << 40;  // 3 TiB, sparse
  std::filesystem::resize_file(platform::testing::PathOf(Path()), length, error);
  if (error) GTEST_SKIP() << "no sparse file of 3 TiB here: " << error.message();
  RecordFile f;
  f.Init(Path(), kSize);
  ASSERT_TRUE(f.Open());
  EXPECT_EQ(f.RecordCount(), -1);
  EXPECT_EQ(f.lastError, platform::kErrFileTooLarge);
  vfs.calls = {};
  RemovalOutcome outcome;
  EXPECT_FALSE(f.RemoveRecords({{1, 1}, {0x7FFFFFFE, 1}}, &outcome));
  EXPECT_EQ(outcome.refusal, Refusal::kTooManyRecords);
  EXPECT_FALSE(outcome.Damaged());
  EXPECT_EQ(vfs.calls.write + vfs.calls.truncate, 0);
  EXPECT_FALSE(f.locked);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(std::filesystem::file_size(platform::testing::PathOf(Path())), length);
}

// While the removal waits in the question, another process renames a new
// file over the name, or deletes the file, and then lets go of its lock.
// A file renamed over the name is the one changed; with none left at the
// name, nothing is changed and the outcome says why. On Windows the open
// file keeps its name: neither is let through, and the removal is made in
// the file as it was.
TEST_F(DurableTest, TheFileChangedIsTheOneAtTheName) {
  const std::string fresh = dir.Path("fresh");
  struct Case {
    const char* what;
    bool replace;
    int refused_opens;
    bool removed;
    Refusal refusal;
  };
  for (const Case& c : {
           Case{"replaced", true, 0, true, Refusal::kNone},
           Case{"deleted", false, 0, false, Refusal::kNameGone},
           Case{"replaced by one that cannot be opened", true, 1, false,
                Refusal::kNotReopened},
       }) {
    SCOPED_TRACE(c.what);
    RecordFile f;
    OpenRecords(f, 10);
    auto other = std::make_unique<Competitor>(Path());
    ASSERT_TRUE(other->LockWholeFile());
    RecordingPort port;
    bool changed = false;
    port.on_question = [&](size_t) {
      const std::filesystem::path name = platform::testing::PathOf(Path());
      std::error_code error;
      if (c.replace) {
        // Records 0 .. 5 and 100 .. 103: the old file's first ones.
        WriteRecords(fresh, 6);
        std::ofstream(platform::testing::PathOf(fresh), std::ios::app | std::ios::binary)
            << RecordBytes(100) << RecordBytes(101) << RecordBytes(102) << RecordBytes(103);
        std::filesystem::rename(platform::testing::PathOf(fresh), name, error);
      } else {
        std::filesystem::remove(name, error);
      }
      changed = !error;
      other.reset();  // lets go of the old file
      vfs.FailOpens(c.refused_opens, platform::kErrAccessDenied);
      return true;
    };
    RemovalOutcome outcome;
    const bool removed = f.RemoveRecord(7, &outcome);
    vfs.ClearFaults();
    EXPECT_FALSE(outcome.Damaged());
    EXPECT_EQ(port.calls.size(), 1u);
    f.Close();
#ifdef _WIN32
    EXPECT_FALSE(changed);
#else
    EXPECT_TRUE(changed);
#endif
    if (!changed) {
      EXPECT_TRUE(removed);
      EXPECT_EQ(RecordIds(Path()), IdsWithout(10, {7}));
      continue;
    }
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(outcome.refusal, c.refusal);
    if (c.replace) {
      EXPECT_EQ(RecordIds(Path()),
                c.removed ? (std::vector<int>{0, 1, 2, 3, 4, 5, 100, 102, 103})
                          : (std::vector<int>{0, 1, 2, 3, 4, 5, 100, 101, 102, 103}));
    } else {
      EXPECT_FALSE(std::filesystem::exists(platform::testing::PathOf(Path())));
    }
  }
}

// The moves go through a buffer aligned at a page of memory, each block
// read into its room from the start, of the size set, however long the
// file.
TEST_F(DurableTest, TheMoveBufferIsPageAlignedAndOfTheSizeSet) {
  MoveBufferSize = 64 * kSize;
  bool aligned = true;
  int32_t largest = 0;
  vfs.on_read = [&](int64_t, int32_t len, const void* buffer) {
    aligned = aligned && reinterpret_cast<uintptr_t>(buffer) %
                                 static_cast<uintptr_t>(platform::MemoryPageSize()) ==
                             0;
    largest = std::max(largest, len / kSize);
  };
  RecordFile f;
  OpenRecords(f, 1000);
  ASSERT_TRUE(f.RemoveRecord(0));
  vfs.on_read = nullptr;
  EXPECT_TRUE(aligned);
  EXPECT_EQ(largest, 64);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(1000, {0}));
}

}  // namespace
}  // namespace recfile_test
