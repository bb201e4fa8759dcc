// The journal of a pass on the real program: a kill that cannot be held,
// at every write of the pass (the data file's blocks and the journal's
// entries) and at the cut, is finished by the next run exactly as the
// whole pass would have left the file; a journal that does not belong to
// the file as it is now changes nothing and ends the run with code 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/recfile/records.h"
#include "tests/support/linux/process.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";
constexpr int kTimeoutMs = 120000;
const std::string kCompleted = "Dokonczono przerwane usuwanie rekordow nr ";
const std::string kRefused = "BLAD : dziennik ";

bool StraceWorks() {
  static const bool works =
      RunProcess("strace", {"-qq", "-o", "/dev/null", "true"}, {}, 10000)
          .exit_code == 0;
  return works;
}

struct KillCase {
  const char* name;
  int records;
  std::vector<std::string> args;
  std::string removed;  // as the completed line names them
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class JournalKillTest : public ::testing::TestWithParam<KillCase> {
 protected:
  std::string Data() const { return dir_.Path("2019W417.3"); }
  std::string Journal() const { return Data() + ".rdj"; }

  void FreshFile() {
    recfile_test::WriteRecords(Data(), GetParam().records);
    std::filesystem::remove(Journal());
  }

  // recdrop with arguments, under strace with the given options when any.
  ProcessResult Run(const std::vector<std::string>& args,
                    const std::vector<std::string>& strace = {}) {
    std::vector<std::string> all = strace;
    if (!strace.empty()) all.push_back(kRecdrop);
    all.push_back("2019W417.3");
    all.insert(all.end(), args.begin(), args.end());
    ProcessOptions options;
    options.dir = dir_.path();
    return RunProcess(strace.empty() ? kRecdrop : "strace", all, options, kTimeoutMs);
  }

  // The calls of one name that a traced run makes on a file (every thread
  // of the run traced).
  int CallsOf(const std::string& call, const std::vector<std::string>& args,
              const std::string& path) {
    const std::string trace = dir_.Path("trace");
    Run(args, {"-f", "-qq", "-P", path, "-o", trace});
    std::ifstream in(trace);
    std::istringstream lines(std::string(std::istreambuf_iterator<char>(in), {}));
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
      // A line begins with the thread's id.
      line.erase(0, line.find_first_not_of("0123456789 "));
      if (line.rfind(call + "(", 0) == 0) ++n;
    }
    return n;
  }

  platform::testing::TempDir dir_;
};

// Each kill, then a run that asks for nothing (a tail past the end): the
// completed line and the file, byte for byte, as the run without a kill
// left it. A kill before the journal's header was written stops a pass
// that had changed nothing: the next run finds no journal to finish, the
// file as it was.
TEST_P(JournalKillTest, TheNextRunFinishesThePassExactly) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const KillCase& c = GetParam();
  FreshFile();
  const std::string before = recfile_test::ReadAll(Data());
  ASSERT_EQ(Run(c.args).exit_code, 0);
  const std::string after = recfile_test::ReadAll(Data());
  ASSERT_FALSE(std::filesystem::exists(Journal()));

  // The journal's writes may go beside the moves, on a thread of their
  // own: strace counts each thread's calls apart, so the kills are counted
  // on each file apart.
  FreshFile();
  const int journal_writes = CallsOf("pwrite64", c.args, Journal());
  FreshFile();
  const int data_writes = CallsOf("pwrite64", c.args, Data());
  FreshFile();
  ASSERT_EQ(CallsOf("ftruncate", c.args, Data()), 1) << "the cut";
  ASSERT_GE(journal_writes, 3) << "the header, then two windows of blocks' entries";
  ASSERT_GE(data_writes, 10);

  // The first: the journal's header.
  std::vector<std::pair<std::string, std::string>> points;
  for (int n = 1; n <= journal_writes; ++n)
    points.emplace_back(Journal(), "pwrite64:signal=SIGKILL:when=" + std::to_string(n));
  for (int n = 1; n <= data_writes; ++n)
    points.emplace_back(Data(), "pwrite64:signal=SIGKILL:when=" + std::to_string(n));
  points.emplace_back(Data(), "ftruncate:signal=SIGKILL:when=1");
  for (const auto& point : points) {
    SCOPED_TRACE(point.second + " on " + point.first);
    FreshFile();
    const ProcessResult killed = Run(
        c.args, {"-f", "-qq", "-o", "/dev/null", "-P", point.first, "-e", "inject=" + point.second});
    EXPECT_EQ(killed.exit_code, 128 + 9);
    const bool began = std::filesystem::exists(Journal()) &&
                       std::filesystem::file_size(Journal()) > 0;
    const ProcessResult next = Run({"-T", "999999"});
    EXPECT_EQ(next.exit_code, 0) << next.out;
    if (point == points.front()) {
      EXPECT_FALSE(began);
      EXPECT_EQ(next.out.find(kCompleted), std::string::npos) << next.out;
      EXPECT_EQ(recfile_test::ReadAll(Data()), before);
    } else {
      EXPECT_NE(next.out.find(kCompleted + c.removed + "\nTRUE\n"), std::string::npos)
          << next.out;
      EXPECT_EQ(recfile_test::ReadAll(Data()) == after, true) << "not as the whole pass";
    }
    EXPECT_FALSE(std::filesystem::exists(Journal()));
  }
}

