// RemoveRecord on real files: which records are left, what it costs, and
// what a failure in the middle of the moves leaves behind.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "recfile/words.h"
#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

using platform::testing::FaultVfs;

class RemoveRecordTest : public EngineTest {
 protected:
  // Whether another station could lock the whole file now.
  bool FileIsFree() {
    Competitor other(Path());
    return other.LockWholeFile();
  }
};

TEST_F(RemoveRecordTest, RemovesOneRecordAndMovesTheRestDown) {
  struct Case {
    int records, extra;
    int32_t position;
    bool result;
    std::vector<int> left;
  };
  for (const Case& c : {
           Case{1, 0, 0, true, {}},
           Case{10, 0, 9, true, IdsWithout(10, {9})},
           Case{10, 0, 5, true, IdsWithout(10, {5})},
           Case{10, 0, 4, true, IdsWithout(10, {4})},
           Case{10, 0, 0, true, IdsWithout(10, {0})},
           Case{10, 0, 10, false, IdsWithout(10, {})},
           Case{10, 0, 1000, false, IdsWithout(10, {})},
           Case{10, 500, 9, true, IdsWithout(10, {9})},
           Case{10, 500, 3, true, IdsWithout(10, {3})},
           Case{0, 0, 0, false, {}},
       }) {
    SCOPED_TRACE(testing::Message() << c.records << " records + " << c.extra
                                    << " bytes, position " << c.position);
    RecordingPort port;
    RecordFile f;
    OpenRecords(f, c.records, c.extra);
    vfs.calls = {};
    EXPECT_EQ(f.RemoveRecord(c.position), c.result);
    EXPECT_FALSE(f.locked);
    EXPECT_TRUE(f.isOpen);
    EXPECT_EQ(vfs.calls.lock, 2) << "the whole file is locked and released";
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(FileIsFree());
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(RecordIds(Path()), c.left);
    // A cut drops the partial record too; a refusal leaves every byte.
    EXPECT_EQ(FileLength(Path()),
              c.result ? int64_t{kSize} * (c.records - 1)
                       : int64_t{kSize} * c.records + c.extra);
  }
}

TEST_F(RemoveRecordTest, NegativePositionIsRefusedWithAReportAndNothingElse) {
  RecordingPort port;
  RecordFile f;
  OpenRecords(f, 3);
  vfs.calls = {};
  EXPECT_FALSE(f.RemoveRecord(-1));
  EXPECT_EQ(port.calls, (std::vector<RecordingPort::Call>{
                            {RecordingPort::Kind::kError,
                             std::string(words::kNegativeRefusal) + "-1"}}));
  EXPECT_EQ(vfs.calls.Total(), 0) << "no lock, no count, no flush";
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(3, {}));
}

// The records after the removed one are written in blocks of the buffer's
// size (the first up to the next such boundary of the file), each read in
// one request and written in one; the data file is flushed before the cut
// and after it (and, beside the writes, as later windows begin).
TEST_F(RemoveRecordTest, CostsOneReadAndOneWritePerBlock) {
  LogRemovals = false;  // the moves' own requests; the log's: removal_log_test
  MoveWindowBlocks = 4;
  int others = -1;  // the data file's calls besides the moves and the
                    // flushes: the same for every removal
  for (int32_t block : {1, 3, 16, 256}) {
    MoveBufferSize = block * kSize;
    for (int32_t position : {39, 38, 35, 34, 0}) {
      SCOPED_TRACE(testing::Message() << "block " << block << ", position "
                                      << position);
      RecordFile f;
      OpenRecords(f, 40);
      vfs.sequence.clear();
      ASSERT_TRUE(f.RemoveRecord(position));
      const int moves = 40 - 1 - position;
      const int first = std::min(moves, (position / block + 1) * block - position);
      const int blocks = moves == 0 ? 0 : 1 + (moves - first + block - 1) / block;
      const auto count = [&](FaultVfs::Op op) {
        return static_cast<int>(std::count(vfs.sequence.begin(), vfs.sequence.end(), op));
      };
      EXPECT_EQ(count(FaultVfs::kOpRead), blocks);
      EXPECT_EQ(count(FaultVfs::kOpWrite), blocks);
      EXPECT_GE(count(FaultVfs::kOpSync), moves > 0 ? 2 : 1);
      EXPECT_LE(count(FaultVfs::kOpSync), 2 + (blocks + 3) / 4);
      const int rest = static_cast<int>(vfs.sequence.size()) - count(FaultVfs::kOpRead) -
                       count(FaultVfs::kOpWrite) - count(FaultVfs::kOpSync);
      if (others < 0) others = rest;
      EXPECT_EQ(rest, others);
      EXPECT_TRUE(f.Close());
      EXPECT_EQ(RecordIds(Path()), IdsWithout(40, {position}));
    }
  }
}

