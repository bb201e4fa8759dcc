// The front end inside the test process: every run of the table made in one
// pass is held against the same run made one removal at a time (the
// reference of one_at_a_time.h), on its console lines, exit code, what it
// asked and reported through the engine's port, and the records left.
#include <memory>
#include <string>
#include <vector>

#include "dialogs/msgbox.h"
#include "tests/app/front_end_fixture.h"

namespace front_end_test {
namespace {

using recfile_test::IdsWithout;
using recfile_test::RecordingPort;

TEST_F(FrontEndTest, OneAtATimeRemovesTheListedRecords) {
  const RunResult r = Run(10, {"3", "7", "9"}, RemovalMode::kOneAtATime);
  EXPECT_EQ(r.out, Lines({"Nr :3 TRUE", "Nr :7 TRUE", "Nr :9 TRUE"}));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.ids, IdsWithout(10, {2, 6, 8}));
}

// The same process runs the front end again and again, as a fuzz target
// does: every run starts from the same state.
TEST_F(FrontEndTest, RunsAgainInTheSameProcess) {
  for (RemovalMode mode : {RemovalMode::kOneAtATime, RemovalMode::kOnePass}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      const RunResult r = Run(6, {"-Z", "2", "3"}, mode);
      EXPECT_EQ(r.out, Lines({"usuwanie zakresu od 2 do 3", "TRUE", "TRUE"}));
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.ids, IdsWithout(6, {1, 2}));
      // A run that stops at the usage text after the open.
      EXPECT_EQ(Run(6, {"-Z", "3", "2"}, mode).exit_code, 1);
    }
  }
}

struct SameCase {
  int records;
  int extra;  // bytes of a partial record after the last whole one
  std::vector<std::string> args;
};

void PrintTo(const SameCase& c, std::ostream* os) {
  *os << c.records << " records + " << c.extra << " bytes:";
  for (const std::string& a : c.args) *os << " '" << a << "'";
}

class OnePassTest : public FrontEndTest,
                    public ::testing::WithParamInterface<SameCase> {
 protected:
  struct Seen {
    RunResult run;
    std::vector<std::string> boxes;  // texts of the questions and reports
  };
  Seen RunWith(RemovalMode mode) {
    const SameCase& c = GetParam();
    RecordingPort port;
    Seen seen;
    seen.run = Run(c.records, c.args, mode, c.extra);
    seen.boxes = port.Texts();
    return seen;
  }
};

TEST_P(OnePassTest, DoesWhatOneAtATimeDoes) {
  MoveBufferSize = 2 * kSize;  // blocks of two records, windows of two
  MoveWindowBlocks = 2;        // blocks: several per pass
  const Seen one = RunWith(RemovalMode::kOneAtATime);
  const Seen pass = RunWith(RemovalMode::kOnePass);
  EXPECT_EQ(pass.run, one.run);
  EXPECT_EQ(pass.boxes, one.boxes);
  EXPECT_EQ(one.run.exit_code, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, OnePassTest,
    ::testing::Values(
        // Lists with gaps, and lists of every record.
        SameCase{10, 0, {"2", "5", "9"}},
        SameCase{10, 0, {"1", "2", "3", "7", "10"}},
        SameCase{6, 0, {"1", "3", "6"}},
        SameCase{6, 0, {"1", "2", "3", "4", "5", "6"}},
        SameCase{5, 0, {"2", "3", "4", "5"}},
        SameCase{2, 0, {"2"}},
        SameCase{2, 0, {"1", "2"}},
        SameCase{1, 0, {"1"}},
        SameCase{10, 500, {"4", "8"}},
        SameCase{10, 500, {"10"}},
        // Lists running past the end.
        SameCase{6, 0, {"5", "6", "7", "9"}},
        SameCase{5, 0, {"3", "8"}},
        SameCase{1, 0, {"2", "3"}},
        SameCase{2, 0, {"1", "3"}},
        SameCase{0, 0, {"1"}},
        SameCase{6, 300, {"6", "7"}},
        // Lists ending in a malformed or out-of-order number.
        SameCase{6, 0, {"2", "4", "x"}},
        SameCase{6, 0, {"2", "$Z"}},
        SameCase{6, 0, {"1", "12345678901"}},
        SameCase{6, 0, {"2", "4", "4", "5"}},
        SameCase{6, 0, {"3", "1"}},
        SameCase{6, 0, {"0"}},
        SameCase{6, 0, {"5", "9", "-1"}},
        SameCase{6, 0, {"2", "", "4"}},
        SameCase{5, 0, {"+2", " $3", "5"}},
        // Ranges inside, across and past the end, from 0 and below.
        SameCase{10, 0, {"-Z", "3", "5"}},
        SameCase{10, 0, {"-z", "1", "9"}},
        SameCase{6, 0, {"-Z", "5", "8"}},
        SameCase{6, 0, {"-Z", "7", "9"}},
        SameCase{6, 0, {"-Z", "1", "6"}},
        SameCase{6, 0, {"-Z", "2", "2"}},
        SameCase{5, 0, {"-Z", "1", "5"}},
        SameCase{5, 0, {"-Z", "2", "4"}},
        SameCase{2, 0, {"-Z", "1", "2"}},
        SameCase{2, 0, {"-Z", "2", "3"}},
        SameCase{1, 0, {"-Z", "1", "1"}},
        SameCase{1, 0, {"-Z", "1", "4"}},
        SameCase{0, 0, {"-Z", "1", "2"}},
        SameCase{6, 0, {"-Z", "0", "2"}},
        SameCase{6, 0, {"-Z", "-2", "0"}},
        SameCase{6, 700, {"-Z", "4", "6"}},
        SameCase{6, 0, {"-Z", "$7FFFFFFE", "$7FFFFFFF"}},
        // The tail: the same in both.
        SameCase{6, 0, {"-T", "3"}},
        SameCase{6, 100, {"-T", "7"}}));
// clang-format on


}  // namespace
}  // namespace front_end_test

