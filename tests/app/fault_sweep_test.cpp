// The file-fault sweep in the test process: a run of the front end is made
// once for every file operation it makes, on the data file and on its
// journal, with that operation failing
// once, and again with it and every later one failing for good. Each run
// goes in a forked copy of the test, so that a run that ends the program
// (the critical report) ends only the copy. After each, the checks of
// sweep_check.h, and the lock released and the file closed.
#ifndef _WIN32

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/linux/process.h"
#include "tests/app/front_end_fixture.h"
#include "tests/app/sweep_check.h"

namespace front_end_test {
namespace {

using platform::testing::FaultVfs;
using sweep_check::SweepCase;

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

class FaultSweepTest : public FrontEndTest,
                       public ::testing::WithParamInterface<SweepCase> {
 protected:
  struct Seen {
    int exit_code = -1;
    int open_files = 0, held_locks = 0;
    std::vector<std::string> lines;  // after the two opening lines
  };

  Seen RunFailing(int n, bool persistent) {
    const SweepCase& c = GetParam();
    FreshFile(c.records);
    ChildReport report{&vfs, &host.console, dir.Path("report")};
    const int code = platform::testing::RunInChild([&] {
      g_report = &report;
      std::atexit(WriteChildReport);
      // The journal's operations fail too.
      vfs.FaultOnlyOn("");
      vfs.FailOperation(n, FaultVfs::kOpFile | FaultVfs::kOpRemove,
                        platform::kErrGeneralFailure, persistent);
      return RunOnFile(c.args, RemovalMode::kOnePass).exit_code;
    });
    Seen seen;
    seen.exit_code = code;
    std::ifstream in(report.path, std::ios::binary);
    in >> seen.open_files >> seen.held_locks;
    in.get();
    seen.lines = sweep_check::ResultLines(
        std::string(std::istreambuf_iterator<char>(in), {}));
    return seen;
  }
};

TEST_P(FaultSweepTest, EveryFailingOperationLeavesTheFileAsTheRunSays) {
  const SweepCase& c = GetParam();
  MoveBufferSize = 2 * kSize;  // several windows of blocks per pass
  MoveWindowBlocks = 2;
  // How many file operations the run makes without a fault.
  ASSERT_EQ(RunFailing(0, false).exit_code, 0);
  vfs.FaultOnlyOn("");
  vfs.FailOperation(1 << 30, FaultVfs::kOpFile | FaultVfs::kOpRemove,
                    platform::kErrGeneralFailure);
  FreshFile(c.records);
  RunOnFile(c.args, RemovalMode::kOnePass);
  const int total = vfs.CountedOperations();
  vfs.ClearFaults();
  ASSERT_GT(total, 5);

  std::set<int> codes;
  for (bool persistent : {false, true}) {
    for (int n = 1; n <= total; ++n) {
      SCOPED_TRACE(testing::Message() << "operation " << n << " of " << total
                                      << (persistent ? " and on" : " once"));
      const Seen seen = RunFailing(n, persistent);
      sweep_check::CheckLeftAsSaid(c, seen.exit_code, seen.lines,
                                   recfile_test::RecordIds(Path()));
      codes.insert(seen.exit_code);
      // The critical report ends the program with the lock held; a fault
      // that outlives the run may keep the release from succeeding. Either
      // way the program leaves the file to the system, which lets it go
      // as the process ends.
      if (!persistent && seen.exit_code != 2) {
        EXPECT_EQ(seen.held_locks, 0) << "lock still held";
        EXPECT_EQ(seen.open_files, 0) << "file still open";
      }
    }
  }
  // A cut alone changes nothing it could leave half done.
  if (c.args[0] != "-T") {
    EXPECT_TRUE(codes.count(3)) << "some fault must leave records twice";
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultSweepTest,
                         ::testing::ValuesIn(sweep_check::kSweepCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace front_end_test

#endif  // _WIN32
