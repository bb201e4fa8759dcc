// Locks and the waiting policy, against a competitor that holds a lock on
// the same real file; pauses are counted on the fake clock.
#include <memory>
#include <string>
#include <vector>

#include "platform/pc_keys.h"
#include "screen/screen.h"
#include "tests/recfile/engine_fixture.h"

namespace recfile_test {
namespace {

// "\x03 NET Info", "\x03DOSTĘP BLOKOWANY SIECIOWO", "Czy czekamy ?"
const std::string kQuestion =
    "\x03 NET Info\r\x03" "DOST\xA8P BLOKOWANY SIECIOWO\rCzy czekamy ?";
constexpr uint16_t kQuestionFlags = 0x0302;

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
  ScriptedBoxes boxes;
  ASSERT_TRUE(other->LockWholeFile());
  host.clock.on_sleep = [&](int64_t) {
    if (host.clock.sleeps.size() == 10) other->UnlockWholeFile();
  };
  EXPECT_TRUE(file.LockAllWaiting(WaitAsk));
  EXPECT_TRUE(file.locked);
  EXPECT_EQ(vfs.calls.lock, 11);
  EXPECT_EQ(host.clock.sleeps, std::vector<int>(10, 50));
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_FALSE(other->LockWholeFile()) << "the lock is really held";
}

// Every series is 30 tries with 29 pauses; then the question; only "Tak"
// starts another series.
TEST_F(LocksTest, WaitAskAsksAfterEverySeries) {
  struct Case {
    std::vector<uint16_t> answers;
    int questions;
  };
  for (const Case& c : {Case{{CmdNo}, 1}, Case{{CmdCancel}, 1},
                        Case{{CmdYes, CmdYes, CmdNo}, 3}}) {
    ScriptedBoxes boxes(c.answers);
    ASSERT_TRUE(other->LockWholeFile());
    vfs.calls = {};
    host.clock.sleeps.clear();
    EXPECT_FALSE(file.LockAllWaiting(WaitAsk));
    EXPECT_FALSE(file.locked);
    EXPECT_EQ(vfs.calls.lock, 30 * c.questions);
    EXPECT_EQ(host.clock.sleeps, std::vector<int>(29 * c.questions, 50));
    ASSERT_EQ(boxes.calls.size(), static_cast<size_t>(c.questions));
    for (const auto& call : boxes.calls) {
      EXPECT_EQ(call.text, kQuestion);
      EXPECT_EQ(call.flags, kQuestionFlags);
    }
    // A lock held is taken again by nobody, not even its holder, on Windows.
    other->UnlockWholeFile();
  }
}

TEST_F(LocksTest, WaitNoneTriesThirtyTimesWithoutPause) {
  ScriptedBoxes boxes;
  ASSERT_TRUE(other->LockWholeFile());
  EXPECT_FALSE(file.LockAllWaiting(WaitNone));
  EXPECT_EQ(vfs.calls.lock, 30);
  EXPECT_TRUE(host.clock.sleeps.empty());
  EXPECT_TRUE(boxes.calls.empty());
}

// WaitQueue waits until the competitor lets go (5 s here), without asking;
// keys pressed meanwhile are thrown away.
TEST_F(LocksTest, WaitQueueWaitsUntilTheLockIsFree) {
  ScriptedBoxes boxes;
  ASSERT_TRUE(other->LockWholeFile());
  host.console.QueueKey(platform::kKeyEnter, 0x20, 300);
  host.console.QueueKey(platform::kKeySpace, 0x20, 4000);
  host.clock.on_sleep = [&](int64_t now) {
    if (now == 5000) other->UnlockWholeFile();
  };
  EXPECT_TRUE(file.RetryWithWait(NetLockAll, WaitQueue, 0));
  EXPECT_EQ(host.clock.sleeps, std::vector<int>(100, 50));
  EXPECT_EQ(vfs.calls.lock, 104);
  EXPECT_TRUE(boxes.calls.empty());
  EXPECT_EQ(host.console.KeysLeft(), 0u);
}

// The queue window, as the console shows it at chosen pauses of a wait
// for a lock held 5 s: none in the first series; then "Sieciowa KOLEJKA "
// with a bar of 29 steps that fills once per series and is emptied (in
// medium shade) at the start of the next; gone at success.
TEST_F(LocksTest, WaitQueueShowsTheQueueWindowFromTheSecondSeries) {
  InitScreen();
  const auto screen = [&] {
    std::string all;
    for (int row = 0; row < 25; ++row) all += host.console.RowText(row);
    return all;
  };
  const std::string before = screen();
  struct Seen {
    std::string message, bar;
  };
  std::vector<Seen> seen;  // at every pause
  ASSERT_TRUE(other->LockWholeFile());
  host.clock.on_sleep = [&](int64_t now) {
    seen.push_back({host.console.RowText(9, 22, 32),
                    host.console.RowText(11, 20, 35)});
    if (now == 5000) other->UnlockWholeFile();
  };
  ASSERT_TRUE(file.RetryWithWait(NetLockAll, WaitQueue, 0));
  ASSERT_EQ(seen.size(), 100u);
  const std::string message = std::string("Sieciowa KOLEJKA ").append(15, ' ');
  const auto bar = [](int steps, char rest) {
    const size_t blocks = static_cast<size_t>(steps * 35 / 29);
    return std::string(blocks, '\xDB') + std::string(35 - blocks, rest);
  };
  struct Case {
    int pause;  // 1-based
    bool window;
    int steps;
    char rest;
  };
  for (const Case& c : {Case{1, false, 0, 0}, Case{29, false, 0, 0},
                        Case{30, true, 1, '\xB0'}, Case{44, true, 15, '\xB0'},
                        Case{58, true, 29, '\xB0'}, Case{59, true, 1, '\xB1'},
                        Case{100, true, 13, '\xB1'}}) {
    const Seen& s = seen[static_cast<size_t>(c.pause - 1)];
    if (c.window) {
      EXPECT_EQ(s.message, message) << c.pause;
      EXPECT_EQ(s.bar, bar(c.steps, c.rest)) << c.pause;
    } else {
      EXPECT_EQ(s.message, before.substr(9 * 80 + 22, 32)) << c.pause;
    }
  }
  EXPECT_EQ(screen(), before);
}

TEST_F(LocksTest, KeysWaitingAfterAnyRetryAreDiscarded) {
  host.console.QueueKey(platform::kKeyEnter);
  host.console.QueueKey(0x316E);
  EXPECT_TRUE(file.RetryWithWait(NetLockRecord, WaitNone, 4));
  EXPECT_TRUE(file.locked);
  EXPECT_EQ(host.console.KeysLeft(), 0u);
}

TEST_F(LocksTest, NetOpenIsTriedOnceWhateverTheStyle) {
  vfs.FailOpens(1000, platform::kErrSharingViolation);
  EXPECT_FALSE(file.RetryWithWait(NetOpen, WaitAsk, 0));
  EXPECT_EQ(vfs.calls.open, 31) << "only Open's own retries";
  EXPECT_EQ(host.clock.sleeps.size(), 30u);
  vfs.ClearFaults();
  EXPECT_TRUE(file.RetryWithWait(NetOpen, WaitAsk, 0));
}

TEST_F(LocksTest, UnknownOperationKindsEndTheProgram) {
  for (int kind : {2, 5, -1})
    EXPECT_EXIT(file.RetryWithWait(kind, WaitNone, 0),
                testing::ExitedWithCode(255), "")
        << kind;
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
  ScriptedBoxes boxes({CmdNo});
  ASSERT_TRUE(file.LockAllWaiting(WaitAsk));
  vfs.FailUnlocks(platform::kErrLockViolation);
  EXPECT_FALSE(file.Finish());
  EXPECT_TRUE(file.locked);
  EXPECT_TRUE(file.isOpen);
  ASSERT_EQ(boxes.calls.size(), 1u);
  EXPECT_EQ(boxes.calls[0].text, kQuestion);
  vfs.ClearFaults();
  EXPECT_TRUE(file.Finish());
  EXPECT_FALSE(file.isOpen);
}

}  // namespace
}  // namespace recfile_test