// A failed transfer during the moves stops them: no zeros are written over
// a good record, the file keeps its length, the lock is released. The file
// then holds what an interrupted removal leaves: the removed record gone,
// one record twice, nothing else lost; the outcome names that record.
TEST_F(RemoveRecordTest, AFailedMoveStopsWithoutLosingRecords) {
  // The moves' reads; a read of the log's fails in removal_log_test (a
  // read that fails from some record on would hit the log's reads or not,
  // as the lanes go).
  LogRemovals = false;
  struct Case {
    const char* what;
    int32_t block;  // records
    bool read;
    bool persistent;
    int32_t record;  // where the transfer fails
    std::vector<int> left;
    std::vector<int32_t> twice;
  };
  for (const Case& c : {
           Case{"read of 7", 1, true, false, 7, {0, 1, 3, 4, 5, 6, 6, 7, 8, 9}, {6}},
           Case{"reads from 7 on", 1, true, true, 7, {0, 1, 3, 4, 5, 6, 6, 7, 8, 9}, {6}},
           Case{"write of 5", 1, false, false, 5, {0, 1, 3, 4, 5, 5, 6, 7, 8, 9}, {5}},
           Case{"first read", 1, true, false, 3, IdsWithout(10, {}), {}},
           // Blocks [2, 3), [3, 6), [6, 9) of three records, read from
           // [3, 4), [4, 7), [7, 10).
           Case{"block read of 7", 3, true, false, 7, {0, 1, 3, 4, 5, 6, 6, 7, 8, 9}, {6}},
           Case{"block write at 8", 3, false, false, 8, {0, 1, 3, 4, 5, 6, 6, 7, 8, 9}, {6}},
           Case{"first block write", 3, false, false, 2, IdsWithout(10, {}), {}},
       }) {
    SCOPED_TRACE(c.what);
    MoveBufferSize = c.block * kSize;
    RecordFile f;
    OpenRecords(f, 10);
    if (c.read)
      vfs.FailReadRecord(c.record, kSize, platform::kErrReadFault, c.persistent);
    else
      vfs.FailWriteRecord(c.record, kSize, platform::kErrWriteFault);
    vfs.calls = {};
    RemovalOutcome outcome;
    EXPECT_FALSE(f.RemoveRecord(2, &outcome));
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.gone, c.twice.empty() ? 0 : 1);
    EXPECT_EQ(PositionsOf(outcome.twice), c.twice);
    EXPECT_EQ(vfs.calls.truncate, 0);
    EXPECT_FALSE(f.locked);
    EXPECT_TRUE(FileIsFree());
    vfs.ClearFaults();
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(RecordIds(Path()), c.left);
  }
}

TEST_F(RemoveRecordTest, EachRemovalTakesAndReleasesItsOwnLock) {
  // Between removals another station gets the file: each removal takes
  // and releases its own lock.
  RecordFile f;
  OpenRecords(f, 6);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(f.RemoveRecord(1));
    EXPECT_TRUE(FileIsFree());
  }
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), (std::vector<int>{0, 4, 5}));
}

// A record lock still held is given up before the whole file is locked.
TEST_F(RemoveRecordTest, ARecordLockHeldIsReleasedFirst) {
  RecordFile f;
  OpenRecords(f, 5);
  ASSERT_TRUE(f.LockRecord(2));
  ASSERT_TRUE(f.locked);
  vfs.locks.clear();
  EXPECT_TRUE(f.RemoveRecord(2));
  EXPECT_FALSE(f.locked);
  using Call = platform::testing::FaultVfs::LockCall;
  EXPECT_EQ(vfs.locks, (std::vector<Call>{{2048, 1024, false},
                                          {0, 0x7FFFFFFF, true},
                                          {0, 0x7FFFFFFF, false}}));
  EXPECT_TRUE(FileIsFree());
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(5, {2}));
}

