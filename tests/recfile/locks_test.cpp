// Locks and the waiting policy, against a competitor that holds a lock on
// the same real file; pauses are counted on the fake clock, and what the
// wait asks of the person at the console is recorded by the port.
#include <memory>
#include <string>
#include <vector>

#include "recfile/words.h"
#include "tests/recfile/engine_fixture.h"
#include "tests/support/memory_vfs.h"

namespace recfile_test {
namespace {

const std::string kQuestion(words::kBlockedQuestion);
using Kind = RecordingPort::Kind;

class LocksTest : public EngineTest {
 protected:
  void SetUp() override {
    OpenRecords(file, 10);
    other = std::make_unique<Competitor>(Path());
    vfs.calls = {};
  }
  void TearDown() override { file.Close(); }

  RecordFile file;
  std::unique_ptr<Competitor> other;
};

// A lock range is exactly what the table of ranges says: found out by
// competitor locks on the bytes just inside and just outside it.
TEST_F(LocksTest, RangesAreTheRecordOrTheFirst2147483647Bytes) {
  struct Case {
    const char* what;
    bool (*lock)(RecordFile&);
    uint32_t competitor_byte;
    bool granted;
  };
  auto whole = [](RecordFile& f) { return f.LockAll(); };
  auto third = [](RecordFile& f) { return f.LockRecord(3); };
  for (const Case& c : {
           Case{"whole file, first byte", whole, 0, false},
           Case{"whole file, byte 2147483646", whole, 2147483646u, false},
           Case{"whole file, byte 2147483647", whole, 2147483647u, true},
           Case{"record 3, byte before", third, 3 * 1024 - 1, true},
           Case{"record 3, first byte", third, 3 * 1024, false},
           Case{"record 3, last byte", third, 4 * 1024 - 1, false},
           Case{"record 3, byte after", third, 4 * 1024, true},
       }) {
    ASSERT_TRUE(other->Lock(c.competitor_byte, 1)) << c.what;
    EXPECT_EQ(c.lock(file), c.granted) << c.what;
    // An unlock names a range that is locked (Windows refuses any other).
    if (c.granted) {
      ASSERT_TRUE(c.lock == +whole ? file.UnlockAll() : file.UnlockRecord(3))
          << c.what;
    }
    other->Unlock(c.competitor_byte, 1);
  }
}

TEST_F(LocksTest, RecordLocksSetAndClearLocked) {
  using Call = platform::testing::FaultVfs::LockCall;
  EXPECT_TRUE(file.LockRecord(2));
  EXPECT_TRUE(file.locked);
  EXPECT_TRUE(file.UnlockRecord(2));
  EXPECT_FALSE(file.locked);
  EXPECT_EQ(vfs.locks, (std::vector<Call>{{2048, 1024, true}, {2048, 1024, false}}));
  EXPECT_TRUE(other->Lock(2 * 1024, 1024));
  EXPECT_FALSE(file.LockRecord(2));
  EXPECT_FALSE(file.locked);
  EXPECT_EQ(file.lastError, 0) << "locks leave lastError alone";
}

TEST_F(LocksTest, WaitAskWaitsQuietlyWhileTheFirstSeriesLasts) {
  RecordingPort port;
  ASSERT_TRUE(other->LockWholeFile());
  host.clock.on_sleep = [&](int64_t) {
    if (host.clock.sleeps.size() == 10) other->UnlockWholeFile();
  };
  EXPECT_TRUE(file.LockAllWaiting(WaitAsk));
  EXPECT_TRUE(file.locked);
  EXPECT_EQ(vfs.calls.lock, 11);
  EXPECT_EQ(host.clock.sleeps, std::vector<int>(10, 50));
  EXPECT_TRUE(port.calls.empty());
  EXPECT_FALSE(other->LockWholeFile()) << "the lock is really held";
}

// Every series is 30 tries with 29 pauses; then the question; only "Tak"
// starts another series.
TEST_F(LocksTest, WaitAskAsksAfterEverySeries) {
  struct Case {
    std::vector<bool> answers;  // none: the question cannot be answered
    int questions;
  };
  for (const Case& c : {Case{{false}, 1}, Case{{}, 1},
                        Case{{true, true, false}, 3}}) {
    RecordingPort port(c.answers);
    ASSERT_TRUE(other->LockWholeFile());
    vfs.calls = {};
    host.clock.sleeps.clear();
    EXPECT_FALSE(file.LockAllWaiting(WaitAsk));
    EXPECT_FALSE(file.locked);
    EXPECT_EQ(vfs.calls.lock, 30 * c.questions);
    EXPECT_EQ(host.clock.sleeps, std::vector<int>(29 * c.questions, 50));
    EXPECT_EQ(port.calls, std::vector<RecordingPort::Call>(
                              static_cast<size_t>(c.questions),
                              {Kind::kQuestion, kQuestion}));
    EXPECT_EQ(port.drains, 1);
    // A lock held is taken again by nobody, not even its holder, on Windows.
    other->UnlockWholeFile();
  }
}

TEST_F(LocksTest, WaitNoneTriesThirtyTimesWithoutPause) {
  RecordingPort port;
  ASSERT_TRUE(other->LockWholeFile());
  EXPECT_FALSE(file.LockAllWaiting(WaitNone));
  EXPECT_EQ(vfs.calls.lock, 30);
  EXPECT_TRUE(host.clock.sleeps.empty());
  EXPECT_TRUE(port.calls.empty());
}

// WaitQueue waits until the competitor lets go (5 s here), without asking;
// what was typed meanwhile is thrown away once, after the wait.
TEST_F(LocksTest, WaitQueueWaitsUntilTheLockIsFree) {
  RecordingPort port;
  ASSERT_TRUE(other->LockWholeFile());
  int drains_while_waiting = 0;
  host.clock.on_sleep = [&](int64_t now) {
    drains_while_waiting += port.drains;
    if (now == 5000) other->UnlockWholeFile();
  };
  EXPECT_TRUE(file.RetryWithWait(NetLockAll, WaitQueue, 0));
  EXPECT_EQ(host.clock.sleeps, std::vector<int>(100, 50));
  EXPECT_EQ(vfs.calls.lock, 104);
  EXPECT_TRUE(port.calls.empty());
  EXPECT_EQ(drains_while_waiting, 0);
  EXPECT_EQ(port.drains, 1);
}

// The queue window, as the engine drives it at chosen pauses of a wait for
// a lock held 5 s: none in the first series; then "Sieciowa KOLEJKA " with
// a total of 29 steps, stepped once a pause and emptied at the start of
// each further series; closed at success. Nobody watching: no window.
TEST_F(LocksTest, WaitQueueShowsTheQueueWindowFromTheSecondSeries) {
  struct Seen {
    bool window;
    int32_t stepped;
    int resets;
  };
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched);
    RecordingPort port({}, watched);
    std::vector<Seen> seen;  // at every pause
    ASSERT_TRUE(other->LockWholeFile());
    host.clock.on_sleep = [&](int64_t) {
      const RecordingPort::Window* w = port.OpenWindow();
      seen.push_back({w != nullptr, w ? w->stepped : 0, w ? w->resets : 0});
      if (seen.size() == 100) other->UnlockWholeFile();
    };
    ASSERT_TRUE(file.RetryWithWait(NetLockAll, WaitQueue, 0));
    host.clock.on_sleep = nullptr;
    ASSERT_TRUE(file.UnlockAll());
    ASSERT_EQ(seen.size(), 100u);
    if (!watched) {
      EXPECT_TRUE(port.windows.empty());
      continue;
    }
    ASSERT_EQ(port.windows.size(), 1u);
    EXPECT_EQ(port.windows[0].title, "");
    EXPECT_EQ(port.windows[0].message, words::kQueueMessage);
    EXPECT_EQ(port.windows[0].total, 29);
    EXPECT_FALSE(port.windows[0].open);
    struct Case {
      int pause;  // 1-based
      bool window;
      int32_t stepped;
      int resets;
    };
    for (const Case& c : {Case{1, false, 0, 0}, Case{29, false, 0, 0},
                          Case{30, true, 1, 0}, Case{44, true, 15, 0},
                          Case{58, true, 29, 0}, Case{59, true, 1, 1},
                          Case{100, true, 13, 2}}) {
      const Seen& s = seen[static_cast<size_t>(c.pause - 1)];
      EXPECT_EQ(s.window, c.window) << c.pause;
      EXPECT_EQ(s.stepped, c.stepped) << c.pause;
      EXPECT_EQ(s.resets, c.resets) << c.pause;
    }
  }
}

