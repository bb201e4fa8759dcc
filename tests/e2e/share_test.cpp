// recdrop on a simulated share: latencyfs, a FUSE file system that waits
// in every request as a file server's round trip would, with no cache in
// front (direct I/O) and with the kernel's page cache in front. The real
// program removes records through it and the server's file is right as
// soon as the run has ended; a lock that a second real process holds,
// through the share or on the server's file, refuses recdrop's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/sweep_check.h"
#include "tests/recfile/records.h"
#include "tests/shown_words.h"
#include "tests/support/linux/process.h"
#include "tests/support/linux/share/latency_share.h"

namespace {

using platform::testing::LatencyShare;
using platform::testing::MountOutcome;
using platform::testing::CacheName;
using platform::testing::Process;
using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;
using platform::testing::ShareCache;
using recfile_test::IdsWithout;
using recfile_test::RecordIds;

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";
const std::string kLatencyfs = RD_BUILD_DIR "/support/latencyfs";
const std::string kLockHolder = RD_BUILD_DIR "/support/lock_holder";
const std::string kData = "2019W417.3";
constexpr int kLatencyUs = 1000;
constexpr int kTimeoutMs = 60000;

class ShareTest : public ::testing::TestWithParam<ShareCache> {
 protected:
  void SetUp() override {
    const std::string missing =
        platform::testing::LatencyShareUnavailable(kLatencyfs);
    if (!missing.empty()) GTEST_SKIP() << missing;
    switch (share_.Start(kLatencyfs, GetParam(), kLatencyUs)) {
      case MountOutcome::kMounted:
        break;
      case MountOutcome::kRefused:
        GTEST_SKIP() << share_.why();
      case MountOutcome::kFailed:
        FAIL() << share_.why();
    }
  }

  // recdrop in the share's folder, on the data file there.
  ProcessResult Run(const std::vector<std::string>& numbers) const {
    std::vector<std::string> args = {kData};
    args.insert(args.end(), numbers.begin(), numbers.end());
    ProcessOptions options;
    options.dir = share_.Path("");
    return RunProcess(kRecdrop, args, options, kTimeoutMs);
  }

  std::vector<int> ServerIds() const {
    return RecordIds(share_.BackingPath(kData));
  }

  LatencyShare share_;
};

TEST_P(ShareTest, RemovalLeavesTheServersFileRight) {
  recfile_test::WriteRecords(share_.BackingPath(kData), 300);
  ASSERT_TRUE(share_.ResetCounts());

  const ProcessResult r = Run({"3", "7", "250"});

  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(sweep_check::ResultLines(r.out),
            (std::vector<std::string>{"Nr :3 TRUE", "Nr :7 TRUE",
                                      "Nr :250 TRUE", "Koniec usuwania"}));
  // Read on the server's side once the program has ended: nothing of the
  // removal waits in a cache of the client.
  EXPECT_EQ(ServerIds(), IdsWithout(300, {2, 6, 249}));
  // It went through the share: reads, writes and the lock reached it.
  auto counts = share_.Counts();
  EXPECT_GT(counts["read"], 0u);
  EXPECT_GT(counts["write"], 0u);
  EXPECT_GE(counts["lock"], 2u) << "the lock and its release";
}

// A second process holds a lock on the whole file, through the share (as
// another station's program would through its own client) or on the
// server's file itself. With no terminal to ask on, the removal gives up
// after one series of tries: FALSE, the file as it was. Once the holder
// lets go, the same removal goes through.
TEST_P(ShareTest, LockHeldByAnotherProcessRefusesTheRemoval) {
  const struct {
    const char* where;
    bool through_share;
    const char* kind;
  } holders[] = {
      {"through the share", true, "classic"},
      {"through the share", true, "ofd"},
      {"on the server's file", false, "classic"},
  };
  for (const auto& h : holders) {
    SCOPED_TRACE(std::string(h.kind) + " lock " + h.where);
    recfile_test::WriteRecords(share_.BackingPath(kData), 20);
    Process holder;
    ProcessOptions input;
    input.input_pipe = true;
    ASSERT_TRUE(holder.Start(
        kLockHolder,
        {h.through_share ? share_.Path(kData) : share_.BackingPath(kData), "0",
         "0", h.kind, "-1"},
        input));
    std::string line;
    ASSERT_TRUE(holder.ReadLine(&line, kTimeoutMs));
    ASSERT_EQ(line, "locked");

    const ProcessResult refused = Run({"1"});
    EXPECT_EQ(refused.exit_code, 0);
    EXPECT_EQ(sweep_check::ResultLines(refused.out),
              (std::vector<std::string>{"Nr :1 FALSE", "Koniec usuwania"}));
    EXPECT_NE(refused.err.find(shown::Utf8Lines(shown::QuestionLines())), std::string::npos)
        << refused.err;
    EXPECT_EQ(ServerIds(), IdsWithout(20, {}));

    holder.CloseInput();
    EXPECT_EQ(holder.Wait(kTimeoutMs).exit_code, 0);
    const ProcessResult after = Run({"1"});
    EXPECT_EQ(sweep_check::ResultLines(after.out),
              (std::vector<std::string>{"Nr :1 TRUE", "Koniec usuwania"}));
    EXPECT_EQ(ServerIds(), IdsWithout(20, {0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Caches, ShareTest,
                         ::testing::Values(ShareCache::kDirectIo,
                                           ShareCache::kCached),
                         [](const auto& info) { return CacheName(info.param); });

}  // namespace
