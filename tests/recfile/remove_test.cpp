// RemoveRecord on real files: which records are left, what it costs, and
// what a failure in the middle of the moves leaves behind.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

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
  // "Próba usunięcia rekordu #-1"
  EXPECT_EQ(port.calls, (std::vector<RecordingPort::Call>{
                            {RecordingPort::Kind::kError,
                             "\x03Pr\xA2" "ba usuni\xA9" "cia rekordu #-1"}}));
  EXPECT_EQ(vfs.calls.Total(), 0) << "no lock, no count, no flush";
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(3, {}));
}

// The records after the removed one go through the buffer in spans of its
// size, one read and one write each; the moves are flushed before the cut
// and the cut after it.
TEST_F(RemoveRecordTest, CostsOneReadAndOneWritePerBlock) {
  int others = -1;  // calls besides the moves and the flushes: the same
                    // for every removal
  for (int32_t block : {1, 3, 16, 256}) {
    MoveBufferSize = block * kSize;
    for (int32_t position : {39, 38, 35, 34, 0}) {
      SCOPED_TRACE(testing::Message() << "block " << block << ", position "
                                      << position);
      RecordFile f;
      OpenRecords(f, 40);
      vfs.calls = {};
      ASSERT_TRUE(f.RemoveRecord(position));
      const int moves = 40 - 1 - position;
      const int spans = (moves + block - 1) / block;
      EXPECT_EQ(vfs.calls.read, spans);
      EXPECT_EQ(vfs.calls.write, spans);
      EXPECT_EQ(vfs.calls.sync, moves > 0 ? 2 : 1);
      const int rest = vfs.calls.Total() - vfs.calls.read - vfs.calls.write -
                       vfs.calls.sync;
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
           // Spans [3, 6), [6, 9), [9, 10) of three records.
           Case{"block read of 7", 3, true, false, 7, {0, 1, 3, 4, 5, 5, 6, 7, 8, 9}, {5}},
           Case{"block write at 8", 3, false, false, 8, {0, 1, 3, 4, 5, 6, 7, 8, 8, 9}, {8}},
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
    EXPECT_EQ(outcome.twice, c.twice);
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

// A descendant's own block reading and writing is what the moves use: the
// records after the removed one are read in one block and written back in
// one.
TEST_F(RemoveRecordTest, MovesGoThroughTheVirtualBlockReadAndWrite) {
  class CountingFile : public RecordFile {
   public:
    bool ReadRecords(void* buffer, int32_t count) override {
      reads.push_back(count);
      return RecordFile::ReadRecords(buffer, count);
    }
    bool WriteRecords(const void* buffer, int32_t count) override {
      writes.push_back(count);
      return RecordFile::WriteRecords(buffer, count);
    }
    std::vector<int32_t> reads, writes;
  };
  CountingFile f;
  OpenRecords(f, 10);
  ASSERT_TRUE(f.RemoveRecord(6));
  EXPECT_EQ(f.reads, std::vector<int32_t>{3});
  EXPECT_EQ(f.writes, std::vector<int32_t>{3});
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(10, {6}));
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

// A record file that notes, at each block write, the steps the open
// window has been given (-1: none is open).
class SteppedFile : public RecordFile {
 public:
  explicit SteppedFile(const RecordingPort& port) : port_(port) {}
  bool WriteRecords(const void* buffer, int32_t count) override {
    const RecordingPort::Window* w = port_.OpenWindow();
    stepped.push_back(w != nullptr ? w->stepped : -1);
    return RecordFile::WriteRecords(buffer, count);
  }
  std::vector<int32_t> stepped;

 private:
  const RecordingPort& port_;
};

// Five moves: the window "Usuwanie..." with a total of 4 steps, stepped
// before each move (so that the bar is full during the last two), closed
// after them.
TEST_F(RemoveRecordProgressTest, FiveMovesOrMoreOpenTheWaitWindow) {
  MoveBufferSize = kSize;  // one record a block
  RecordingPort port;
  SteppedFile f(port);
  OpenRecords(f, 10);
  ASSERT_TRUE(f.RemoveRecord(4));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(10, {4}));
  ASSERT_EQ(port.windows.size(), 1u);
  EXPECT_EQ(port.windows[0].title, "");
  EXPECT_EQ(port.windows[0].message, "Usuwanie...");
  EXPECT_EQ(port.windows[0].total, 4);
  EXPECT_FALSE(port.windows[0].open);
  EXPECT_EQ(f.stepped, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

// A pass is one window for all its moves: a total of the moves less one,
// stepped by each block before it is moved.
TEST_F(RemoveRecordProgressTest, APassOpensOneWaitWindowForAllItsMoves) {
  MoveBufferSize = 2 * kSize;
  RecordingPort port;
  SteppedFile f(port);
  OpenRecords(f, 12);
  RemovalOutcome outcome;
  // 8 survivors move (2, 3; 5, 6, 7; 9, 10, 11): a total of 7.
  ASSERT_TRUE(f.RemoveRecords({{1, 1}, {4, 1}, {8, 1}}, &outcome));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(12, {1, 4, 8}));
  ASSERT_EQ(port.windows.size(), 1u);
  EXPECT_EQ(port.windows[0].total, 7);
  // Spans 2-3, 5-6, 7, 9-10, 11.
  EXPECT_EQ(f.stepped, (std::vector<int32_t>{2, 4, 5, 7, 8}));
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
  using platform::testing::FaultVfs;
  const std::vector<RemovalRun> runs = {{1, 1}, {4, 2}, {8, 1}};
  const std::vector<int> removed = {1, 4, 5, 8};
  const std::vector<int> layout = IdsWithout(12, removed);
  MoveBufferSize = 2 * kSize;
  for (unsigned op : {unsigned{FaultVfs::kOpRead}, unsigned{FaultVfs::kOpWrite}}) {
    int blocks = 0;
    {
      RecordFile f;
      OpenRecords(f, 12);
      vfs.calls = {};
      RemovalOutcome outcome;
      ASSERT_TRUE(f.RemoveRecords(runs, &outcome));
      blocks = op == FaultVfs::kOpRead ? vfs.calls.read : vfs.calls.write;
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
        EXPECT_EQ(outcome.twice, twice);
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
