// recdrop and a real file server: Samba's smbd on 127.0.0.1.
//
// recdrop as a station: the share reached through smbnetfs (FUSE over
// libsmbclient), so every read, write and cut crosses the SMB protocol. The
// server enforces byte-range locks on reads and writes, as a Windows server
// does; smbnetfs passes no byte-range locks on, so recdrop's own whole-file
// lock is granted by the client's kernel alone, and a lock that a process on
// the server side holds over a record is met only as a read or write the
// server refuses. The runs must stay true to the file whatever the server
// refuses: never TRUE with a wrong file, and a pass stopped midway says so
// with the damage line (exit code 3) and loses no record.
//
// recdrop on the server itself, on the folder the server shares, with
// the stations played by a real SMB2 client (SmbStation) in processes of
// their own: what a station holds through the server (a record lock, a
// batch oplock) reaches recdrop as a lock or a lease of the system, and
// recdrop's own whole-file lock reaches the station as a lock the server
// refuses. The share breaks oplocks for the server's own programs (kernel
// oplocks), as the man page tells the person who runs recdrop there to
// set it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/sweep_check.h"
#include "tests/recfile/records.h"
#include "tests/shown_words.h"
#include "tests/support/linux/process.h"
#include "tests/support/linux/share/samba_share.h"
#include "tests/support/linux/share/smb_station.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::testing::MountOutcome;
using platform::testing::Process;
using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::SambaOptions;
using platform::testing::SambaShare;
using platform::testing::SmbStation;
using platform::testing::TempDir;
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

// ---- recdrop on the server, stations over SMB2 --------------------------

// The bytes of record `position` (0-based) as a station's command names
// them: "OFFSET LENGTH".
std::string RecordRange(int position) {
  return std::to_string(int64_t{position} * kSize) + " " + std::to_string(kSize);
}

class SambaStationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing = platform::testing::SambaServerUnavailable();
    if (missing.empty()) missing = platform::testing::SmbStationUnavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
    SambaOptions options;
    options.mount_client = false;
    options.kernel_oplocks = true;
    if (share_.Start(options) != MountOutcome::kMounted) FAIL() << share_.why();
  }

  std::string ServerFile() const { return share_.ServerPath(kData); }

  // recdrop with the arguments in the shared folder, on the server, under
  // the command's first words when there are any (a tracer).
  void Start(Process* run, const std::vector<std::string>& args,
             std::vector<std::string> under = {}) const {
    std::string program = kRecdrop;
    if (!under.empty()) {
      program = under.front();
      under.erase(under.begin());
      under.push_back(kRecdrop);
    }
    under.push_back(kData);
    under.insert(under.end(), args.begin(), args.end());
    ProcessOptions options;
    options.dir = share_.ServerPath("");
    ASSERT_TRUE(run->Start(program, under, options));
  }

  // The records the station reads through the server, the whole file.
  std::vector<int> ReadByStation(SmbStation* station) const {
    const std::string copy = local_.Path("as-read");
    const std::string answer = station->Ask("fetch " + copy);
    EXPECT_EQ(answer.rfind("fetched ", 0), 0u) << answer << station->why();
    return RecordIds(copy);
  }

  void LogIn(SmbStation* station) const {
    ASSERT_TRUE(station->LogIn(share_, kData)) << station->why();
  }

  SambaShare share_;
  TempDir local_;
};

// A station holds a lock on record 5, as the ledger does on the record it
// edits. The removal cannot take the file: kept, the run tries one series
// and, with nobody to ask whether to wait on, gives the record up, the
// file untouched; let go during the tries, the removal goes through. The
// station reads what the server's file holds.
TEST_F(SambaStationTest, StationsRecordLockKeptOrLetGo) {
  const struct {
    const char* name;
    bool let_go;
    const char* line;
    std::vector<int> gone;
  } cases[] = {
      {"kept", false, "Nr :1 FALSE", {}},
      {"let go during the tries", true, "Nr :1 TRUE", {0}},
  };
  constexpr int kRecords = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recfile_test::WriteRecords(ServerFile(), kRecords);
    SmbStation station;
    ASSERT_NO_FATAL_FAILURE(LogIn(&station));
    ASSERT_EQ(station.Ask("open rw none none"), "opened none");
    ASSERT_EQ(station.Ask("lock " + RecordRange(4)), "locked");

    Process run;
    Start(&run, {"1"});
    if (c.let_go) {
      EXPECT_EQ(station.Ask("hold 300"), "held");
      EXPECT_EQ(station.Ask("unlock " + RecordRange(4)), "unlocked");
    }
    const ProcessResult r = run.Wait(kTimeoutMs);

    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(sweep_check::ResultLines(r.out),
              (std::vector<std::string>{c.line, "Koniec usuwania"}));
    if (!c.let_go) {
      EXPECT_NE(r.err.find(shown::Utf8Lines(shown::QuestionLines())), std::string::npos)
          << r.err;
    }
    EXPECT_EQ(ReadByStation(&station), IdsWithout(kRecords, c.gone));
    EXPECT_TRUE(station.LogOff()) << station.why();
  }
}

