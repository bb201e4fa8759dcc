// The file-fault sweep: a run of the front end is made once for every file
// operation it makes, with that operation failing once, and again with it
// and every later one failing for good. Each run goes in a forked copy of
// the test, so that a run that ends the program (the critical report) ends
// only the copy. After each: no record zeroed or altered, none lost that
// was not to be removed, records twice only where the run said so (exit
// code 3) and next to their copies, the result words and the exit code
// matching the file, the lock released and the file closed.
#ifndef _WIN32

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/posix/process.h"
#include "tests/app/front_end_fixture.h"

namespace front_end_test {
namespace {

using platform::testing::FaultVfs;
using recfile_test::IdsWithout;

struct SweepCase {
  const char* name;
  int records;
  std::vector<std::string> args;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// What the copy saw when it ended, however it ended.
struct ChildReport {
  const FaultVfs* vfs = nullptr;
  const platform::testing::FakeConsole* console = nullptr;
  std::string path;
};
ChildReport* g_report = nullptr;

void WriteChildReport() {
  std::ofstream out(g_report->path, std::ios::binary | std::ios::trunc);
  out << g_report->vfs->open_files << ' ' << g_report->vfs->held_locks << '\n'
      << g_report->console->plain;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string kDamage =
    "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr ";

// The numbers of the damage line ("6, 8-10" -> 6 8 9 10).
std::set<int> NamedNumbers(const std::string& line) {
  std::set<int> named;
  std::string list = line.substr(kDamage.size());
  list = list.substr(0, list.find(". "));
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    const size_t dash = item.find('-');
    const int first = std::atoi(item.c_str());
    const int last =
        dash == std::string::npos ? first : std::atoi(item.c_str() + dash + 1);
    for (int n = first; n <= last; ++n) named.insert(n);
  }
  return named;
}

class FaultSweepTest : public FrontEndTest,
                       public ::testing::WithParamInterface<SweepCase> {
 protected:
  struct Seen {
    int exit_code;
    int open_files, held_locks;
    std::vector<std::string> lines;  // after the two opening lines
    std::vector<int> ids;
    int64_t length;
  };

  Seen RunFailing(int n, bool persistent) {
    const SweepCase& c = GetParam();
    recfile_test::WriteRecords(Path(), c.records);
    ChildReport report{&vfs, &host.console, dir.Path("report")};
    const int code = platform::testing::RunInChild([&] {
      g_report = &report;
      std::atexit(WriteChildReport);
      vfs.FailOperation(n, FaultVfs::kOpFile, platform::kErrGeneralFailure,
                        persistent);
      return RunOnFile(c.args, RemovalMode::kOnePass).exit_code;
    });
    Seen seen;
    seen.exit_code = code;
    std::ifstream in(report.path, std::ios::binary);
    in >> seen.open_files >> seen.held_locks;
    in.get();
    const std::string out(std::istreambuf_iterator<char>(in), {});
    seen.lines = SplitLines(out);
    if (seen.lines.size() >= 2 && seen.lines[1].rfind("Usuwanie danych", 0) == 0)
      seen.lines.erase(seen.lines.begin(), seen.lines.begin() + 2);
    seen.ids = recfile_test::RecordIds(Path());
    seen.length = recfile_test::FileLength(Path());
    return seen;
  }

  // The ids the result words say are gone.
  std::set<int> SaidGone(const Seen& seen) const {
    const SweepCase& c = GetParam();
    std::set<int> gone;
    if (c.args[0] == "-Z") {
      const int from = std::atoi(c.args[1].c_str());
      int k = 0;
      for (const std::string& line : seen.lines)
        if (line == "TRUE") gone.insert(from - 1 + k++);
    } else if (c.args[0] == "-T") {
      if (!seen.lines.empty() && seen.lines[0] == "TRUE")
        for (int id = std::atoi(c.args[1].c_str()) - 1; id < c.records; ++id)
          gone.insert(id);
    } else {
      for (const std::string& line : seen.lines) {
        int nr = 0;
        char word[8] = {};
        if (std::sscanf(line.c_str(), "Nr :%d %7s", &nr, word) == 2 &&
            std::string(word) == "TRUE")
          gone.insert(nr - 1);
      }
    }
    return gone;
  }

  // The ids the run is asked to remove that the file has.
  std::vector<int> Planned() const {
    const SweepCase& c = GetParam();
    std::vector<int> planned;
    if (c.args[0] == "-Z") {
      for (int nr = std::atoi(c.args[1].c_str());
           nr <= std::atoi(c.args[2].c_str()) && nr <= c.records; ++nr)
        planned.push_back(nr - 1);
    } else if (c.args[0] != "-T") {
      for (const std::string& a : c.args)
        if (std::atoi(a.c_str()) <= c.records) planned.push_back(std::atoi(a.c_str()) - 1);
    }
    return planned;
  }

  void Check(const Seen& seen, bool persistent) {
    const SweepCase& c = GetParam();
    for (int id : seen.ids) ASSERT_GE(id, 0) << "a record zeroed or altered";
    const std::set<int> gone = SaidGone(seen);
    std::vector<int> gone_list(gone.begin(), gone.end());
    const std::vector<int> expected = IdsWithout(c.records, gone_list);
    const bool damaged =
        !seen.lines.empty() && seen.lines.size() >= 2 &&
        seen.lines[seen.lines.size() - 2].rfind(kDamage, 0) == 0;
    std::map<int, int> times;
    for (int id : seen.ids) ++times[id];
    switch (seen.exit_code) {
      case 0:
      case 1:  // the usage text: the file could not be opened
      case 2:  // the critical report: the count could not be read
        ASSERT_FALSE(damaged);
        // The file holds exactly what the words say.
        EXPECT_EQ(seen.ids, expected);
        if (seen.exit_code == 2) return;  // ended with the lock held
        break;
      case 3: {
        ASSERT_TRUE(damaged) << "exit code 3 without the line";
        EXPECT_EQ(seen.lines.back(), "Koniec usuwania");
        // Places before some limit hold the order the whole pass makes,
        // places from it on what they held before: each double stands in
        // the old order, its copy in the new. The words say TRUE for the
        // planned records before the limit.
        const std::vector<int>& ids = seen.ids;
        ASSERT_EQ(static_cast<int>(ids.size()), c.records) << "not cut";
        const std::vector<int> planned = Planned();
        const std::vector<int> layout = IdsWithout(c.records, planned);
        size_t limit = ids.size();
        while (limit > 0 && ids[limit - 1] == static_cast<int>(limit - 1)) --limit;
        for (size_t q = 0; q < limit; ++q) {
          ASSERT_LT(q, layout.size());
          EXPECT_EQ(ids[q], layout[q]) << "place " << q;
        }
        std::set<int> before_limit;
        for (int id : planned)
          if (id < static_cast<int>(limit)) before_limit.insert(id);
        EXPECT_EQ(gone, before_limit);
        std::set<int> twice;
        for (const auto& [id, count] : times) {
          EXPECT_LE(count, 2);
          if (count == 2) twice.insert(id + 1);
        }
        EXPECT_EQ(twice, NamedNumbers(seen.lines[seen.lines.size() - 2]));
        for (int id : gone) EXPECT_EQ(times.count(id), 0u) << id;
        break;
      }
      default:
        FAIL() << "exit code " << seen.exit_code;
    }
    for (int id : expected) EXPECT_GE(times[id], 1) << "record " << id << " lost";
    // A fault that outlives the run may keep the release from succeeding:
    // the program then leaves the file to the system, which lets it go as
    // the process ends.
    if (!persistent) {
      EXPECT_EQ(seen.held_locks, 0) << "lock still held";
      EXPECT_EQ(seen.open_files, 0) << "file still open";
    }
  }
};

TEST_P(FaultSweepTest, EveryFailingOperationLeavesTheFileAsTheRunSays) {
  MoveBufferSize = 2 * kSize;  // several blocks per pass
  // How many file operations the run makes without a fault.
  int total = 0;
  {
    const Seen clean = RunFailing(0, false);
    ASSERT_EQ(clean.exit_code, 0);
    vfs.FailOperation(1 << 30, FaultVfs::kOpFile, platform::kErrGeneralFailure);
    recfile_test::WriteRecords(Path(), GetParam().records);
    RunOnFile(GetParam().args, RemovalMode::kOnePass);
    total = vfs.CountedOperations();
    vfs.ClearFaults();
  }
  ASSERT_GT(total, 5);
  std::set<int> codes;
  for (bool persistent : {false, true}) {
    for (int n = 1; n <= total; ++n) {
      SCOPED_TRACE(testing::Message() << "operation " << n << " of " << total
                                      << (persistent ? " and on" : " once"));
      const Seen seen = RunFailing(n, persistent);
      Check(seen, persistent);
      codes.insert(seen.exit_code);
    }
  }
  // A cut alone changes nothing it could leave half done.
  if (GetParam().args[0] != "-T") {
    EXPECT_TRUE(codes.count(3)) << "some fault must leave records twice";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, FaultSweepTest,
    ::testing::Values(
        SweepCase{"list_with_gaps", 12, {"2", "5", "6", "9"}},
        SweepCase{"list_past_the_end", 8, {"3", "7", "9"}},
        SweepCase{"range", 12, {"-Z", "3", "7"}},
        SweepCase{"tail", 12, {"-T", "8"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace front_end_test

#endif  // _WIN32
