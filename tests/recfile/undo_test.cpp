// Putting a logged removal back, on real files: the file comes back byte
// for byte, removals go back one after another, a file changed since is
// left alone, and an undo stopped by a failed call is finished by the
// next run. (Kills and power cuts: tests/e2e/undo_test.cpp and
// tests/app/power_cut_test.cpp.)
#include <fstream>
#include <string>
#include <vector>

#include "recfile/journal.h"
#include "recfile/removal_log.h"
#include "recfile/undo.h"
#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

using platform::testing::FaultVfs;

class UndoTest : public EngineTest {
 protected:
  UndoTest() {
    MoveBufferSize = 4 * kSize;
    MoveWindowBlocks = 2;
  }
  // The removal of `runs` (empty: the tail from `tail`) from the open file.
  void Remove(RecordFile& f, const std::vector<RemovalRun>& runs, int32_t tail = 0) {
    RemovalOutcome outcome;
    if (runs.empty()) {
      ASSERT_TRUE(f.SeekRecord(tail));
      ASSERT_TRUE(f.RemoveTail(&outcome));
    } else {
      ASSERT_TRUE(f.RemoveRecords(runs, &outcome));
    }
    ASSERT_FALSE(outcome.log_unfinished);
  }
  bool JournalThere() const {
    return std::filesystem::exists(platform::testing::PathOf(JournalNameOf(Path())));
  }
};

// After a list, a range (the records of several windows moving one place),
// a tail, and a removal that took a partial record along, the file is back
// byte for byte; the log says the removal is undone.
TEST_F(UndoTest, EachFormComesBackByteForByte) {
  struct Case {
    const char* what;
    int records, extra;
    std::vector<RemovalRun> runs;
    int32_t tail;
  };
  for (const Case& c : {
           Case{"a list", 40, 0, {{2, 1}, {5, 2}, {30, 1}}, 0},
           Case{"record 1 of many windows", 100, 0, {{0, 1}}, 0},
           Case{"a range", 60, 0, {{10, 25}}, 0},
           Case{"a range and a partial record", 30, 100, {{10, 5}}, 0},
           Case{"a tail", 30, 0, {}, 12},
       }) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(platform::testing::PathOf(LogNameOf(Path())));
    MoveWindowBlocks = 2;
    // Windows of the undo as small as a few records.
    RecordFile f;
    OpenRecords(f, c.records, c.extra);
    const std::string before = ReadAll(Path());
    ASSERT_NO_FATAL_FAILURE(Remove(f, c.runs, c.tail));
    const std::string after = ReadAll(Path());
    ASSERT_NE(before, after);
    const UndoResult r = UndoLastRemoval(f, "recdrop 2019W417.3 --undo");
    EXPECT_EQ(r.kind, UndoResult::kDone) << r.code;
    EXPECT_FALSE(r.log_unfinished);
    EXPECT_EQ(r.left, 0);
    EXPECT_FALSE(f.locked);
    EXPECT_TRUE(f.Close());
    EXPECT_TRUE(ReadAll(Path()) == before);
    EXPECT_FALSE(JournalThere());
    std::vector<LogEntry> entries;
    bool damaged = false;
    ASSERT_EQ(ReadLog(LogNameOf(Path()), &entries, &damaged), platform::kOk);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].undone);
    EXPECT_EQ(entries[0].undo.command, "recdrop 2019W417.3 --undo");
    // Nothing is left to put back.
    RecordFile g;
    g.Init(Path(), kSize);
    ASSERT_TRUE(g.Open());
    EXPECT_EQ(UndoLastRemoval(g, "").kind, UndoResult::kNothing);
    EXPECT_TRUE(g.Close());
    EXPECT_TRUE(ReadAll(Path()) == before);
  }
}

// Three removals go back last first, each to the file as the one before
// it left it.
TEST_F(UndoTest, RemovalsGoBackLastFirst) {
  RecordFile f;
  OpenRecords(f, 50);
  std::vector<std::string> states = {ReadAll(Path())};
  for (const std::vector<RemovalRun>& runs :
       {std::vector<RemovalRun>{{3, 1}}, std::vector<RemovalRun>{{10, 4}, {20, 1}},
        std::vector<RemovalRun>{{0, 2}}}) {
    ASSERT_NO_FATAL_FAILURE(Remove(f, runs));
    states.push_back(ReadAll(Path()));
  }
  for (int left = 2; left >= 0; --left) {
    SCOPED_TRACE(left);
    const UndoResult r = UndoLastRemoval(f, "");
    ASSERT_EQ(r.kind, UndoResult::kDone);
    EXPECT_EQ(r.left, left);
    states.pop_back();
    EXPECT_TRUE(ReadAll(Path()) == states.back());
  }
  EXPECT_EQ(UndoLastRemoval(f, "").kind, UndoResult::kNothing);
  EXPECT_TRUE(f.Close());
}

