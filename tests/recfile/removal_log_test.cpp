// The removal log on real files: what a removal keeps in it, that it is on
// the disk before anything moves, what happens when it cannot be written,
// and a log whose middle is damaged.
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "recfile/checks.h"
#include "recfile/removal_log.h"
#include "recfile/undo.h"
#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

using platform::testing::FaultVfs;

// A stream of bytes cut anywhere gives the check of the bytes whole.
TEST(CheckStreamTest, AnyCutGivesTheCheckOfTheWhole) {
  std::mt19937 random(7);
  for (size_t size : {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{33}, size_t{1024},
                      size_t{5000}}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    for (int round = 0; round < 20; ++round) {
      CheckStream s;
      for (size_t at = 0; at < size;) {
        const size_t n = std::min<size_t>(size - at, random() % 70);
        s.Add(bytes.data() + at, n);
        at += n;
      }
      EXPECT_EQ(s.Value(), CheckOf(bytes.data(), size)) << size;
    }
    // Saved in the middle and taken up again.
    CheckStream first;
    first.Add(bytes.data(), size / 3);
    uint8_t state[CheckStream::kStateSize];
    first.Save(state);
    CheckStream again;
    ASSERT_TRUE(again.Load(state));
    again.Add(bytes.data() + size / 3, size - size / 3);
    EXPECT_EQ(again.Value(), CheckOf(bytes.data(), size));
  }
}

class RemovalLogTest : public EngineTest {
 protected:
  std::string Log() const { return LogNameOf(Path()); }
  std::vector<LogEntry> Entries() {
    std::vector<LogEntry> entries;
    bool damaged = false;
    EXPECT_EQ(ReadLog(Log(), &entries, &damaged), platform::kOk);
    EXPECT_FALSE(damaged);
    return entries;
  }
  std::string RemovedBytesOf(const LogEntry& e) {
    platform::File* log = nullptr;
    platform::EntryKind kind;
    EXPECT_EQ(platform::HostVfs().OpenRegular(Log(), platform::kAccessRead, &log, &kind),
              platform::kOk);
    std::string bytes(static_cast<size_t>(e.bytes), '\0');
    EXPECT_EQ(ReadRemovedBytes(log, e, 0, bytes.data(), static_cast<int32_t>(bytes.size())),
              platform::kOk);
    platform::HostVfs().Close(log);
    return bytes;
  }
  FileStamp StampNow(int64_t split) {
    platform::File* f = nullptr;
    EXPECT_EQ(platform::HostVfs().Open(Path(), platform::kAccessRead,
                                       platform::kShareValueDenyNone, &f),
              platform::kOk);
    FileStamp s;
    EXPECT_EQ(StampOf(f, split, &s), platform::kOk);
    platform::HostVfs().Close(f);
    return s;
  }
};

// Each form of removal leaves one entry: what was asked, the positions,
// the lengths, the removed records' own bytes (with what lay past the last
// whole record), and the stamp of the file as it was left.
TEST_F(RemovalLogTest, EveryRemovalKeepsItsRecordsAndTheFileItLeft) {
  MoveBufferSize = 4 * kSize;
  MoveWindowBlocks = 2;
  struct Case {
    const char* what;
    int records, extra;
    std::vector<RemovalRun> runs;  // empty: the tail from `tail`
    int32_t tail;
  };
  for (const Case& c : {
           Case{"a list", 40, 0, {{2, 1}, {5, 2}, {30, 1}}, 0},
           Case{"record 1", 40, 0, {{0, 1}}, 0},
           Case{"a range past a partial record", 30, 100, {{10, 5}}, 0},
           Case{"the last records", 30, 0, {{27, 3}}, 0},
           Case{"a tail", 30, 0, {}, 12},
           // The log's reads take close runs along and split long ones.
           Case{"runs close together and one longer than a read", 1300, 0,
                {{0, 1}, {3, 1100}, {1150, 2}, {1290, 1}}, 0},
           Case{"runs far apart", 1000, 0, {{1, 1}, {700, 1}}, 0},
           Case{"runs in more places than the flush lane reads", 1300, 0,
                {{0, 1}, {300, 1}, {600, 1}, {900, 1}, {1200, 1}}, 0},
           // The stamp checks the MiB before where the removal began.
           Case{"a record past the first MiB", 1300, 0, {{1200, 1}}, 0},
           Case{"the last record of a file past a MiB", 1300, 0, {{1299, 1}}, 0},
       }) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(platform::testing::PathOf(Log()));
    RecordFile f;
    OpenRecords(f, c.records, c.extra);
    const std::string before = ReadAll(Path());
    Engine.RemovalCommand = "recdrop 2019W417.3 test";
    RemovalOutcome outcome;
    std::vector<RemovalRun> runs = c.runs;
    if (runs.empty()) {
      ASSERT_TRUE(f.SeekRecord(c.tail));
      ASSERT_TRUE(f.RemoveTail(RemovalRequest{RemovalRequest::kTail, {c.tail + 1}}, &outcome));
      runs = {{c.tail, c.records - c.tail}};
    } else {
      ASSERT_TRUE(f.RemoveRecords(runs, RemovalRequest{RemovalRequest::kList, {1, 2}}, &outcome));
    }
    EXPECT_FALSE(outcome.log_unfinished);
    EXPECT_TRUE(f.Close());
    const std::vector<LogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    const LogEntry& e = entries[0];
    EXPECT_EQ(e.runs, runs);
    EXPECT_EQ(e.count, c.records);
    EXPECT_EQ(e.record_size, kSize);
    EXPECT_EQ(e.length_before, static_cast<int64_t>(before.size()));
    EXPECT_EQ(e.who.command, "recdrop 2019W417.3 test");
    EXPECT_EQ(e.who.local_time.size(), 19u);
    std::string removed;
    for (const RemovalRun& r : runs)
      removed += before.substr(static_cast<size_t>(r.first) * kSize, static_cast<size_t>(r.count) * kSize);
    removed += before.substr(static_cast<size_t>(c.records) * kSize);
    EXPECT_TRUE(RemovedBytesOf(e) == removed);
    const std::string after = ReadAll(Path());
    EXPECT_EQ(e.length_after, static_cast<int64_t>(after.size()));
    ASSERT_TRUE(e.done);
    EXPECT_FALSE(e.undone);
    EXPECT_EQ(e.stamp, StampNow(int64_t{runs.front().first} * kSize));
    EXPECT_EQ(e.stamp.length, static_cast<int64_t>(after.size()));
  }
}

