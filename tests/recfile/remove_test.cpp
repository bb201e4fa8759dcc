// RemoveRecord on real files: which records are left, what it costs, and
// what a failure in the middle of the moves leaves behind.
#include <algorithm>
#include <string>
#include <vector>

#include "screen/screen.h"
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
    ScriptedBoxes boxes;
    RecordFile f;
    OpenRecords(f, c.records, c.extra);
    vfs.calls = {};
    EXPECT_EQ(f.RemoveRecord(c.position), c.result);
    EXPECT_FALSE(f.locked);
    EXPECT_TRUE(f.isOpen);
    EXPECT_EQ(vfs.calls.lock, 2) << "the whole file is locked and released";
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(FileIsFree());
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(RecordIds(Path()), c.left);
    // A cut drops the partial record too; a refusal leaves every byte.
    EXPECT_EQ(FileLength(Path()),
              c.result ? int64_t{kSize} * (c.records - 1)
                       : int64_t{kSize} * c.records + c.extra);
  }
}

TEST_F(RemoveRecordTest, NegativePositionIsRefusedWithABoxAndNothingElse) {
  ScriptedBoxes boxes({CmdOK});
  RecordFile f;
  OpenRecords(f, 3);
  vfs.calls = {};
  EXPECT_FALSE(f.RemoveRecord(-1));
  ASSERT_EQ(boxes.calls.size(), 1u);
  // "Próba usunięcia rekordu #-1"
  EXPECT_EQ(boxes.calls[0].text, "\x03Pr\xA2" "ba usuni\xA9" "cia rekordu #-1");
  EXPECT_EQ(boxes.calls[0].flags, BoxError | BoxButtonOK);
  EXPECT_EQ(vfs.calls.Total(), 0) << "no lock, no count, no flush";
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(3, {}));
}

TEST_F(RemoveRecordTest, CostsOneReadAndOneWritePerMovedRecord) {
  int others = -1;  // calls besides the moves: the same for every removal
  for (int32_t position : {39, 38, 35, 34, 0}) {
    RecordFile f;
    OpenRecords(f, 40);
    vfs.calls = {};
    ASSERT_TRUE(f.RemoveRecord(position));
    const int moves = 40 - 1 - position;
    EXPECT_EQ(vfs.calls.read, moves) << position;
    EXPECT_EQ(vfs.calls.write, moves) << position;
    const int rest = vfs.calls.Total() - vfs.calls.read - vfs.calls.write;
    if (others < 0) others = rest;
    EXPECT_EQ(rest, others) << position;
    EXPECT_TRUE(f.Close());
  }
}