TEST_F(RemoveRecordTest, ABlockedFileIsLeftAloneWhenTheUserStopsWaiting) {
  RecordingPort port({false});
  RecordFile f;
  OpenRecords(f, 10);
  Competitor other(Path());
  ASSERT_TRUE(other.LockWholeFile());
  vfs.calls = {};
  EXPECT_FALSE(f.RemoveRecord(3));
  EXPECT_EQ(port.calls.size(), 1u);
  EXPECT_EQ(vfs.calls.lock, 30);
  EXPECT_EQ(vfs.calls.length, 0) << "the count is not read without the lock";
  EXPECT_EQ(vfs.calls.sync, 1);
  EXPECT_FALSE(f.locked);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(10, {}));
}

// Close removals are read across: a block's survivors come in one read
// that takes the short removed runs between them along (dropped in
// memory), no read larger than a block; a block whose read would be ends
// early, on a page of the file, and the next one reads on from there.
TEST_F(RemoveRecordTest, CloseRemovalsAreReadAcrossInReadsNoLargerThanABlock) {
  LogRemovals = false;  // the moves' own reads; the log's: removal_log_test
  MoveBufferSize = 16 * kSize;
  std::vector<std::pair<int64_t, int32_t>> reads, writes;
  vfs.on_read = [&](int64_t offset, int32_t len, const void*) {
    reads.emplace_back(offset / kSize, len / kSize);
  };
  vfs.on_write = [&](int64_t offset, int32_t len, const void*) {
    writes.emplace_back(offset / kSize, len / kSize);
  };
  RecordFile f;
  OpenRecords(f, 40);
  RemovalOutcome outcome;
  // Every third record of the first twelve, and 30 to 39.
  ASSERT_TRUE(f.RemoveRecords({{2, 1}, {5, 1}, {8, 1}, {11, 1}, {30, 10}}, &outcome));
  vfs.on_read = vfs.on_write = nullptr;
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(40, {2, 5, 8, 11, 30, 31, 32, 33, 34, 35, 36, 37,
                                                38, 39}));
  // Places 2..7 from 3..10, the removed 2, 5, 8 and 11 read along (with
  // 12 and on the read would pass 16 records); 8..23 from 12..27; 24..25
  // from 28..29.
  EXPECT_EQ(reads, (std::vector<std::pair<int64_t, int32_t>>{{2, 10}, {12, 16}, {28, 2}}));
  EXPECT_EQ(writes, (std::vector<std::pair<int64_t, int32_t>>{{2, 6}, {8, 16}, {24, 2}}));
}

// The wait window over the moves, as the engine asks the port for it.
class RemoveRecordProgressTest : public RemoveRecordTest {};

// Up to four moves no wait window is asked for; nor when nobody watches.
TEST_F(RemoveRecordProgressTest, ShortMovesAndUnwatchedRemovalsOpenNone) {
  for (int32_t position : {9, 8, 5}) {
    RecordingPort port;
    RecordFile f;
    OpenRecords(f, 10);
    ASSERT_TRUE(f.RemoveRecord(position));
    EXPECT_TRUE(port.windows.empty()) << position;
    EXPECT_TRUE(f.Close());
  }
  RecordingPort unwatched({}, false);
  RecordFile f;
  OpenRecords(f, 10);
  ASSERT_TRUE(f.RemoveRecord(0));
  EXPECT_TRUE(unwatched.windows.empty());
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(10, {0}));
}

// The steps the open wait window has been given at each block write of
// the data file (-1: none is open).
std::vector<int32_t> StepsAtWrites(platform::testing::FaultVfs& vfs, const RecordingPort& port,
                                   const std::function<void()>& removal) {
  std::vector<int32_t> stepped;
  vfs.on_write = [&](int64_t, int32_t, const void*) {
    const RecordingPort::Window* w = port.OpenWindow();
    stepped.push_back(w != nullptr ? w->stepped : -1);
  };
  removal();
  vfs.on_write = nullptr;
  return stepped;
}

