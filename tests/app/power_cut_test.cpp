// Power cuts during a pass, on a file system that models a disk behind a
// write cache (tests/support/power_cut_vfs.h). The pass runs once; the
// power goes after every one of its calls in turn, and of what waited in
// the cache then some part reaches the disk: none, all, the data file's or
// the journal's alone, the older half, the newer half, random parts; and
// after every one of its steps, every disk that keeps each file's order
// may hold. The next run then either finishes the pass exactly (the file as
// the whole pass leaves it) or changes nothing and says so (code 3); a file
// without a journal is left as it is.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "recfile/journal.h"
#include "recfile/removal_log.h"
#include "tests/app/front_end_fixture.h"
#include "tests/support/memory_vfs.h"
#include "tests/support/power_cut_vfs.h"

namespace front_end_test {
namespace {

using platform::testing::MemoryVfs;
using platform::testing::PowerCutVfs;

struct PowerCase {
  const char* name;
  int records;
  std::vector<std::string> args;
  // Every this many records one of all zeros, what disk damage leaves (1:
  // every record, all alike); 0: none; -1: records alike in every byte a
  // quick check reads.
  int zeroed = 0;
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class PowerCutTest : public FrontEndTest, public ::testing::WithParamInterface<PowerCase> {
 protected:
  PowerCutTest() : before_(platform::CurrentVfs()) {}
  ~PowerCutTest() override { platform::SetVfs(&before_); }

  std::string Original() const {
    std::string bytes;
    const int zeroed = GetParam().zeroed;
    for (int id = 0; id < GetParam().records; ++id)
      bytes += zeroed > 0 && id % zeroed == zeroed - 1 ? std::string(kSize, '\0')
               : zeroed < 0                             ? recfile_test::AlikeEndsRecordBytes(id)
                                                        : recfile_test::RecordBytes(id);
    return bytes;
  }

  // The front end on the file of the file system installed now.
  RunResult RunHere(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"recdrop", Path()};
    words.insert(words.end(), args.begin(), args.end());
    host.console.plain.clear();
    RunResult r;
    r.exit_code = RunFrontEndWith(RemovalMode::kOnePass, words);
    r.out = host.console.plain;
    return r;
  }

  // The whole pass on `whole`, in several windows of blocks, and the file
  // it leaves.
  void RunWholePass() {
    MoveBufferSize = 4 * kSize;
    MoveWindowBlocks = 2;
    whole.SetFile(data, Original());
    platform::SetVfs(&whole);
    ASSERT_EQ(RunHere(GetParam().args).exit_code, 0);
    platform::SetVfs(&before_);
    expected = whole.DiskAfter(whole.Steps(), [](size_t, const auto&) { return true; })[data];
    ASSERT_LT(expected.size(), Original().size());
  }

  enum class NextRun { kCompleted, kRefused, kAsBefore, kLeftAlone };
  // The next run on what a power cut left on the disk: it finishes the pass
  // exactly and does nothing else, or changes nothing and says so, or finds
  // the file as it was before the pass and removes the journal, or finds no
  // journal and leaves the file alone.
  NextRun CheckNextRun(const PowerCutVfs::Disk& disk) {
    MemoryVfs after;
    for (const auto& [name, bytes] : disk) after.SetFile(name, bytes);
    platform::SetVfs(&after);
    const auto there = disk.find(data);
    const std::string was = there == disk.end() ? std::string() : there->second;
    // Once anything has moved, the log holds the removal and its records.
    if (was != Original()) {
      std::vector<LogEntry> entries;
      bool damaged = false;
      ReadLog(LogNameOf(data), &entries, &damaged);
      EXPECT_FALSE(entries.empty()) << "the file changed, and the log has no removal";
    }
    const RunResult r = RunHere({"-T", "999999"});
    platform::SetVfs(&before_);
    const std::string left = after.FileBytes(data);
    if (r.out.find("Dokonczono przerwane usuwanie") != std::string::npos) {
      EXPECT_EQ(r.exit_code, 5);
      EXPECT_TRUE(left == expected) << "finished, but not as the whole pass";
      EXPECT_FALSE(after.HasFile(journal));
      return NextRun::kCompleted;
    }
    if (r.out.find("nie zmienilo pliku") != std::string::npos) {
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_TRUE(was == Original()) << "not the file from before the pass";
      EXPECT_TRUE(left == was) << "as before, but changed";
      EXPECT_FALSE(after.HasFile(journal));
      return NextRun::kAsBefore;
    }
    // The journal and the file disagree, or the journal cannot be read.
    if (r.out.find("BLAD : dziennik") != std::string::npos) {
      EXPECT_EQ(r.exit_code, 3);
      EXPECT_TRUE(left == was) << "refused, but changed";
      EXPECT_TRUE(after.HasFile(journal));
      return NextRun::kRefused;
    }
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(left == was) << "changed without a word";
    EXPECT_FALSE(after.HasFile(journal));
    return NextRun::kLeftAlone;
  }