// A file that grew, shrank or had one byte changed since the removal
// (before the removed place or after it) is left as it is, and the removal
// stays in the log; once the file is back as the removal left it, the undo
// is made.
TEST_F(UndoTest, AFileChangedSinceIsLeftAlone) {
  struct Case {
    const char* what;
    int64_t at;  // the byte changed; -1: one record more, -2: one less
    bool length;
  };
  for (const Case& c : {Case{"grown", -1, true}, Case{"shrunk", -2, true},
                        Case{"a byte before the removed place", 5 * kSize + 17, false},
                        Case{"a byte after it", 30 * kSize + 1000, false},
                        Case{"the last byte", 39 * kSize - 1, false}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(platform::testing::PathOf(LogNameOf(Path())));
    RecordFile f;
    OpenRecords(f, 40);
    const std::string before = ReadAll(Path());
    ASSERT_NO_FATAL_FAILURE(Remove(f, {{20, 1}}));
    EXPECT_TRUE(f.Close());
    const std::string left = ReadAll(Path());
    std::string changed = left;
    if (c.at == -1) changed += RecordBytes(99);
    else if (c.at == -2) changed.resize(changed.size() - kSize);
    else changed[static_cast<size_t>(c.at)] ^= 1;
    WriteBytes(Path(), changed);
    RecordFile g;
    g.Init(Path(), kSize);
    ASSERT_TRUE(g.Open());
    const UndoResult r = UndoLastRemoval(g, "");
    EXPECT_EQ(r.kind, UndoResult::kChanged);
    EXPECT_EQ(r.length_differs, c.length);
    EXPECT_EQ(r.entry.runs, (std::vector<RemovalRun>{{20, 1}}));
    EXPECT_FALSE(g.locked);
    EXPECT_TRUE(ReadAll(Path()) == changed);
    EXPECT_FALSE(JournalThere());
    WriteBytes(Path(), left);
    EXPECT_EQ(UndoLastRemoval(g, "").kind, UndoResult::kDone);
    EXPECT_TRUE(g.Close());
    EXPECT_TRUE(ReadAll(Path()) == before);
  }
}

// An undo stopped by a failed write or flush of the data file or of its
// journal, at each of them in turn: where the file had changed, the
// journal stays and the next run finishes the undo exactly; where not,
// nothing is left to finish.
TEST_F(UndoTest, AnUndoStoppedAnywhereIsFinishedByTheNextRun) {
  RecordFile f;
  OpenRecords(f, 100);
  const std::string before = ReadAll(Path());
  ASSERT_NO_FATAL_FAILURE(Remove(f, {{1, 1}, {50, 3}}));
  EXPECT_TRUE(f.Close());
  const std::string after = ReadAll(Path());
  const std::string log = ReadAll(LogNameOf(Path()));
  int finished = 0;
  for (unsigned op : {unsigned{FaultVfs::kOpWrite}, unsigned{FaultVfs::kOpSync},
                      unsigned{FaultVfs::kOpTruncate}, unsigned{FaultVfs::kOpRead}}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "operation " << op << ", the " << n << "th");
      ASSERT_LT(n, 500) << "the undo never got past the fault";
      WriteBytes(Path(), after);
      WriteBytes(LogNameOf(Path()), log);
      std::filesystem::remove(platform::testing::PathOf(JournalNameOf(Path())));
      RecordFile g;
      g.Init(Path(), kSize);
      ASSERT_TRUE(g.Open());
      vfs.FaultOnlyOn("");
      vfs.FailOperation(n, op, platform::kErrWriteFault);
      const UndoResult r = UndoLastRemoval(g, "");
      const int seen = vfs.CountedOperations();
      vfs.ClearFaults();
      vfs.FaultOnlyOn(Path());
      EXPECT_FALSE(g.locked);
      if (r.kind == UndoResult::kDone) {
        // Past the undo's last such call: the fault hit nothing of it, or
        // only the log's last words.
        EXPECT_TRUE(ReadAll(Path()) == before);
        EXPECT_TRUE(g.Close());
        EXPECT_LT(seen, n + 1);
        break;
      }
      EXPECT_TRUE(g.Close());
      if (!JournalThere()) {
        EXPECT_TRUE(ReadAll(Path()) == after) << "no journal, but the file changed";
        continue;
      }
      EXPECT_EQ(r.kind, UndoResult::kStopped);
      RecordFile h;
      h.Init(Path(), kSize);
      ASSERT_TRUE(h.Open());
      const InterruptedPass found = FinishInterruptedPass(h);
      EXPECT_TRUE(h.Close());
      EXPECT_TRUE(found.undo);
      if (found.kind == InterruptedPass::kAsBefore) {
        EXPECT_TRUE(ReadAll(Path()) == after);
      } else {
        EXPECT_EQ(found.kind, InterruptedPass::kCompleted);
        EXPECT_TRUE(ReadAll(Path()) == before);
        ++finished;
      }
      EXPECT_FALSE(JournalThere());
    }
  }
  EXPECT_GT(finished, 10);
}

}  // namespace
}  // namespace recfile_test