TEST_F(LocksTest, TypedInputIsThrownAwayAfterAnyRetry) {
  RecordingPort port;
  EXPECT_TRUE(file.RetryWithWait(NetLockRecord, WaitNone, 4));
  EXPECT_TRUE(file.locked);
  EXPECT_EQ(port.drains, 1);
}

TEST_F(LocksTest, NetOpenIsTriedOnceWhateverTheStyle) {
  vfs.FailOpens(1000, platform::kErrSharingViolation);
  EXPECT_FALSE(file.RetryWithWait(NetOpen, WaitAsk, 0));
  EXPECT_EQ(vfs.calls.open, 31) << "only Open's own retries";
  EXPECT_EQ(host.clock.sleeps.size(), 30u);
  vfs.ClearFaults();
  EXPECT_TRUE(file.RetryWithWait(NetOpen, WaitAsk, 0));
}

TEST_F(LocksTest, WithoutNetworkModeNothingIsLocked) {
  NetworkMode = false;
  ASSERT_TRUE(other->LockWholeFile());
  EXPECT_TRUE(file.LockAllWaiting(WaitAsk));
  EXPECT_TRUE(file.locked);
  EXPECT_TRUE(file.UnlockAllIfLocked());
  EXPECT_FALSE(file.locked);
  EXPECT_EQ(vfs.calls.lock, 0);
  EXPECT_TRUE(host.clock.sleeps.empty());
}