// Five moves: the window "Usuwanie..." with a total of 4 steps, stepped
// before each move (so that the bar is full during the last two), closed
// after them.
TEST_F(RemoveRecordProgressTest, FiveMovesOrMoreOpenTheWaitWindow) {
  MoveBufferSize = kSize;  // one record a block
  RecordingPort port;
  RecordFile f;
  OpenRecords(f, 10);
  const std::vector<int32_t> stepped =
      StepsAtWrites(vfs, port, [&] { ASSERT_TRUE(f.RemoveRecord(4)); });
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(10, {4}));
  ASSERT_EQ(port.windows.size(), 1u);
  EXPECT_EQ(port.windows[0].title, "");
  EXPECT_EQ(port.windows[0].message, words::kMovingMessage);
  EXPECT_EQ(port.windows[0].total, 4);
  EXPECT_FALSE(port.windows[0].open);
  EXPECT_EQ(stepped, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

// A pass is one window for all its moves: a total of the moves less one,
// stepped by each block before it is moved.
TEST_F(RemoveRecordProgressTest, APassOpensOneWaitWindowForAllItsMoves) {
  MoveBufferSize = 2 * kSize;
  RecordingPort port;
  RecordFile f;
  OpenRecords(f, 12);
  RemovalOutcome outcome;
  // 8 survivors move (2, 3; 5, 6, 7; 9, 10, 11): a total of 7.
  const std::vector<int32_t> stepped = StepsAtWrites(
      vfs, port, [&] { ASSERT_TRUE(f.RemoveRecords({{1, 1}, {4, 1}, {8, 1}}, &outcome)); });
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(12, {1, 4, 8}));
  ASSERT_EQ(port.windows.size(), 1u);
  EXPECT_EQ(port.windows[0].total, 7);
  // Each step before its block, by the block's records: the last at the
  // moves (the window holds it at the total).
  ASSERT_GE(stepped.size(), 4u);
  EXPECT_TRUE(std::is_sorted(stepped.begin(), stepped.end()));
  EXPECT_EQ(stepped.front(), 1);
  EXPECT_EQ(stepped.back(), 8);
  EXPECT_FALSE(port.windows[0].open);
}

}  // namespace
}  // namespace recfile_test