  platform::Vfs& before_;
  const std::string data = Path();
  const std::string journal = JournalNameOf(data);
  // Pages as small as a record: each record reaches the disk on its own.
  PowerCutVfs whole{kSize};
  std::string expected;
};

using Keep = std::function<bool(size_t, const PowerCutVfs::Pending&)>;

TEST_P(PowerCutTest, TheNextRunFinishesThePassOrChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(RunWholePass());
  const int calls = whole.Calls();
  const auto is = [](const std::string& name) {
    return [name](size_t, const PowerCutVfs::Pending& p) { return p.name == name; };
  };
  int completed = 0, refused = 0;
  for (int n = 0; n <= calls; ++n) {
    const int steps = whole.StepsWithin(n);
    const size_t waiting = whole.Waiting(steps).size();
    std::mt19937 random(static_cast<unsigned>(n));
    const std::vector<std::pair<std::string, Keep>> keeps = {
        {"nothing", [](size_t, const auto&) { return false; }},
        {"everything", [](size_t, const auto&) { return true; }},
        {"the data file's", is(data)},
        {"the journal's", is(journal)},
        {"the older half", [&](size_t i, const auto&) { return i < waiting / 2; }},
        {"the newer half", [&](size_t i, const auto&) { return i >= waiting / 2; }},
        {"a random part", [&](size_t, const auto&) { return random() % 2 == 0; }},
        {"another random part", [&](size_t, const auto&) { return random() % 3 == 0; }},
    };
    for (const auto& [what, keep] : keeps) {
      SCOPED_TRACE(testing::Message() << "power cut after " << n << " of " << calls
                                      << " calls, kept " << what << " of " << waiting);
      const PowerCutVfs::Disk disk = whole.DiskAfter(steps, keep);
      const NextRun next = CheckNextRun(disk);
      completed += next == NextRun::kCompleted;
      refused += next == NextRun::kRefused;
      // What a kill leaves (everything the program wrote) is always
      // finished once a record has moved, and found as it was before.
      if (what == "everything" && disk.count(journal)) {
        // (Places that hold the same record either way may have been
        // written: the pass may be finished from there.)
        if (disk.at(data) == Original()) {
          EXPECT_TRUE(next == NextRun::kAsBefore || next == NextRun::kCompleted);
        } else if (disk.at(data) != expected) {
          EXPECT_EQ(next, NextRun::kCompleted);
        }
      }
    }
  }
  EXPECT_GT(completed, 0);
  if (GetParam().zeroed != 1) {
    EXPECT_GT(refused, 0) << "some cut must leave a journal the file disagrees with";
  }
}

// A disk that keeps each file's order, its length apart, the data file and
// the journal each their own way: after every step of the pass, every disk
// it may hold.
TEST_P(PowerCutTest, OnADiskThatKeepsEachFilesOrderTheNextRunFinishesOrChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(RunWholePass());
  int completed = 0;
  for (int step = 0; step <= whole.Steps(); ++step) {
    SCOPED_TRACE(testing::Message()
                 << "power cut after step " << step << " of " << whole.Steps()
                 << (step > 0 ? " (" + whole.StepName(step - 1) + ")" : ""));
    const bool all = whole.ForEachCrash(step, [&](const PowerCutVfs::Disk& disk) {
      completed += CheckNextRun(disk) == NextRun::kCompleted;
      return !HasFailure();
    });
    if (HasFailure()) break;
    EXPECT_TRUE(all) << "too many disks to look at";
  }
  EXPECT_GT(completed, 0);
}

// Putting the removal back (--undo) on the file the whole pass left: after
// every one of its calls, of what waited in the cache any part, and after
// every one of its steps, every disk that keeps each file's order. The next
// run finishes the undo (the file as it was before the removal), or finds
// it had changed nothing, or finds no journal and the file as the removal
// left it or as the whole undo leaves it, or keeps a journal it cannot
// read with the file unchanged; never anything else. An undo
// whose windows were not journaled with their bytes loses records here.
TEST_P(PowerCutTest, AnUndoIsFinishedOrChangesNothingAtEveryStep) {
  ASSERT_NO_FATAL_FAILURE(RunWholePass());
  const PowerCutVfs::Disk removed =
      whole.DiskAfter(whole.Steps(), [](size_t, const auto&) { return true; });
  PowerCutVfs undo{kSize};
  for (const auto& [name, bytes] : removed) undo.SetFile(name, bytes);
  platform::SetVfs(&undo);
  ASSERT_EQ(RunHere({"--undo"}).exit_code, 0);
  platform::SetVfs(&before_);
  ASSERT_TRUE(undo.Cache().FileBytes(data) == Original());
  int finished = 0;
  const auto check = [&](const PowerCutVfs::Disk& disk) {
    MemoryVfs after;
    for (const auto& [name, bytes] : disk) after.SetFile(name, bytes);
    platform::SetVfs(&after);
    const RunResult r = RunHere({"-T", "999999"});
    platform::SetVfs(&before_);
    const std::string left = after.FileBytes(data);
    const auto there = disk.find(data);
    const std::string was = there == disk.end() ? std::string() : there->second;
    if (r.out.find("Dokonczono przerwane cofanie usuwania") != std::string::npos) {
      EXPECT_EQ(r.exit_code, 5) << r.out;
      EXPECT_TRUE(left == Original()) << "finished, but not as before the removal";
      ++finished;
    } else if (r.out.find("BLAD : dziennik") != std::string::npos) {
      // A journal whose header the cut tore is kept, unread, and nothing
      // had been written to the file.
      EXPECT_EQ(r.exit_code, 3) << r.out;
      EXPECT_TRUE(left == was && was == expected) << "refused, but changed";
      return !HasFailure();
    } else if (disk.count(journal)) {
      EXPECT_NE(r.out.find("nie zmienilo pliku"), std::string::npos) << r.out;
      EXPECT_TRUE(left == expected) << "nothing changed, but not as the removal left it";
    } else {
      EXPECT_TRUE(was == expected || was == Original()) << "no journal, but the file changed";
      EXPECT_TRUE(left == was);
    }
    EXPECT_FALSE(after.HasFile(journal));
    return !HasFailure();
  };
  for (int n = 0; n <= undo.Calls() && !HasFailure(); ++n) {
    const int steps = undo.StepsWithin(n);
    std::mt19937 random(static_cast<unsigned>(n));
    for (int round = 0; round < 3 && !HasFailure(); ++round) {
      SCOPED_TRACE(testing::Message() << "power cut after " << n << " calls, round " << round);
      check(undo.DiskAfter(steps, [&](size_t, const auto&) {
        return round == 0 ? false : round == 1 ? true : random() % 2 == 0;
      }));
    }
  }
  for (int step = 0; step <= undo.Steps() && !HasFailure(); ++step) {
    SCOPED_TRACE(testing::Message() << "power cut after step " << step << " of " << undo.Steps()
                                    << (step > 0 ? " (" + undo.StepName(step - 1) + ")" : ""));
    EXPECT_TRUE(undo.ForEachCrash(step, check)) << "too many disks to look at";
  }
  EXPECT_GT(finished, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Passes, PowerCutTest,
    ::testing::Values(
        PowerCase{"list", 40, {"2", "5", "6", "30"}},
        PowerCase{"range", 40, {"-Z", "3", "9"}},
        PowerCase{"one_record", 30, {"1"}},
        PowerCase{"list_every_4th_zeroed", 40, {"2", "5", "6", "30"}, 4},
        PowerCase{"range_every_2nd_zeroed", 40, {"-Z", "3", "9"}, 2},
        PowerCase{"one_record_all_alike", 30, {"1"}, 1},
        PowerCase{"list_alike_where_quick_checks_look", 40, {"2", "5", "6", "30"}, -1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace front_end_test