TEST_F(LocksTest, LocalModeDropsNetworkModeAndShares) {
  LocalMode();
  EXPECT_FALSE(NetworkMode);
  for (uint8_t share : {ShareExclusive, ShareDenyWrite, ShareDenyRead,
                        ShareDenyNone})
    EXPECT_EQ(share, 0);
  RecordFile local;
  local.Init(Path(), kSize);
#ifdef _WIN32
  // Share value 0 shares nothing, and the fixture has the file open.
  EXPECT_FALSE(local.Open());
  EXPECT_EQ(local.lastError, platform::kErrSharingViolation);
  EXPECT_EQ(vfs.last_share, platform::kShareValueCompat);
#else
  // Without share modes the value changes nothing.
  ASSERT_TRUE(local.Open());
  EXPECT_EQ(vfs.last_share, platform::kShareValueCompat);
  EXPECT_TRUE(local.Close());
#endif
}

// An unlock that keeps failing asks the same question; declining leaves
// `locked` set, and Finish then keeps the file open.
TEST_F(LocksTest, AReleaseThatFailsKeepsTheFileOpenInFinish) {
  RecordingPort port({false});
  ASSERT_TRUE(file.LockAllWaiting(WaitAsk));
  vfs.FailUnlocks(platform::kErrLockViolation);
  EXPECT_FALSE(file.Finish());
  EXPECT_TRUE(file.locked);
  EXPECT_TRUE(file.isOpen);
  EXPECT_EQ(port.calls, (std::vector<RecordingPort::Call>{{Kind::kQuestion, kQuestion}}));
  vfs.ClearFaults();
  EXPECT_TRUE(file.Finish());
  EXPECT_FALSE(file.isOpen);
}

// On the in-memory file system, which keeps Windows' rule that an unlock
// names exactly a range that was locked: each release names the lock the
// file holds, and a whole-file lock that a failed release left behind is
// neither unlocked in part nor taken a second time.
class HeldLockTest : public EngineTest {
 protected:
  HeldLockTest() : prev_(platform::SetVfs(&faults)) {
    memory.AddFolder("/qz");
    memory.SetFile(kName, std::string(5 * kSize, 'r'));
    file.Init(kName, kSize);
    EXPECT_TRUE(file.Open());
  }
  ~HeldLockTest() override {
    file.Close();
    platform::SetVfs(prev_);
  }

  // Whether another station could lock the whole file now.
  bool FileIsFree() {
    platform::File* other = nullptr;
    EXPECT_EQ(memory.Open(kName, platform::kAccessReadWrite,
                          platform::kShareValueDenyNone, &other),
              platform::kOk);
    const bool free = memory.Lock(other, 0, 0x7FFFFFFF, true) == platform::kOk;
    memory.Close(other);
    return free;
  }

  static constexpr const char* kName = "/qz/2019W417.3";
  using Call = platform::testing::FaultVfs::LockCall;
  static constexpr Call kLockAll{0, 0x7FFFFFFF, true};
  static constexpr Call kUnlockAll{0, 0x7FFFFFFF, false};

  platform::testing::MemoryVfs memory;
  platform::testing::FaultVfs faults{memory};
  RecordFile file;

 private:
  platform::Vfs* prev_;
};

TEST_F(HeldLockTest, AWholeFileLockLeftByAFailedReleaseServesTheNextRemoval) {
  RecordingPort port({false});
  ASSERT_TRUE(file.LockAllWaiting(WaitAsk));
  faults.FailUnlocks(platform::kErrLockViolation);
  ASSERT_FALSE(file.UnlockAllIfLocked());
  EXPECT_EQ(file.locked, (HeldLock{HeldLock::kWholeFile}));
  faults.ClearFaults();
  faults.locks.clear();

  EXPECT_TRUE(file.RemoveRecord(2));
  EXPECT_EQ(faults.locks, std::vector<Call>{kUnlockAll});
  EXPECT_FALSE(file.locked);
  EXPECT_TRUE(FileIsFree());
  EXPECT_EQ(memory.FileBytes(kName).size(), 4u * kSize);
}

// A record lock is given up by its own range: before a removal (wherever
// the removal is), and by the release of Finish.
TEST_F(HeldLockTest, ARecordLockIsReleasedByItsOwnRange) {
  ASSERT_TRUE(file.LockRecord(3));
  EXPECT_EQ(file.locked, (HeldLock{HeldLock::kRecord, 3}));
  EXPECT_TRUE(file.RemoveRecord(1));
  EXPECT_EQ(faults.locks,
            (std::vector<Call>{{3 * 1024, 1024, true}, {3 * 1024, 1024, false},
                               kLockAll, kUnlockAll}));
  EXPECT_TRUE(FileIsFree());

  faults.locks.clear();
  ASSERT_TRUE(file.LockRecord(2));
  EXPECT_TRUE(file.Finish());
  EXPECT_EQ(faults.locks,
            (std::vector<Call>{{2 * 1024, 1024, true}, {2 * 1024, 1024, false}}));
  EXPECT_FALSE(file.isOpen);
  EXPECT_TRUE(FileIsFree());
}

}  // namespace
}  // namespace recfile_test