// The entry is in the log before the first write of the data file (its
// flush before it: the power-cut tests); a second removal adds its own.
TEST_F(RemovalLogTest, TheEntryIsWrittenBeforeAnythingMoves) {
  MoveBufferSize = 4 * kSize;
  int writes = 0;
  size_t entries_at_first_write = 0;
  // The log's entries at the data file's first write from now on.
  const auto watch_first_write = [&] {
    writes = 0;
    entries_at_first_write = 0;
    vfs.on_write = [&](int64_t, int32_t, const void*) {
      if (writes++ > 0) return;
      std::vector<LogEntry> entries;
      bool damaged = false;
      ReadLog(Log(), &entries, &damaged);
      entries_at_first_write = entries.size();
    };
  };
  watch_first_write();
  RecordFile f;
  OpenRecords(f, 40);
  RemovalOutcome outcome;
  // A log on a slow disk: the moves must wait for it, not outrun it.
  vfs.SlowWritesTo(Log(), 50);
  ASSERT_TRUE(f.RemoveRecords({{3, 1}}, &outcome));
  vfs.SlowWritesTo("", 0);
  vfs.on_write = nullptr;
  EXPECT_EQ(entries_at_first_write, 1u);
  ASSERT_TRUE(f.RemoveRecords({{7, 1}}, &outcome));
  EXPECT_TRUE(f.Close());
  const std::vector<LogEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_LT(entries[0].at, entries[1].at);
  EXPECT_NE(entries[0].id, entries[1].id);
  EXPECT_TRUE(entries[0].done && entries[1].done);
  EXPECT_EQ(RecordIds(Path()), IdsWithout(40, {3, 8}));

  // Removed records far apart: the log's reads go before the moves begin.
  std::filesystem::remove(platform::testing::PathOf(Log()));
  watch_first_write();
  RecordFile g;
  OpenRecords(g, 1300);
  const std::vector<RemovalRun> apart = {{0, 1}, {300, 1}, {600, 1}, {900, 1}, {1200, 1}};
  ASSERT_TRUE(g.RemoveRecords(apart, &outcome));
  vfs.on_write = nullptr;
  EXPECT_TRUE(g.Close());
  EXPECT_EQ(entries_at_first_write, 1u);
  EXPECT_EQ(RecordIds(Path()), IdsWithout(1300, {0, 300, 600, 900, 1200}));
}

