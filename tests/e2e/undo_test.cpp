// The removal log and --undo on the real program: every form of removal
// comes back byte for byte, removals go back last first, a file changed
// since is left alone (exit code 6), an undo killed at any of its writes is
// finished by the next run or changes nothing, a log that cannot take a
// removal refuses it, and --log lists what the log holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/pass_kit.h"
#include "tests/support/linux/process.h"

namespace {

using namespace pass_kit;
namespace fs = std::filesystem;

const std::string kPutBack = "Przywrocono rekordy nr ";
const std::string kUndoCompleted = "Dokonczono przerwane cofanie usuwania rekordow nr ";
const std::string kNothingLeft = "W rejestrze nie ma juz usuniec do cofniecia";
const std::string kChanged = "BLAD : plik zmienil sie od usuniecia rekordow nr ";

class UndoTest : public PassTest {
 protected:
  std::string Log() const { return Data() + ".rdl"; }
  // A removal by `args` from a fresh file of these bytes, its log new.
  void RemoveFrom(const std::string& bytes, const std::vector<std::string>& args) {
    Fresh(bytes);
    fs::remove(Log());
    const ProcessResult r = Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  }
};

// A list, a range, a tail and record 1 of a file of two windows: each
// comes back byte for byte, says what it put back, and nothing is left to
// put back after it.
TEST_F(UndoTest, EachFormComesBackByteForByte) {
  const struct {
    const char* what;
    int records;
    std::vector<std::string> args;
    std::string numbers;
  } cases[] = {
      {"a list", 100, {"3", "7", "9"}, "3, 7, 9"},
      {"a range", 100, {"-Z", "10", "40"}, "10-40"},
      {"a tail", 100, {"-T", "13"}, "13-100"},
      {"record 1 of two windows", 9000, {"1"}, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = FileBytes(c.records);
    RemoveFrom(before, c.args);
    const ProcessResult r = Run({"--undo"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(kPutBack + c.numbers + " usuniete "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(kNothingLeft), std::string::npos) << r.out;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
    EXPECT_FALSE(fs::exists(Journal()));
    const ProcessResult again = Run({"--cofnij"});
    EXPECT_EQ(again.exit_code, 6) << again.out;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
  }
}

// Two removals go back in turn, the last first.
TEST_F(UndoTest, TwoRemovalsGoBackInTurn) {
  const std::string before = FileBytes(60);
  RemoveFrom(before, {"5"});
  const std::string between = recfile_test::ReadAll(Data());
  ASSERT_EQ(Run({"-Z", "20", "30"}).exit_code, 0);
  ProcessResult r = Run({"--undo"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find(kPutBack + "20-30 usuniete "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Pozostalo usuniec do cofniecia: 1"), std::string::npos) << r.out;
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == between);
  r = Run({"--undo"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find(kPutBack + "5 usuniete "), std::string::npos) << r.out;
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
}

// A file that grew, shrank or had one byte changed since the removal is
// left alone: the line says so, exit code 6, and the removal stays in the
// log for when the file is as it left it again.
TEST_F(UndoTest, AFileChangedSinceIsLeftAlone) {
  const std::string before = FileBytes(40);
  RemoveFrom(before, {"-Z", "10", "12"});
  const std::string after = recfile_test::ReadAll(Data());
  std::string grown = after + recfile_test::RecordBytes(77);
  std::string shrunk = after.substr(0, after.size() - kSize);
  std::string changed = after;
  changed[20 * kSize + 3] ^= 0x20;
  for (const std::string* bytes : {&grown, &shrunk, &changed}) {
    WriteBytes(Data(), *bytes);
    const ProcessResult r = Run({"--undo"});
    EXPECT_EQ(r.exit_code, 6) << r.out;
    EXPECT_NE(r.out.find(kChanged + "10-12 "), std::string::npos) << r.out;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == *bytes);
    EXPECT_FALSE(fs::exists(Journal()));
  }
  WriteBytes(Data(), after);
  EXPECT_EQ(Run({"--undo"}).exit_code, 0);
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
}

// An undo killed at each write and flush of the data file, its journal and
// the log, and at the file's growth: the next run finishes the undo (the
// file as before the removal, code 5) or finds nothing changed (the file
// as the removal left it); never a record lost or twice.
TEST_F(UndoTest, AnUndoKilledAnywhereIsFinishedOrChangesNothing) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const struct {
    const char* what;
    int records, every_zeroed;
    std::vector<std::string> args;
  } cases[] = {
      {"record 1 of two windows", 9000, 0, {"1"}},
      {"a list, every 4th record zeros", 9000, 4, {"2", "3", "4000", "8999"}},
      {"a tail", 2000, 0, {"-T", "100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = FileBytes(c.records, c.every_zeroed);
    RemoveFrom(before, c.args);
    const std::string after = recfile_test::ReadAll(Data());
    const std::string log = recfile_test::ReadAll(Log());
    const auto fresh = [&] {
      WriteBytes(Data(), after);
      WriteBytes(Log(), log);
      fs::remove_all(Journal());
    };
    int finished = 0;
    for (const Point& p : KillPoints(fresh, {"--undo"}, {Log()})) {
      SCOPED_TRACE(testing::Message() << "killed at " << p.call << " #" << p.n << " of " << p.path);
      fresh();
      ASSERT_EQ(Killed({"--undo"}, p.path, p.call, p.n).exit_code, 128 + 9);
      const bool journal = fs::exists(Journal());
      const std::string left = recfile_test::ReadAll(Data());
      const ProcessResult next = Run({"-T", "99999999"});
      const std::string now = recfile_test::ReadAll(Data());
      if (next.out.find(kUndoCompleted) != std::string::npos) {
        EXPECT_TRUE(journal);
        EXPECT_EQ(next.exit_code, 5) << next.out;
        EXPECT_TRUE(now == before) << "finished, but not as before the removal";
        ++finished;
      } else if (journal) {
        EXPECT_NE(next.out.find("nie zmienilo pliku"), std::string::npos) << next.out;
        EXPECT_EQ(next.exit_code, 0) << next.out;
        EXPECT_TRUE(now == after) << "as before, but changed";
      } else {
        EXPECT_TRUE(left == after || left == before) << "no journal and the file changed";
        EXPECT_TRUE(now == left);
      }
      EXPECT_FALSE(fs::exists(Journal()));
      // Put back, the log knows it; as the removal left it, the undo can
      // still be made.
      const ProcessResult undo = Run({"--undo"});
      if (now == before) {
        EXPECT_EQ(undo.exit_code, 6) << undo.out;
      } else {
        EXPECT_EQ(undo.exit_code, 0) << undo.out;
      }
      EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
    }
    EXPECT_GT(finished, 0);
  }
}

// A log that cannot take the removal (no room, a failed write or flush, a
// log that is no file, no right to it) refuses the removal: FALSE, the
// line with the reason, the file as it was.
TEST_F(UndoTest, ALogThatCannotTakeTheRemovalRefusesIt) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(50);
  const std::string line = "BLAD : nie mozna zapisac usuwanych rekordow w rejestrze usuniec 2019W417.3.rdl (";
  const struct {
    const char* what;
    std::string inject;
    std::string cause;
  } cases[] = {
      {"no room", "pwrite64:error=ENOSPC:when=1", "brak miejsca na dysku, kod 112"},
      {"a failed write", "pwrite64:error=EIO:when=1", "blad zapisu, kod 29"},
      {"a failed flush", "fdatasync:error=EIO:when=1", "blad zapisu, kod 29"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh(before);
    fs::remove(Log());
    const ProcessResult r =
        Run({"3", "30"}, {"-f", "-qq", "-o", "/dev/null", "-P", Log(), "-e", "inject=" + c.inject});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Nr :3 FALSE\nNr :30 FALSE\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(line + c.cause + "), nic nie zmieniono"), std::string::npos) << r.err;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
    EXPECT_FALSE(fs::exists(Journal()));
  }
  {
    // A tail of 3 MiB goes into the log in three writes: each fails in
    // turn. (The log's "done" failing: removal_log_test.)
    const std::string big = FileBytes(4000);
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE(testing::Message() << "the log's write #" << n << " of a long tail");
      Fresh(big);
      fs::remove(Log());
      const ProcessResult r = Run({"-T", "1000"}, {"-f", "-qq", "-o", "/dev/null", "-P", Log(), "-e",
                                                  "inject=pwrite64:error=EIO:when=" + std::to_string(n)});
      EXPECT_EQ(r.exit_code, 0) << r.out;
      EXPECT_FALSE(fs::exists(Journal()));
      EXPECT_NE(r.out.find("FALSE"), std::string::npos) << r.out;
      EXPECT_NE(r.err.find(line + "blad zapisu, kod 29), nic nie zmieniono"), std::string::npos) << r.err;
      EXPECT_TRUE(recfile_test::ReadAll(Data()) == big);
    }
  }
  if (platform::testing::IsRoot()) {
    SCOPED_TRACE("a log this user may not write");
    Fresh(before);
    fs::remove(Log());
    WriteBytes(Log(), "");
    fs::permissions(Log(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir_.path(), fs::perms::all);
    fs::permissions(Data(), fs::perms::all);
    const std::string program = dir_.Path("recdrop");
    fs::copy_file(kRecdrop, program, fs::copy_options::overwrite_existing);
    ProcessOptions options;
    options.dir = dir_.path();
    options.uid = platform::testing::kNobodyUid;
    options.gid = platform::testing::kNobodyGid;
    const ProcessResult r = RunProcess(program, {"2019W417.3", "3"}, options, kTimeoutMs);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Nr :3 FALSE"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(line + "brak uprawnien, kod 5), nic nie zmieniono"), std::string::npos) << r.err;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
    EXPECT_FALSE(fs::exists(Journal()));
    fs::remove(Log());
  }
  {
    SCOPED_TRACE("a folder at the log's name");
    Fresh(before);
    fs::remove(Log());
    fs::create_directory(Log());
    const ProcessResult r = Run({"-T", "10"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("FALSE"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
    fs::remove(Log());
  }
}

// --log lists the removals newest first, who made them, from where and by
// what command, and whether the newest can still be undone.
TEST_F(UndoTest, TheLogListsTheRemovalsNewestFirst) {
  const std::string before = FileBytes(30);
  RemoveFrom(before, {"4"});
  ASSERT_EQ(Run({"-Z", "10", "12"}).exit_code, 0);
  ProcessResult r = Run({"--log"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const size_t newest = r.out.find("recdrop 2019W417.3 -Z 10 12");
  const size_t oldest = r.out.find("recdrop 2019W417.3 4");
  ASSERT_NE(newest, std::string::npos) << r.out;
  ASSERT_NE(oldest, std::string::npos) << r.out;
  EXPECT_LT(newest, oldest);
  EXPECT_NE(r.out.find("usunieto rekordy nr 10-12"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("mozna cofnac"), std::string::npos) << r.out;
  EXPECT_TRUE(recfile_test::ReadAll(Data()).size() == before.size() - 4 * kSize);
  // Undone, the entry says so; the file changed, the newest cannot be.
  ASSERT_EQ(Run({"--undo"}).exit_code, 0);
  std::string changed = recfile_test::ReadAll(Data());
  changed[5] ^= 1;
  WriteBytes(Data(), changed);
  r = Run({"--rejestr"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("cofnieto "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("nie mozna cofnac"), std::string::npos) << r.out;
  fs::remove(Log());
  r = Run({"--log"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Brak rejestru usuniec"), std::string::npos) << r.out;
}

}  // namespace
