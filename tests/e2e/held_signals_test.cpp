// Signals that come while records move: strace sends one to the program at
// the entry of a block write of a removal, and the program must finish the
// pass (the listed records gone, nothing else, its journal removed) before
// the signal takes effect, whatever the signal. It takes effect right after
// the pass: the result words are printed with signals let through.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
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

bool StraceWorks() {
  static const bool works =
      RunProcess("strace", {"-qq", "-o", "/dev/null", "true"}, {}, 10000)
          .exit_code == 0;
  return works;
}

TEST(HeldSignalsDuringMovesTest, EveryEndingSignalWaitsForTheEndOfThePass) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  struct Case {
    const char* name;
    int number;
  };
  // SIGTERM as it has always been held, and those that were not: the user
  // and timer signals, the limits (whose default also dumps core).
  const Case cases[] = {{"SIGTERM", SIGTERM}, {"SIGUSR1", SIGUSR1},
                        {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},
                        {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
                        {"SIGXFSZ", SIGXFSZ}, {"SIGXCPU", SIGXCPU}};
  constexpr int kRecords = 5000;  // five blocks of moves for record 2
  platform::testing::TempDir dir;
  const std::string data = dir.Path("2019W417.3");
  for (const Case& c : cases) {
    // At the first and at a middle block write of the pass.
    for (const char* when : {"1", "3"}) {
      SCOPED_TRACE(std::string(c.name) + " at write " + when);
      recfile_test::WriteRecords(data, kRecords);
      ProcessOptions options;
      options.dir = dir.path();
      const ProcessResult r = RunProcess(
          "sh",
          {"-c",
           "ulimit -c 0; exec strace -qq -o /dev/null -P " + data +
               " -e inject=pwrite64:signal=" + c.name + ":when=" + when + " " +
               kRecdrop + " 2019W417.3 2 4"},
          options, 60000);
      EXPECT_EQ(r.exit_code, 128 + c.number) << r.out << r.err;
      // The pass (both numbers of the list) was finished, and the run
      // ended before its words.
      EXPECT_EQ(r.out.substr(r.out.find("Nr :")), "Nr :2 ");
      EXPECT_EQ(recfile_test::RecordIds(data),
                recfile_test::IdsWithout(kRecords, {1, 3}));
      EXPECT_FALSE(std::filesystem::exists(data + ".rdj"));
    }
  }
}

}  // namespace
