// recdrop against a real file server: Samba's smbd on 127.0.0.1, reached
// through smbnetfs (FUSE over libsmbclient), so every read, write and cut
// crosses the SMB protocol. The server enforces byte-range locks on reads
// and writes, as a Windows server does; smbnetfs passes no byte-range
// locks on, so recdrop's own whole-file lock is granted by the client's
// kernel alone, and a lock that a process on the server side holds over a
// record is met only as a read or write the server refuses. The runs must
// stay true to the file whatever the server refuses: never TRUE with a
// wrong file, and a pass stopped midway says so with the damage line
// (exit code 3) and loses no record.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/sweep_check.h"
#include "tests/recfile/records.h"
#include "tests/support/linux/process.h"
#include "tests/support/linux/share/samba_share.h"

namespace {

using platform::testing::MountOutcome;
using platform::testing::Process;
using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::SambaShare;
using recfile_test::IdsWithout;
using recfile_test::RecordIds;
using sweep_check::SweepCase;

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";
const std::string kLockHolder = RD_BUILD_DIR "/support/lock_holder";
const std::string kData = "2019W417.3";
constexpr int kSize = recfile_test::kSize;
constexpr int kTimeoutMs = 60000;

// A process on the server's side holding a lock on bytes of its file.
class ServerSideLock {
 public:
  bool Take(const std::string& file, int64_t offset, int64_t length) {
    ProcessOptions input;
    input.input_pipe = true;
    std::string line;
    return holder_.Start(kLockHolder,
                         {file, std::to_string(offset), std::to_string(length),
                          "classic", "-1"},
                         input) &&
           holder_.ReadLine(&line, kTimeoutMs) && line == "locked";
  }
  // True when the lock was held to the end.
  bool Release() {
    holder_.CloseInput();
    return holder_.Wait(kTimeoutMs).exit_code == 0;
  }

 private:
  Process holder_;
};

class SambaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = platform::testing::SambaShareUnavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
    switch (share_.Start()) {
      case MountOutcome::kMounted:
        break;
      case MountOutcome::kRefused:
        GTEST_SKIP() << share_.why();
      case MountOutcome::kFailed:
        FAIL() << share_.why();
    }
  }

  std::string ServerFile() const { return share_.ServerPath(kData); }

  // Starts recdrop in the share's folder as the client sees it.
  void Start(Process* run, const SweepCase& c) const {
    std::vector<std::string> args = {kData};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessOptions options;
    options.dir = share_.ClientPath("");
    ASSERT_TRUE(run->Start(kRecdrop, args, options));
  }

  ProcessResult Run(const SweepCase& c) const {
    Process run;
    Start(&run, c);
    return run.Wait(kTimeoutMs);
  }

  // What the run said against what the server's file holds.
  void CheckLeftAsSaid(const SweepCase& c, const ProcessResult& r) const {
    sweep_check::CheckLeftAsSaid(c, r.exit_code,
                                 sweep_check::ResultLines(r.out),
                                 RecordIds(ServerFile()));
  }

  SambaShare share_;
};

TEST_F(SambaTest, RemovalThroughTheServer) {
  const SweepCase c{"list", 200, {"3", "7", "150"}};
  recfile_test::WriteRecords(ServerFile(), c.records);

  const ProcessResult r = Run(c);

  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(sweep_check::ResultLines(r.out),
            (std::vector<std::string>{"Nr :3 TRUE", "Nr :7 TRUE",
                                      "Nr :150 TRUE", "Koniec usuwania"}));
  EXPECT_EQ(RecordIds(ServerFile()), IdsWithout(c.records, {2, 6, 149}));
}

// A lock held on the server before the run. Over the first record the
// pass reads, the server refuses that read: nothing has changed, FALSE.
// Over a record past the first 8 MiB, beyond the first block of moves,
// the pass stops there: the removed record is gone, the records
// around the stop stand twice, and the run says so.
TEST_F(SambaTest, LockHeldOnTheServerBeforeTheRun) {
  const struct {
    const char* name;
    int locked;  // 0-based position of the locked record
    int exit_code;
  } cases[] = {
      {"over the first record moved", 5, 0},
      {"over a record the pass reaches later", 9990, 3},
  };
  for (const auto& lock : cases) {
    SCOPED_TRACE(lock.name);
    const SweepCase c{"one", 10000, {"5"}};
    recfile_test::WriteRecords(ServerFile(), c.records);
    ServerSideLock held;
    ASSERT_TRUE(held.Take(ServerFile(), int64_t{lock.locked} * kSize, kSize));

    const ProcessResult r = Run(c);

    EXPECT_EQ(r.exit_code, lock.exit_code) << r.out << r.err;
    CheckLeftAsSaid(c, r);
    if (lock.exit_code == 0) {
      EXPECT_EQ(RecordIds(ServerFile()), IdsWithout(c.records, {}));
    }
    EXPECT_TRUE(held.Release());
  }
}

// The lock is taken on the server while the pass runs: as soon as the
// first block has been written, over the last 2000 records of the file,
// which the pass reads last.
TEST_F(SambaTest, LockTakenOnTheServerDuringThePass) {
  const SweepCase c{"first", 20000, {"1"}};
  recfile_test::WriteRecords(ServerFile(), c.records);
  const std::string first_record = recfile_test::RecordBytes(0);

  Process run;
  Start(&run, c);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  for (;;) {
    std::ifstream in(ServerFile(), std::ios::binary);
    std::string head(static_cast<size_t>(kSize), '\0');
    in.read(head.data(), kSize);
    if (head != first_record) break;  // record 2 has reached place 1
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ServerSideLock held;
  ASSERT_TRUE(held.Take(ServerFile(), int64_t{c.records - 2000} * kSize,
                        2000 * kSize));
  const ProcessResult r = run.Wait(kTimeoutMs);

  EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
  CheckLeftAsSaid(c, r);
  EXPECT_TRUE(held.Release());
}

}  // namespace