namespace front_end_test {
namespace {

// A range from 0 or below is refused with one report for the whole range;
// every repetition prints its FALSE. Nobody watching: one report on the
// report stream.
TEST_F(FrontEndTest, ARangeFromZeroIsRefusedWithOneReport) {
  for (const std::vector<std::string>& range :
       {std::vector<std::string>{"-Z", "0", "2"}, {"-Z", "-1000", "1"}}) {
    SCOPED_TRACE(range[1]);
    const std::vector<std::string> falses(
        static_cast<size_t>(std::stoi(range[2]) - std::stoi(range[1]) + 1), "FALSE");
    std::vector<std::string> lines = {"usuwanie zakresu od " + range[1] + " do " + range[2]};
    lines.insert(lines.end(), falses.begin(), falses.end());
    // "Próba usunięcia rekordu #" and the position of NrOd
    const std::string refusal = "\x03Pr\xA2" "ba usuni\xA9" "cia rekordu #" +
                                std::to_string(std::stoi(range[1]) - 1);
    {
      RecordingPort port;
      const RunResult r = Run(6, range);
      EXPECT_EQ(r.out, Lines(lines));
      EXPECT_EQ(r.ids, IdsWithout(6, {}));
      EXPECT_EQ(port.calls, (std::vector<RecordingPort::Call>{
                                {RecordingPort::Kind::kError, refusal}}));
    }
    host.console.reports.clear();
    EXPECT_EQ(Run(6, range).out, Lines(lines));
    EXPECT_EQ(host.console.reports,
              UnshownBoxReport(ShortStr(refusal), BoxError | BoxButtonOK));
  }
}

}  // namespace
}  // namespace front_end_test