// A failed transfer during the moves stops them: no zeros are written over
// a good record, the file keeps its length, the lock is released. The file
// then holds what an interrupted removal leaves: the removed record gone,
// one record twice, nothing else lost.
TEST_F(RemoveRecordTest, AFailedMoveStopsWithoutLosingRecords) {
  struct Case {
    const char* what;
    bool read;
    bool persistent;
    int32_t record;  // where the transfer fails
    std::vector<int> left;
  };
  for (const Case& c : {
           Case{"read of 7", true, false, 7, {0, 1, 3, 4, 5, 6, 6, 7, 8, 9}},
           Case{"reads from 7 on", true, true, 7, {0, 1, 3, 4, 5, 6, 6, 7, 8, 9}},
           Case{"write of 5", false, false, 5, {0, 1, 3, 4, 5, 5, 6, 7, 8, 9}},
           Case{"first read", true, false, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
       }) {
    SCOPED_TRACE(c.what);
    RecordFile f;
    OpenRecords(f, 10);
    if (c.read)
      vfs.FailReadRecord(c.record, kSize, platform::kErrReadFault, c.persistent);
    else
      vfs.FailWriteRecord(c.record, kSize, platform::kErrWriteFault);
    vfs.calls = {};
    EXPECT_FALSE(f.RemoveRecord(2));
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
  ScriptedBoxes boxes({CmdNo});
  RecordFile f;
  OpenRecords(f, 10);
  Competitor other(Path());
  ASSERT_TRUE(other.LockWholeFile());
  vfs.calls = {};
  EXPECT_FALSE(f.RemoveRecord(3));
  EXPECT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(vfs.calls.lock, 30);
  EXPECT_EQ(vfs.calls.length, 0) << "the count is not read without the lock";
  EXPECT_EQ(vfs.calls.sync, 1);
  EXPECT_FALSE(f.locked);
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(10, {}));
}

// A descendant's own reading and writing of records is what the moves use.
TEST_F(RemoveRecordTest, MovesGoThroughTheVirtualReadAndWrite) {
  class CountingFile : public RecordFile {
   public:
    bool ReadRecord(void* buffer) override {
      ++reads;
      return RecordFile::ReadRecord(buffer);
    }
    bool WriteRecord(const void* buffer) override {
      ++writes;
      return RecordFile::WriteRecord(buffer);
    }
    int reads = 0, writes = 0;
  };
  CountingFile f;
  OpenRecords(f, 10);
  ASSERT_TRUE(f.RemoveRecord(6));
  EXPECT_EQ(f.reads, 3);
  EXPECT_EQ(f.writes, 3);
  EXPECT_TRUE(f.Close());
}

// The wait window over the moves, on a screen layer started on the fake
// console.
class RemoveRecordOnScreenTest : public RemoveRecordTest {
 protected:
  void SetUp() override { InitScreen(); }

  std::vector<platform::Cell> Screen() const {
    std::vector<platform::Cell> cells;
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) cells.push_back(host.console.At(col, row));
    return cells;
  }
};

// Up to four moves no wait window is asked for, so nothing is drawn.
TEST_F(RemoveRecordOnScreenTest, ShortMovesDrawNothing) {
  for (int32_t position : {9, 8, 5}) {
    RecordFile f;
    OpenRecords(f, 10);
    host.console.pushes.clear();
    ASSERT_TRUE(f.RemoveRecord(position));
    EXPECT_TRUE(host.console.pushes.empty()) << position;
    EXPECT_TRUE(f.Close());
  }
}

// Five moves: the window "Usuwanie..." with a total of 4 steps, stepped
// before each move, so the bar is full during the last two; closed after,
// with the screen under it back.
TEST_F(RemoveRecordOnScreenTest, FiveMovesOrMoreShowTheWaitWindow) {
  class WatchedFile : public RecordFile {
   public:
    explicit WatchedFile(const platform::testing::FakeConsole& con) : con_(con) {}
    // What the window shows when each record is written.
    bool WriteRecord(const void* buffer) override {
      messages.push_back(con_.RowText(9, 22, 32));
      bars.push_back(con_.RowText(11, 20, 35));
      counters.push_back(con_.RowText(13, 20, 8));
      return RecordFile::WriteRecord(buffer);
    }
    std::vector<std::string> messages, bars, counters;

   private:
    const platform::testing::FakeConsole& con_;
  };
  const std::vector<platform::Cell> before = Screen();
  WatchedFile f(host.console);
  OpenRecords(f, 10);
  ASSERT_TRUE(f.RemoveRecord(4));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(RecordIds(Path()), IdsWithout(10, {4}));

  ASSERT_EQ(f.bars.size(), 5u);
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    const int done = std::min(step, 4);
    const size_t blocks = static_cast<size_t>(done * 35 / 4);
    EXPECT_EQ(f.messages[step - 1], "Usuwanie..." + std::string(21, ' '));
    EXPECT_EQ(f.bars[step - 1],
              std::string(blocks, '\xDB') + std::string(35 - blocks, '\xB0'));
    EXPECT_EQ(f.counters[step - 1], "       " + std::to_string(done));
  }
  EXPECT_EQ(Screen(), before);
}

}  // namespace
}  // namespace recfile_test
