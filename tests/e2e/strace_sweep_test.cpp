// The file-fault sweep on the real program: strace makes the n-th system
// call of one kind on the data file or its journal fail with EIO, once, and again from the
// n-th on for good, for every kind and every n of a run. After each, the
// checks of sweep_check.h on what the program printed and left. The files
// are large enough for several blocks of moves per pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/linux/process.h"
#include "tests/support/temp_dir.h"
#include "tests/app/sweep_check.h"
#include "tests/recfile/records.h"

namespace {

using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;
using sweep_check::SweepCase;

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";
constexpr int kTimeoutMs = 120000;

bool StraceWorks() {
  static const bool works =
      RunProcess("strace", {"-qq", "-o", "/dev/null", "true"}, {}, 10000)
          .exit_code == 0;
  return works;
}

// The system calls a run makes on the data file and its journal, counted
// by name.
std::map<std::string, int> CallsOn(const std::string& trace) {
  std::map<std::string, int> calls;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    // Every thread is traced: a line begins with the thread's id.
    line.erase(0, line.find_first_not_of("0123456789 "));
    const size_t paren = line.find('(');
    if (paren == std::string::npos) continue;
    const std::string call = line.substr(0, paren);
    if (!call.empty() && call.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") ==
                             std::string::npos)
      ++calls[call];
  }
  return calls;
}

// The calls of one name made by the thread that makes the most of them:
// strace counts each thread's calls apart, so an injection at the n-th
// comes at the first thread to make its n-th.
int MostOnOneThread(const std::string& trace, const std::string& call) {
  std::map<std::string, int> by_thread;
  int most = 0;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find_first_not_of("0123456789 ");
    if (at == std::string::npos || line.compare(at, call.size() + 1, call + "(") != 0) continue;
    most = std::max(most, ++by_thread[line.substr(0, at)]);
  }
  return most;
}

class StraceSweepTest : public ::testing::TestWithParam<SweepCase> {
 protected:
  std::string Data() const { return dir_.Path("2019W417.3"); }

  // recdrop on a fresh file, under strace with the given filter.
  ProcessResult Run(const std::vector<std::string>& strace_args) {
    recfile_test::WriteRecords(Data(), GetParam().records);
    // The journal a stopped run leaves is of that run's file.
    std::filesystem::remove(platform::testing::PathOf(Data() + ".rdj"));
    // The journal's calls fail too.
    std::vector<std::string> args = {"-f", "-qq", "-P", Data(), "-P", Data() + ".rdj"};
    args.insert(args.end(), strace_args.begin(), strace_args.end());
    args.push_back(kRecdrop);
    args.push_back(Data());
    for (const std::string& a : GetParam().args) args.push_back(a);
    ProcessOptions options;
    options.dir = dir_.path();
    return RunProcess("strace", args, options, kTimeoutMs);
  }

  platform::testing::TempDir dir_;
};

TEST_P(StraceSweepTest, EveryFailingCallLeavesTheFileAsTheRunSays) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const SweepCase& c = GetParam();
  const std::string trace = dir_.Path("trace");
  const ProcessResult clean = Run({"-o", trace});
  ASSERT_EQ(clean.exit_code, 0) << clean.err;
  std::ifstream in(trace);
  const std::map<std::string, int> calls =
      CallsOn(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_GE(calls.size(), 5u);

  std::map<int, int> codes;
  for (const auto& [call, count] : calls) {
    for (int n = 1; n <= count; ++n) {
      for (const char* when : {"", "+"}) {
        const std::string inject = "inject=" + call +
                                   ":error=EIO:when=" + std::to_string(n) + when;
        SCOPED_TRACE(inject);
        const ProcessResult r = Run({"-o", "/dev/null", "-e", inject});
        sweep_check::CheckLeftAsSaid(c, r.exit_code,
                                     sweep_check::ResultLines(r.out),
                                     recfile_test::RecordIds(Data()));
        ++codes[r.exit_code];
      }
    }
  }
  if (c.args[0] != "-T") {
    EXPECT_GT(codes[3], 0) << "some fault must leave records twice";
  }
}

// A kill that cannot be held (SIGKILL at the n-th block write, for every
// n) leaves every record that was not to be removed in the file at least
// once, none altered, none more than twice.
TEST_P(StraceSweepTest, AKillAtAnyWriteLosesNoRecord) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const SweepCase& c = GetParam();
  const std::string trace = dir_.Path("trace");
  ASSERT_EQ(Run({"-o", trace}).exit_code, 0);
  std::ifstream in(trace);
  const int writes =
      MostOnOneThread(std::string(std::istreambuf_iterator<char>(in), {}), "pwrite64");
  const std::vector<int> planned = sweep_check::Planned(c);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE(testing::Message() << "killed at write " << n);
    const ProcessResult r = Run(
        {"-o", "/dev/null", "-e",
         "inject=pwrite64:signal=SIGKILL:when=" + std::to_string(n)});
    EXPECT_NE(r.exit_code, 0);
    std::map<int, int> times;
    for (int id : recfile_test::RecordIds(Data())) {
      ASSERT_GE(id, 0) << "a record zeroed or altered";
      ++times[id];
    }
    for (int id = 0; id < c.records; ++id) {
      if (std::find(planned.begin(), planned.end(), id) != planned.end()) continue;
      EXPECT_GE(times[id], 1) << "record " << id << " lost";
      EXPECT_LE(times[id], 2) << "record " << id;
    }
  }
}

// Files of more than two blocks of moves (of 1 MiB). A lock refused for
// good costs a series of tries (1.5 s) per removal, so the runs make few of
// them.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, StraceSweepTest,
    ::testing::Values(
        SweepCase{"list_with_gaps", 2600, {"2", "5", "1100", "2300"}},
        SweepCase{"list_past_the_end", 2600, {"3", "1500", "2601", "2650"}},
        SweepCase{"range", 2600, {"-Z", "3", "6"}},
        SweepCase{"tail", 2600, {"-T", "1500"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