// A log that cannot take the entry (cannot be made or opened, a write or
// its flush fails) refuses the removal: nothing changes, no journal stays.
TEST_F(RemovalLogTest, ALogThatCannotTakeTheEntryRefusesTheRemoval) {
  MoveBufferSize = 4 * kSize;
  struct Case {
    const char* what;
    unsigned op;
  };
  for (const Case& c : {Case{"its making", FaultVfs::kOpCreate},
                        Case{"its write", FaultVfs::kOpWrite},
                        Case{"its flush", FaultVfs::kOpSync}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(platform::testing::PathOf(Log()));
    RecordFile f;
    OpenRecords(f, 40);
    const std::string before = ReadAll(Path());
    vfs.FaultOnlyOn(Log());
    vfs.FailOperation(1, c.op, platform::kErrDiskFull, true);
    RemovalOutcome outcome;
    EXPECT_FALSE(f.RemoveRecords({{3, 1}, {20, 2}}, &outcome));
    vfs.ClearFaults();
    vfs.FaultOnlyOn(Path());
    EXPECT_EQ(outcome.refusal, RemovalOutcome::Refusal::kNoLog);
    EXPECT_EQ(outcome.cause, platform::kErrDiskFull);
    EXPECT_FALSE(outcome.Damaged());
    EXPECT_TRUE(f.Close());
    EXPECT_TRUE(ReadAll(Path()) == before);
    EXPECT_FALSE(std::filesystem::exists(platform::testing::PathOf(JournalNameOf(Path()))));
  }
  // A read of a removed record that fails refuses it too.
  RecordFile f;
  OpenRecords(f, 40);
  const std::string before = ReadAll(Path());
  vfs.FailReadRecord(20, kSize, platform::kErrReadFault, true);
  RemovalOutcome outcome;
  EXPECT_FALSE(f.RemoveRecords({{20, 1}}, &outcome));
  vfs.ClearFaults();
  EXPECT_EQ(outcome.refusal, RemovalOutcome::Refusal::kNoLog);
  EXPECT_TRUE(f.Close());
  EXPECT_TRUE(ReadAll(Path()) == before);
}

// The log's "done" that cannot be written: the removal stands, the
// outcome says the log could not be told, and the log keeps the removal
// as not made, so that no undo is tried on it.
TEST_F(RemovalLogTest, ADoneThatCannotBeWrittenLeavesTheRemovalNotUndoable) {
  for (unsigned op : {unsigned{FaultVfs::kOpWrite}, unsigned{FaultVfs::kOpSync}}) {
    SCOPED_TRACE(op);
    std::filesystem::remove(platform::testing::PathOf(Log()));
    // The log's calls alone are counted: the data file is opened after.
    vfs.FaultOnlyOn(Log());
    RecordFile f;
    OpenRecords(f, 40);
    vfs.FailOperation(2, op, platform::kErrWriteFault);
    RemovalOutcome outcome;
    EXPECT_TRUE(f.RemoveRecords({{3, 1}}, &outcome));
    vfs.ClearFaults();
    vfs.FaultOnlyOn(Path());
    EXPECT_TRUE(outcome.log_unfinished);
    EXPECT_EQ(outcome.log_cause, platform::kErrWriteFault);
    EXPECT_FALSE(outcome.Damaged());
    // A "done" whose flush failed may be there all the same.
    const std::vector<LogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    if (op == FaultVfs::kOpWrite) {
      EXPECT_FALSE(entries[0].done);
      EXPECT_EQ(UndoLastRemoval(f, "").kind, UndoResult::kNothing);
    }
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(RecordIds(Path()), IdsWithout(40, {3}));
    EXPECT_FALSE(std::filesystem::exists(platform::testing::PathOf(JournalNameOf(Path()))));
  }
}

// The log is made with the data file's access rights: it holds the same
// records.
TEST_F(RemovalLogTest, TheLogHasTheDataFilesRights) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps the rights by folder: the log has its folder's";
#endif
  RecordFile f;
  OpenRecords(f, 10);
  ASSERT_EQ(::chmod(Path().c_str(), 0640), 0);
  RemovalOutcome outcome;
  ASSERT_TRUE(f.RemoveRecords({{3, 1}}, &outcome));
  EXPECT_TRUE(f.Close());
  struct stat st;
  ASSERT_EQ(::stat(Log().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Bytes that are no item (a write cut short, a damaged sector) are passed
// over: the entries before and after them are read.
TEST_F(RemovalLogTest, ADamagedPartIsPassedOver) {
  RecordFile f;
  OpenRecords(f, 20);
  RemovalOutcome outcome;
  ASSERT_TRUE(f.RemoveRecords({{3, 1}}, &outcome));
  EXPECT_TRUE(f.Close());
  {
    std::ofstream out(platform::testing::PathOf(Log()), std::ios::binary | std::ios::app);
    out << std::string(1000, '\x77') << "RDLR" << std::string(300, '\x01');
  }
  RecordFile g;
  g.Init(Path(), kSize);
  ASSERT_TRUE(g.Open());
  ASSERT_TRUE(g.RemoveRecords({{5, 2}}, &outcome));
  EXPECT_TRUE(g.Close());
  std::vector<LogEntry> entries;
  bool damaged = false;
  ASSERT_EQ(ReadLog(Log(), &entries, &damaged), platform::kOk);
  EXPECT_TRUE(damaged);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].runs, (std::vector<RemovalRun>{{3, 1}}));
  EXPECT_EQ(entries[1].runs, (std::vector<RemovalRun>{{5, 2}}));
  EXPECT_TRUE(entries[1].done);
}

}  // namespace
}  // namespace recfile_test