namespace recfile_test {
namespace {

// A pass over several runs of positions: one lock, the moves in blocks, one
// cut.
class RemoveRecordsTest : public RemoveRecordTest {};

TEST_F(RemoveRecordsTest, OnePassRemovesEveryRunAndLeavesWhatLiesBeyondTheEnd) {
  struct Case {
    int records, extra;
    std::vector<RemovalRun> runs;
    int64_t gone;
    std::vector<int> left;
  };
  for (int32_t block : {1, 2, 5, 256}) {
    MoveBufferSize = block * kSize;
    for (const Case& c : {
             Case{12, 0, {{1, 1}, {4, 2}, {8, 1}}, 4, IdsWithout(12, {1, 4, 5, 8})},
             Case{12, 0, {{0, 12}}, 12, {}},
             Case{12, 0, {{10, 5}}, 2, IdsWithout(12, {10, 11})},
             Case{12, 300, {{3, 1}, {11, 1}, {12, 3}}, 2, IdsWithout(12, {3, 11})},
             Case{12, 0, {{12, 1}, {20, 1}}, 0, IdsWithout(12, {})},
             Case{6, 0, {{0, 1}, {2, 1}, {4, 1}}, 3, {1, 3, 5}},
         }) {
      SCOPED_TRACE(testing::Message() << "block " << block << ", " << c.records
                                      << " records, gone " << c.gone);
      RecordFile f;
      OpenRecords(f, c.records, c.extra);
      vfs.calls = {};
      RemovalOutcome outcome;
      EXPECT_TRUE(f.RemoveRecords(c.runs, &outcome));
      EXPECT_TRUE(outcome.complete);
      EXPECT_EQ(outcome.gone, c.gone);
      EXPECT_TRUE(outcome.twice.empty());
      EXPECT_EQ(vfs.calls.lock, 2) << "one lock for the pass";
      EXPECT_EQ(vfs.calls.truncate, c.gone > 0 ? 1 : 0) << "one cut";
      EXPECT_TRUE(FileIsFree());
      EXPECT_TRUE(f.Close());
      EXPECT_EQ(RecordIds(Path()), c.left);
      if (c.gone > 0) {
        EXPECT_EQ(FileLength(Path()), int64_t{kSize} * (c.records - c.gone));
      }
    }
  }
}

TEST_F(RemoveRecordsTest, RunsOutOfOrderOrBelowZeroChangeNothing) {
  for (const std::vector<RemovalRun>& runs :
       {std::vector<RemovalRun>{}, {{-1, 2}}, {{3, 1}, {2, 1}}, {{2, 2}, {3, 1}},
        {{2, 0}}}) {
    RecordFile f;
    OpenRecords(f, 6);
    vfs.calls = {};
    RemovalOutcome outcome;
    EXPECT_FALSE(f.RemoveRecords(runs, &outcome));
    EXPECT_EQ(outcome.gone, 0);
    EXPECT_EQ(vfs.calls.Total(), 0);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(RecordIds(Path()), IdsWithout(6, {}));
  }
}

// The n-th block read or write of a pass fails, for every n: the pass
// stops with FALSE, nothing is zeroed and nothing lost, the lock is let go,
// and the outcome tells exactly which records are gone and which twice.
TEST_F(RemoveRecordsTest, AFailedBlockStopsThePassWithNothingLost) {
  // The moves' n-th read or write; the log's own fail in removal_log_test.
  LogRemovals = false;
  using platform::testing::FaultVfs;
  const std::vector<RemovalRun> runs = {{1, 1}, {4, 2}, {8, 1}};
  const std::vector<int> removed = {1, 4, 5, 8};
  const std::vector<int> layout = IdsWithout(12, removed);
  // Windows of two blocks: the reads of the next window go beside the
  // first window's own, and a failure in one must stop the other's writes.
  MoveBufferSize = 2 * kSize;
  MoveWindowBlocks = 2;
  for (unsigned op : {unsigned{FaultVfs::kOpRead}, unsigned{FaultVfs::kOpWrite}}) {
    int blocks = 0;
    {
      RecordFile f;
      OpenRecords(f, 12);
      vfs.sequence.clear();
      RemovalOutcome outcome;
      ASSERT_TRUE(f.RemoveRecords(runs, &outcome));
      blocks = static_cast<int>(std::count(vfs.sequence.begin(), vfs.sequence.end(),
                                           static_cast<FaultVfs::Op>(op)));
      EXPECT_TRUE(f.Close());
    }
    ASSERT_GE(blocks, 3);
    for (int n = 1; n <= blocks; ++n) {
      for (bool persistent : {false, true}) {
        SCOPED_TRACE(testing::Message() << (op == FaultVfs::kOpRead ? "read " : "write ")
                                        << n << (persistent ? " and on" : ""));
        RecordFile f;
        OpenRecords(f, 12);
        vfs.FailOperation(n, op, platform::kErrReadFault, persistent);
        RemovalOutcome outcome;
        EXPECT_FALSE(f.RemoveRecords(runs, &outcome));
        vfs.ClearFaults();
        EXPECT_FALSE(outcome.complete);
        EXPECT_FALSE(f.locked);
        EXPECT_TRUE(FileIsFree());
        EXPECT_TRUE(f.Close());
        const std::vector<int> ids = RecordIds(Path());
        ASSERT_EQ(ids.size(), 12u) << "not cut";
        // The new order up to a limit, the old from there on.
        size_t limit = 12;
        while (limit > 0 && ids[limit - 1] == static_cast<int>(limit - 1)) --limit;
        std::vector<int32_t> twice;
        for (size_t q = 0; q < 12; ++q) {
          ASSERT_GE(ids[q], 0) << "zeroed or altered at " << q;
          if (q < limit) {
            EXPECT_EQ(ids[q], layout[q]) << q;
          } else if (std::find(removed.begin(), removed.end(), ids[q]) == removed.end() &&
                     std::find(ids.begin(), ids.begin() + limit, ids[q]) != ids.begin() + limit) {
            twice.push_back(ids[q]);
          }
        }
        EXPECT_EQ(PositionsOf(outcome.twice), twice);
        EXPECT_EQ(outcome.gone, std::count_if(removed.begin(), removed.end(),
                                              [&](int id) { return id < static_cast<int>(limit); }));
        for (int id : layout)
          EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id << " lost";
      }
    }
  }
}

}  // namespace
}  // namespace recfile_test