// Files of two windows of moves (8 blocks of 1024 records, then a few).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Passes, JournalKillTest,
    ::testing::Values(
        KillCase{"list", 10500, {"2", "5", "1000", "6000", "10000"}, "2, 5, 1000, 6000, 10000"},
        KillCase{"range", 10500, {"-Z", "3", "400"}, "3-400"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A journal that does not describe the file as it is: nothing changes, the
// line names the journal and the records that may be twice, code 3; the
// journal stays for the person who puts things right.
class JournalMismatchTest : public ::testing::Test {
 protected:
  std::string Data() const { return dir_.Path("2019W417.3"); }
  std::string Journal() const { return Data() + ".rdj"; }

  ProcessResult Run(const std::vector<std::string>& args, const std::string& strace_kill = "") {
    std::vector<std::string> all;
    if (!strace_kill.empty())
      all = {"-f", "-qq", "-o", "/dev/null", "-P", Data(), "-e", "inject=" + strace_kill, kRecdrop};
    all.push_back("2019W417.3");
    all.insert(all.end(), args.begin(), args.end());
    ProcessOptions options;
    options.dir = dir_.path();
    return RunProcess(strace_kill.empty() ? kRecdrop : "strace", all, options, kTimeoutMs);
  }

  // A pass of -Z 1 1000 on `records` records killed at a block write of
  // the data file (the third).
  void LeaveAJournal(int records = 4000, int write = 3) {
    recfile_test::WriteRecords(Data(), records);
    ASSERT_EQ(Run({"-Z", "1", "1000"}, "pwrite64:signal=SIGKILL:when=" + std::to_string(write))
                  .exit_code,
              128 + 9);
    ASSERT_TRUE(std::filesystem::exists(Journal()));
  }

  void ExpectRefused(const ProcessResult& r, const std::string& file) {
    EXPECT_EQ(r.exit_code, 3) << r.out;
    EXPECT_NE(r.out.find(kRefused + "2019W417.3.rdj nie zgadza sie z plikiem"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("moga byc podwojone rekordy nr "), std::string::npos) << r.out;
    EXPECT_EQ(recfile_test::ReadAll(Data()), file);
    EXPECT_TRUE(std::filesystem::exists(Journal()));
  }

  platform::testing::TempDir dir_;
};

// A copy of the file from before the pass is told from a pass stopped
// before its writes once a window of blocks (8 of 1 MiB) was written
// whole: the journal says its places hold the moved records.
TEST_F(JournalMismatchTest, AFileRestoredFromACopyIsLeftAlone) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  constexpr int kRecords = 12000;  // 11 blocks of moves
  recfile_test::WriteRecords(dir_.Path("copy"), kRecords);
  LeaveAJournal(kRecords, 10);
  std::filesystem::copy_file(dir_.Path("copy"), Data(),
                             std::filesystem::copy_options::overwrite_existing);
  const std::string restored = recfile_test::ReadAll(Data());
  // Whatever is asked: a removal is not made either.
  ExpectRefused(Run({"7"}), restored);
  ExpectRefused(Run({"-T", "999999"}), restored);
}

TEST_F(JournalMismatchTest, AJournalOfAnotherFileOfTheSameNameIsLeftAlone) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  LeaveAJournal();
  // Another file now has the name: other records, the same length.
  std::string other;
  for (int id = 10000; id < 14000; ++id) other += recfile_test::RecordBytes(id);
  std::ofstream(Data(), std::ios::binary | std::ios::trunc) << other;
  ExpectRefused(Run({"-Z", "2", "3"}), other);
  // And one of another length.
  other.resize(other.size() / 2);
  std::ofstream(Data(), std::ios::binary | std::ios::trunc) << other;
  ExpectRefused(Run({"-T", "999999"}), other);
}

// The run that finishes a pass is itself killed in its moves, at each of
// its first block writes in turn: the run after it finishes the pass.
TEST_F(JournalMismatchTest, AFinishingRunKilledInTurnIsFinishedByTheNext) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  std::vector<int> left;
  for (int id = 1000; id < 6000; ++id) left.push_back(id);
  for (const char* when : {"1", "2", "3"}) {  // it has three blocks to write
    SCOPED_TRACE(std::string("killed again at write ") + when);
    LeaveAJournal(6000);
    EXPECT_EQ(Run({"-T", "999999"}, std::string("pwrite64:signal=SIGKILL:when=") + when).exit_code,
              128 + 9);
    const ProcessResult r = Run({"-T", "999999"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find(kCompleted + "1-1000\nTRUE\n"), std::string::npos) << r.out;
    EXPECT_EQ(recfile_test::RecordIds(Data()), left);
    EXPECT_FALSE(std::filesystem::exists(Journal()));
  }
}

// The run that finishes a pass meets a failed write after it moved some
// records: it says that the removal is not finished and that records may
// stand twice, not that the file was left as it was; the journal stays and
// the run after it finishes the pass.
TEST_F(JournalMismatchTest, AFinishingRunStoppedByAFailedWriteIsFinishedByTheNext) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  LeaveAJournal(9000, 2);
  const ProcessResult stopped = Run({"-T", "999999"}, "pwrite64:error=EIO:when=3");
  EXPECT_EQ(stopped.exit_code, 3) << stopped.out;
  EXPECT_NE(stopped.out.find("BLAD : nie dokonczono przerwanego usuwania rekordow nr 1-1000, "
                             "blad odczytu lub zapisu pliku; moga byc podwojone rekordy nr "),
            std::string::npos)
      << stopped.out;
  EXPECT_EQ(stopped.out.find("nie zostal zmieniony"), std::string::npos) << stopped.out;
  EXPECT_TRUE(std::filesystem::exists(Journal()));
  const ProcessResult next = Run({"-T", "999999"});
  EXPECT_EQ(next.exit_code, 0) << next.out;
  EXPECT_NE(next.out.find(kCompleted + "1-1000\nTRUE\n"), std::string::npos) << next.out;
  std::vector<int> left;
  for (int id = 1000; id < 9000; ++id) left.push_back(id);
  EXPECT_EQ(recfile_test::RecordIds(Data()), left);
  EXPECT_FALSE(std::filesystem::exists(Journal()));
}

// The usage text for the file alone is what it always was, and one line on
// standard error says that the next removal run finishes the pass.
TEST_F(JournalMismatchTest, TheFileAloneIsToldOnStandardError) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  recfile_test::WriteRecords(Data(), 4000);
  const ProcessResult plain = Run({});
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_EQ(plain.err, "");
  LeaveAJournal();
  const std::string file = recfile_test::ReadAll(Data());
  const ProcessResult r = Run({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(r.err,
            "Usuwanie rekordow z pliku 2019W417.3 przerwano; dokonczy je nastepne "
            "uruchomienie programu z tym plikiem (samo dokonczenie: -T 99999999).\n");
  EXPECT_EQ(recfile_test::ReadAll(Data()), file);
  // The next removal run finishes it, then makes its own removal.
  const ProcessResult next = Run({"1"});
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_NE(next.out.find(kCompleted + "1-1000\nNr :1 TRUE\n"), std::string::npos) << next.out;
  EXPECT_EQ(recfile_test::RecordIds(Data()), recfile_test::IdsWithout(4000, [] {
              std::vector<int> gone;
              for (int id = 0; id <= 1000; ++id) gone.push_back(id);
              return gone;
            }()));
}

}  // namespace