namespace front_end_test {
namespace {

using platform::testing::FaultVfs;

// A removal that fails after it has changed the file ends the run: the
// words, then the line naming the records now there twice (by their numbers
// before the run), "Koniec usuwania", exit code 3; no later number is
// removed. In one pass the words say TRUE for the records gone and FALSE
// for those still there; one at a time the failed removal says FALSE (its
// record may be gone all the same).
TEST_F(FrontEndTest, AFailureAfterAChangeEndsTheRunWithCode3) {
  // The moves' n-th read or write; the log's own fail in removal_log_test.
  LogRemovals = false;
  const std::string damage = "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr ";
  // What to do, then the cause: the fault injected.
  const std::string kResume =
      " Dokonczy je nastepne uruchomienie programu z tym plikiem ! (blad zapisu, kod 29)";
  struct Case {
    const char* what;
    RemovalMode mode;
    int block;  // records
    std::vector<std::string> args;
    unsigned op;
    int n;  // the n-th such operation of the run fails
    std::vector<std::string> lines;
    std::vector<int> left;
    std::vector<int> completed;  // after the next run
  };
  const auto kOne = RemovalMode::kOneAtATime;
  const auto kPass = RemovalMode::kOnePass;
  for (const Case& c : {
           // Record 3 has moved to 2's place when the second block write
           // (4 and 5) fails: 3 stands twice. 7 is not removed.
           Case{"pass, list", kPass, 2, {"2", "4", "7"}, FaultVfs::kOpWrite, 2,
                {"Nr :2 TRUE", "Nr :4 FALSE", "Nr :7 FALSE",
                 damage + "3." + kResume},
                {0, 2, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 2, 4, 5, 7, 8, 9}},
           // The third block read (8 and 9 for places 4 and 5) fails: 5
           // and 6 stand twice.
           Case{"pass, list, later block", kPass, 2, {"2", "4", "7"}, FaultVfs::kOpRead, 3,
                {"Nr :2 TRUE", "Nr :4 TRUE", "Nr :7 FALSE",
                 damage + "5-6." + kResume},
                {0, 2, 4, 5, 4, 5, 6, 7, 8, 9}, {0, 2, 4, 5, 7, 8, 9}},
           // The cut fails after every move: 3 to 5 are gone, the records
           // that followed the new end stand twice.
           Case{"pass, range, cut", kPass, 4, {"-Z", "3", "5"}, FaultVfs::kOpTruncate, 1,
                {"usuwanie zakresu od 3 do 5", "TRUE", "TRUE", "TRUE",
                 damage + "8-10." + kResume},
                {0, 1, 5, 6, 7, 8, 9, 7, 8, 9}, {0, 1, 5, 6, 7, 8, 9}},
           // One record a block: 2 takes 8 writes; the second write of the
           // removal of 4 fails, with 5 moved: 5 stands twice.
           Case{"one at a time, list", kOne, 1, {"2", "4", "7"}, FaultVfs::kOpWrite, 10,
                {"Nr :2 TRUE", "Nr :4 FALSE", damage + "5." + kResume},
                {0, 2, 4, 4, 5, 6, 7, 8, 9}, {0, 2, 4, 5, 6, 7, 8, 9}},
       }) {
    SCOPED_TRACE(c.what);
    MoveBufferSize = c.block * kSize;
    recfile_test::WriteRecords(Path(), 10);
    vfs.FailOperation(c.n, c.op, platform::kErrWriteFault);
    const RunResult r = RunOnFile(c.args, c.mode);
    vfs.ClearFaults();
    EXPECT_EQ(r.out, Lines(c.lines));
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.ids, c.left);
    EXPECT_EQ(vfs.open_files, 0);
    EXPECT_EQ(vfs.held_locks, 0);
    // The journal it left lets the next run finish the stopped pass, and
    // do nothing else.
    const RunResult next = RunOnFile({"-T", "99"});
    EXPECT_EQ(next.exit_code, 5) << next.out;
    EXPECT_EQ(next.out.find("Dokonczono przerwane usuwanie rekordow nr "),
              Lines({}).size() - std::string("Koniec usuwania\n").size())
        << next.out;
    EXPECT_EQ(next.ids, c.completed);
  }
}

// A failure that changed nothing goes on: the first block read of the pass
// fails, that number is FALSE, the rest are planned again and removed; the
// journal of the pass that changed nothing is gone.
TEST_F(FrontEndTest, AFailureThatChangedNothingGoesOn) {
  LogRemovals = false;  // the moves' first read; the log's: removal_log_test
  recfile_test::WriteRecords(Path(), 10);
  vfs.FailOperation(1, FaultVfs::kOpRead, platform::kErrReadFault);
  const RunResult r = RunOnFile({"2", "4", "7"}, RemovalMode::kOnePass);
  EXPECT_EQ(r.out, Lines({"Nr :2 FALSE", "Nr :4 TRUE", "Nr :7 TRUE"}));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.ids, IdsWithout(10, {3, 6}));
  EXPECT_FALSE(HasJournal(Path()));
}

// The tail takes the whole-file lock around its cut: declined, FALSE and
// the file as it was; accepted once the other station has let go, the cut.
TEST_F(FrontEndTest, TheTailIsCutUnderTheWholeFileLock) {
  {
    RecordingPort port({false});
    recfile_test::WriteRecords(Path(), 10);
    recfile_test::Competitor other(Path());
    ASSERT_TRUE(other.LockWholeFile());
    const RunResult r = RunOnFile({"-T", "4"}, RemovalMode::kOnePass);
    EXPECT_EQ(r.out, Lines({"FALSE"}));
    EXPECT_EQ(r.ids, IdsWithout(10, {}));
    EXPECT_EQ(port.calls.size(), 1u);
  }
  {
    RecordingPort port({true});
    recfile_test::WriteRecords(Path(), 10);
    auto other = std::make_unique<recfile_test::Competitor>(Path());
    ASSERT_TRUE(other->LockWholeFile());
    // The other station lets go while the question is open.
    host.clock.on_sleep = [&](int64_t) {
      if (!port.calls.empty()) other.reset();
    };
    vfs.locks.clear();
    const RunResult r = RunOnFile({"-T", "4"}, RemovalMode::kOnePass);
    host.clock.on_sleep = nullptr;
    EXPECT_EQ(r.out, Lines({"TRUE"}));
    EXPECT_EQ(r.ids, IdsWithout(10, {3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(vfs.held_locks, 0);
    ASSERT_FALSE(vfs.locks.empty());
    EXPECT_FALSE(vfs.locks.back().lock) << "released after the cut";
  }
}

}  // namespace
}  // namespace front_end_test