// A station holds the file under a batch oplock: it may keep what it read
// and wrote in its own cache. recdrop's open makes the server ask for the
// oplock back, and tries again for one series. Given up within it (after
// a while, as a station writes its cache back first), the removal goes
// through and the station's next read comes from the server: the moved
// records. Kept, the open stays refused: the run stops on it and the file
// is left as it was.
TEST_F(SambaStationTest, BatchOplockGivenUpWhenAsked) {
  const struct {
    const char* name;
    bool given_up;
    int exit_code;
    std::vector<int> gone;
  } cases[] = {
      {"given up", true, 0, {0, 999}},
      {"kept", false, 1, {}},
  };
  constexpr int kRecords = 2000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recfile_test::WriteRecords(ServerFile(), kRecords);
    SmbStation station;
    ASSERT_NO_FATAL_FAILURE(LogIn(&station));
    ASSERT_EQ(station.Ask("open rw none batch"), "opened batch");
    ASSERT_TRUE(station.Tell("break 30000"));

    Process run;
    Start(&run, {"1", "1000"});
    EXPECT_EQ(station.Answer(), "asked none");
    if (c.given_up) {
      EXPECT_EQ(station.Ask("hold 200"), "held");
      EXPECT_EQ(station.Ask("ack"), "given up");
    }
    const ProcessResult r = run.Wait(kTimeoutMs);
    if (!c.given_up) {
      EXPECT_EQ(station.Ask("ack"), "given up");
    }

    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (c.given_up) {
      EXPECT_EQ(sweep_check::ResultLines(r.out),
                (std::vector<std::string>{"Nr :1 TRUE", "Nr :1000 TRUE",
                                          "Koniec usuwania"}));
    } else {
      EXPECT_EQ(r.err, "recdrop: 2019W417.3: plik jest zajety przez inny program\n");
    }
    EXPECT_EQ(RecordIds(ServerFile()), IdsWithout(kRecords, c.gone));
    EXPECT_EQ(ReadByStation(&station), IdsWithout(kRecords, c.gone));
    EXPECT_TRUE(station.LogOff()) << station.why();
  }
}

// While a pass runs (made long here: every write waits 200 ms after it
// was made), recdrop holds the whole file: a station asking for a record
// lock is refused at once, and granted once the run has ended. Meanwhile
// a second station that has the file open reads the moved records.
TEST_F(SambaStationTest, StationsLockDuringALongPassRefusedThenGranted) {
  const std::string strace = platform::testing::FindProgram("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (Debian package strace)";
  constexpr int kRecords = 10000;
  recfile_test::WriteRecords(ServerFile(), kRecords);
  const std::string first_record = recfile_test::RecordBytes(0);
  SmbStation editing, reading;
  ASSERT_NO_FATAL_FAILURE(LogIn(&editing));
  ASSERT_NO_FATAL_FAILURE(LogIn(&reading));
  ASSERT_EQ(editing.Ask("open rw none none"), "opened none");
  ASSERT_EQ(reading.Ask("open r none none"), "opened none");

  Process run;
  Start(&run, {"1"},
        {strace, "-f", "-o", "/dev/null", "-e", "trace=pwrite64",
         "-e", "inject=pwrite64:delay_exit=200000"});
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  for (;;) {  // until record 2 has reached place 1
    std::ifstream in(ServerFile(), std::ios::binary);
    std::string head(static_cast<size_t>(kSize), '\0');
    in.read(head.data(), kSize);
    if (head != first_record) break;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(editing.Ask("lock " + RecordRange(4000)),
            "refused STATUS_LOCK_NOT_GRANTED");
  const ProcessResult r = run.Wait(kTimeoutMs);
  EXPECT_EQ(editing.Ask("lock " + RecordRange(4000)), "locked");

  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(sweep_check::ResultLines(r.out),
            (std::vector<std::string>{"Nr :1 TRUE", "Koniec usuwania"}));
  EXPECT_EQ(editing.Ask("unlock " + RecordRange(4000)), "unlocked");
  EXPECT_EQ(ReadByStation(&reading), IdsWithout(kRecords, {0}));
  EXPECT_TRUE(editing.LogOff()) << editing.why();
  EXPECT_TRUE(reading.LogOff()) << reading.why();
}

// What the man page says recdrop on the server cannot see: a station that
// opened the file denying writes to others. The server keeps its share
// modes to itself, so recdrop's open is not refused and the removal goes
// through. (Were it ever seen, the man page's section on the file server
// is to say so.)
TEST_F(SambaStationTest, DenyWriteOpenOfAStationIsNotSeen) {
  constexpr int kRecords = 50;
  recfile_test::WriteRecords(ServerFile(), kRecords);
  SmbStation station;
  ASSERT_NO_FATAL_FAILURE(LogIn(&station));
  ASSERT_EQ(station.Ask("open rw write none"), "opened none");

  Process run;
  Start(&run, {"1"});
  const ProcessResult r = run.Wait(kTimeoutMs);

  EXPECT_EQ(sweep_check::ResultLines(r.out),
            (std::vector<std::string>{"Nr :1 TRUE", "Koniec usuwania"}));
  EXPECT_EQ(RecordIds(ServerFile()), IdsWithout(kRecords, {0}));
  EXPECT_TRUE(station.LogOff()) << station.why();
}

}  // namespace
