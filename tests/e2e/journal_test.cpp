// The journal of a pass on the real program. A kill that cannot be held,
// at every write and flush of the pass (the data file's and the journal's)
// and at the cut, is finished by the next run exactly as the whole pass
// would have left the file, and that run does nothing else; a file as it
// was before the pass (nothing had moved, or a copy was put back) is left
// alone and the journal removed; a journal that does not belong to the
// file, cannot be read or is no file changes nothing and ends the run with
// code 3; a journal that cannot be written stops the pass.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/words.h"
#include "recfile/journal_format.h"
#include "tests/e2e/pass_kit.h"

namespace {

using namespace pass_kit;
namespace fs = std::filesystem;
using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;

class JournalTest : public PassTest {};

// ---- A kill at every point ------------------------------------------------

struct KillCase {
  const char* name;
  int records;
  std::vector<std::string> args;
  std::vector<int> gone;  // positions
  int every_zeroed;
  std::vector<int> zeroed;
};

std::vector<int> Span(int from, int to) {
  std::vector<int> v;
  for (int p = from; p < to; ++p) v.push_back(p);
  return v;
}

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class JournalKillTest : public JournalTest, public ::testing::WithParamInterface<KillCase> {};

// Each kill, then a run that asks for nothing that changes the file (a
// tail far past the end): either the completed line, the file byte for
// byte as the run without a kill left it, and code 5; or, while no record
// had moved, the file as it was, the journal gone and code 0. Zeroed and
// alike records among the moved ones change nothing of it.
TEST_P(JournalKillTest, TheNextRunFinishesThePassExactly) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const KillCase& c = GetParam();
  const std::string before = FileBytes(c.records, c.every_zeroed, c.zeroed);
  const std::string after = Without(before, c.gone);
  Fresh(before);
  ASSERT_EQ(Run(c.args).exit_code, 0);
  ASSERT_TRUE(recfile_test::ReadAll(Data()) == after) << "the pass itself";
  ASSERT_FALSE(fs::exists(Journal()));

  const std::vector<Point> points = KillPoints(before, c.args);
  ASSERT_GE(points.size(), 8u);
  int finished = 0;
  for (const Point& point : points) {
    SCOPED_TRACE(point.call + " " + std::to_string(point.n) + " on " + point.path);
    Fresh(before);
    EXPECT_EQ(Killed(c.args, point.path, point.call, point.n).exit_code, 128 + 9);
    const std::string left = recfile_test::ReadAll(Data());
    const bool journal = fs::exists(Journal());
    const ProcessResult next = Run({"-T", "99999999"});
    if (next.out.find(kCompleted) != std::string::npos) {
      ++finished;
      EXPECT_EQ(next.exit_code, 5) << next.out;
      EXPECT_TRUE(recfile_test::ReadAll(Data()) == after) << "not as the whole pass";
    } else {
      // Nothing had moved that changed a byte.
      EXPECT_TRUE(left == before) << next.out;
      EXPECT_EQ(next.exit_code, 0) << next.out;
      EXPECT_TRUE(recfile_test::ReadAll(Data()) == before) << next.out;
      if (journal) {
        EXPECT_NE(next.out.find(kAsBefore), std::string::npos) << next.out;
      }
    }
    EXPECT_FALSE(fs::exists(Journal()));
  }
  EXPECT_GT(finished, 0);
}

// Files of one window of moves (8 blocks of 1024 records) and of two.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Passes, JournalKillTest,
    ::testing::Values(
        KillCase{"list", 10500, {"2", "5", "1000", "6000", "10000"}, {1, 4, 999, 5999, 9999},
                 0, {}},
        KillCase{"range", 10500, {"-Z", "3", "400"}, Span(2, 400), 0, {}},
        KillCase{"one_window", 3000, {"3", "7", "9"}, {2, 6, 8}, 0, {}},
        KillCase{"zeroed_around_a_removed_one", 3000, {"2", "2000"}, {1, 1999}, 0,
                 {1998, 2000}},
        KillCase{"every_4th_zeroed", 10500, {"2", "5", "1000", "6000", "10000"},
                 {1, 4, 999, 5999, 9999}, 4, {}},
        KillCase{"all_alike", 3000, {"-Z", "10", "20"}, Span(9, 20), 1, {}},
        KillCase{"alike_where_quick_checks_look", 10500, {"2", "5", "1000", "6000", "10000"},
                 {1, 4, 999, 5999, 9999}, -1, {}},
        // Zeros in a long removed run (whose records the pass does not
        // read) and where they are to come from.
        KillCase{"zeros_in_a_long_removed_run", 3000, {"-Z", "1000", "1100"}, Span(999, 1100), 0,
                 [] {
                   std::vector<int> z = Span(1050, 1100), more = Span(1151, 1201);
                   z.insert(z.end(), more.begin(), more.end());
                   return z;
                 }()}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- What a finishing run says and does ------------------------------------

// The command typed again after a kill: the pass is finished, the line
// says this removal is now whole and must not be run again, code 5, and
// nothing is removed twice. Another command: finished too, that command
// not made. A tail past the end asks for nothing more: the completed line
// alone.
TEST_F(JournalTest, AFinishingRunDoesNothingElse) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(10500);
  std::vector<int> range;
  for (int p = 99; p < 120; ++p) range.push_back(p);
  const struct {
    const char* what;
    std::vector<std::string> interrupted, next;
    std::vector<int> gone;
    std::string numbers;  // as the completed line names them
    std::string line;     // after the completed one; empty: none
  } cases[] = {
      {"the list again", {"3", "7", "9"}, {"3", "7", "9"}, {2, 6, 8}, "3, 7, 9", kRepeated},
      {"the range again", {"-Z", "100", "120"}, {"-Z", "100", "120"}, range, "100-120",
       kRepeated},
      {"a tail after a list", {"3", "7", "9"}, {"-T", "5"}, {2, 6, 8}, "3, 7, 9", kNotDone},
      {"a list after a range", {"-Z", "100", "120"}, {"3"}, range, "100-120", kNotDone},
      {"a tail past the end", {"3", "7", "9"}, {"-T", "99999999"}, {2, 6, 8}, "3, 7, 9", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LeaveAJournal(before, c.interrupted, 2);
    const ProcessResult r = Run(c.next);
    EXPECT_EQ(r.exit_code, 5) << r.out;
    EXPECT_EQ(r.out, kOpened + kCompleted + c.numbers + "\n" +
                         (c.line.empty() ? "" : c.line + "\n") + "Koniec usuwania\n");
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == Without(before, c.gone));
    EXPECT_FALSE(fs::exists(Journal()));
  }
}

// The usage text for the file alone is what it always was, and one line on
// standard error says that the next run finishes the pass; that run does
// so and nothing else.
TEST_F(JournalTest, TheFileAloneIsToldOnStandardError) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(4000);
  Fresh(before);
  const ProcessResult plain = Run({});
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_EQ(plain.err, "");
  LeaveAJournal(before, {"-Z", "1", "1000"}, 2);
  const std::string file = recfile_test::ReadAll(Data());
  const ProcessResult r = Run({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(r.err,
            "Usuwanie rekordow z pliku 2019W417.3 przerwano; dokonczy je nastepne "
            "uruchomienie programu z tym plikiem (samo dokonczenie: -T 99999999).\n");
  EXPECT_EQ(recfile_test::ReadAll(Data()), file);
  const ProcessResult next = Run({"1"});
  EXPECT_EQ(next.exit_code, 5);
  EXPECT_NE(next.out.find(kCompleted + "1-1000\n" + kNotDone + "\n"), std::string::npos)
      << next.out;
  std::vector<int> gone;
  for (int p = 0; p < 1000; ++p) gone.push_back(p);
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == Without(before, gone));
}

// ---- A copy put back -----------------------------------------------------

// A kill at any point of a pass, then the copy from before it put back (as
// the user is told to): the file is left as it is, the journal removed,
// one line says so. In a pass of one window and of two.
TEST_F(JournalTest, ACopyPutBackIsLeftAloneAtEveryPoint) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  for (const int records : {3000, 10500}) {
    SCOPED_TRACE(records);
    const std::string copy = FileBytes(records);
    const std::vector<std::string> args = {"2", "5", "1000", "2500"};
    for (const Point& point : KillPoints(copy, args)) {
      SCOPED_TRACE(point.call + " " + std::to_string(point.n) + " on " + point.path);
      Fresh(copy);
      EXPECT_EQ(Killed(args, point.path, point.call, point.n).exit_code, 128 + 9);
      WriteBytes(Data(), copy);
      const bool journal = fs::exists(Journal());
      const ProcessResult r = Run({"-T", "99999999"});
      EXPECT_EQ(r.exit_code, 0) << r.out;
      if (journal) {
        EXPECT_NE(r.out.find(kAsBefore), std::string::npos) << r.out;
      }
      EXPECT_EQ(r.out.find(kCompleted), std::string::npos) << r.out;
      EXPECT_TRUE(recfile_test::ReadAll(Data()) == copy);
      EXPECT_FALSE(fs::exists(Journal()));
    }
  }
}

// ---- Journals that are not the file's --------------------------------------

// Another file of the same name, of the same length or another: nothing
// changes, the line names the journal and the records that may be twice,
// code 3, the journal stays. A journal made with nothing in it yet (its
// header goes with the first window) beside another file: it goes.
TEST_F(JournalTest, AJournalOfAnotherFileIsLeftAlone) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(4000);
  std::string other;
  for (int id = 10000; id < 14000; ++id) other += recfile_test::RecordBytes(id);
  for (const size_t length : {other.size(), other.size() / 2}) {
    SCOPED_TRACE(length);
    LeaveAJournal(before, {"-Z", "1", "1000"}, 2);
    WriteBytes(Data(), other.substr(0, length));
    const ProcessResult r = Run({"-Z", "2", "3"});
    EXPECT_EQ(r.exit_code, 3) << r.out;
    EXPECT_NE(r.out.find("BLAD : dziennik 2019W417.3.rdj" + kRefused), std::string::npos)
        << r.out;
    // Of the same length, the records the journal says moved.
    if (length == other.size()) {
      EXPECT_NE(r.out.find("moga byc podwojone rekordy nr "), std::string::npos) << r.out;
    }
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == other.substr(0, length));
    EXPECT_TRUE(fs::exists(Journal()));
  }
  // Killed at the journal's first write: made, nothing in it yet.
  Fresh(before);
  ASSERT_EQ(Killed({"1", "5", "1000"}, Journal(), "pwrite64", 1).exit_code, 128 + 9);
  ASSERT_EQ(fs::file_size(Journal()), 0u);
  WriteBytes(Data(), other);
  const ProcessResult r = Run({"-T", "99999999"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find(kAsBefore), std::string::npos) << r.out;
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == other);
  EXPECT_FALSE(fs::exists(Journal()));
}

// What cannot be read as a journal of this file is kept and named, with
// the reason, and nothing changes (code 3): not a file (a folder, a FIFO, a
// link, also one to another file, which stays as it is), one that cannot
// be opened, one damaged or of another version, one larger than a journal
// of this file can be, one whose header asks for more than the file holds.
TEST_F(JournalTest, WhatCannotBeReadIsKeptAndNamed) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(4000);
  LeaveAJournal(before, {"-Z", "1", "1000"}, 2);
  const std::string moved = recfile_test::ReadAll(Data());
  const std::string journal = recfile_test::ReadAll(Journal());
  const std::string victim = dir_.Path("victim");
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a folder", [&] { fs::create_directory(Journal()); }, "to nie jest zwykly plik"},
      {"a FIFO", [&] { platform::testing::MakeFifo(Journal()); }, "to nie jest zwykly plik"},
      {"a dangling link", [&] { fs::create_symlink(dir_.Path("nothing"), Journal()); },
       "to nie jest zwykly plik"},
      {"a link to another file",
       [&] {
         WriteBytes(victim, journal);
         fs::create_symlink(victim, Journal());
       },
       "to nie jest zwykly plik"},
      {"cut inside its header", [&] { WriteBytes(Journal(), journal.substr(0, 2000)); },
       "jest uszkodzony"},
      {"random bytes",
       [&] {
         std::string noise(9000, '\0');
         for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + 7);
         WriteBytes(Journal(), noise);
       },
       "jest uszkodzony"},
      {"a byte of its header changed",
       [&] {
         std::string j = journal;
         j[20] = static_cast<char>(j[20] ^ 1);
         WriteBytes(Journal(), j);
       },
       "jest uszkodzony"},
      {"another version",
       [&] {
         std::string j = journal;
         j[3] = '1';
         WriteBytes(Journal(), j);
       },
       "jest z innej wersji programu"},
      {"larger than a journal of the file can be",
       [&] {
         WriteBytes(Journal(), journal);
         fs::resize_file(Journal(), uintmax_t{5} << 30);  // sparse
       },
       "jest za duzy jak na ten plik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(Data(), moved);
    fs::remove_all(Journal());
    c.make();
    const ProcessResult r = Run({"7"});
    EXPECT_EQ(r.exit_code, 3) << r.out;
    EXPECT_NE(r.out.find(kUnreadable + c.reason + ")"), std::string::npos) << r.out;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == moved);
    EXPECT_TRUE(fs::exists(fs::symlink_status(Journal())));
    if (fs::exists(victim)) {
      EXPECT_TRUE(recfile_test::ReadAll(victim) == journal);
    }
    fs::remove_all(Journal());
    fs::remove(victim);
  }
}

// A journal that only its owner may read, for a user who may change the
// data file: it is kept, named, and nothing changes.
TEST_F(JournalTest, AJournalThatCannotBeOpenedIsKept) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  if (!platform::testing::IsRoot()) GTEST_SKIP() << "needs root to run as another user";
  const std::string before = FileBytes(4000);
  LeaveAJournal(before, {"-Z", "1", "1000"}, 2);
  const std::string moved = recfile_test::ReadAll(Data());
  fs::permissions(dir_.path(), fs::perms::all);
  fs::permissions(Data(), fs::perms::all);
  fs::permissions(Journal(), fs::perms::owner_read | fs::perms::owner_write);
  const std::string program = dir_.Path("recdrop");
  fs::copy_file(kRecdrop, program);
  ProcessOptions options;
  options.dir = dir_.path();
  options.uid = platform::testing::kNobodyUid;
  options.gid = platform::testing::kNobodyGid;
  const ProcessResult r = RunProcess(program, {"2019W417.3", "7"}, options, kTimeoutMs);
  EXPECT_EQ(r.exit_code, 3) << r.out;
  EXPECT_NE(r.out.find(kUnreadable + "nie mozna go otworzyc: brak uprawnien, kod 5)"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == moved);
  EXPECT_TRUE(fs::exists(Journal()));
}

// A header whose count and runs fit the file's length after a cut but ask
// for a hundred million records: refused, within what memory a journal of
// this file needs (the run is held to 300 MB of address space).
TEST_F(JournalTest, ACraftedCountIsRefusedWithinTheFilesMemory) {
  const std::string bytes = FileBytes(10000);
  Fresh(bytes);
  JournalHeader h;
  h.record_size = kSize;
  h.block_records = 1024;
  h.count = 100000000;
  h.length = int64_t{h.count} * kSize;
  h.runs = {{5, int64_t{h.count} - 10000}};
  h.request = {RemovalRequest::kRange, {6, h.count - 9995}};
  const std::vector<uint8_t> header = EncodeHeader(h);
  WriteBytes(Journal(), std::string(header.begin(), header.end()));
  ProcessOptions options;
  options.dir = dir_.path();
  const ProcessResult r = RunProcess(
      "prlimit", {"--as=300000000", kRecdrop, "2019W417.3", "-T", "99999999"}, options,
      kTimeoutMs);
  EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("BLAD : dziennik 2019W417.3.rdj" + kRefused), std::string::npos) << r.out;
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == bytes);
  EXPECT_TRUE(fs::exists(Journal()));
}

// ---- Where the journal is ---------------------------------------------------

// A data file reached through a link keeps its journal beside the file
// itself: a run by the file's own name finds it and finishes the pass. A
// file of several names (hard links) is refused: a journal beside one name
// would not be found from another.
TEST_F(JournalTest, TheJournalIsBesideTheFileWhicheverNameLeadsThere) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(4000);
  Fresh(before);
  fs::create_directory(dir_.Path("elsewhere"));
  const std::string link = dir_.Path("elsewhere/link.3");
  fs::create_symlink(Data(), link);
  ASSERT_EQ(Killed({"-Z", "1", "1000"}, Data(), "pwrite64", 2, link).exit_code, 128 + 9);
  EXPECT_TRUE(fs::exists(Journal()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(link + ".rdj")));
  const ProcessResult r = Run({"-T", "99999999"});
  EXPECT_EQ(r.exit_code, 5) << r.out;
  EXPECT_NE(r.out.find(kCompleted + "1-1000"), std::string::npos) << r.out;
  std::vector<int> gone;
  for (int p = 0; p < 1000; ++p) gone.push_back(p);
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == Without(before, gone));

  Fresh(before);
  fs::create_hard_link(Data(), dir_.Path("another.3"));
  const ProcessResult hard = Run({"7"}, {}, "another.3");
  EXPECT_EQ(hard.exit_code, 0) << hard.out;
  EXPECT_NE(hard.out.find("Nr :7 FALSE"), std::string::npos) << hard.out;
  EXPECT_NE(hard.err.find("BLAD : plik ma kilka nazw"), std::string::npos) << hard.err;
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
  EXPECT_FALSE(fs::exists(Journal()));
}

// ---- A pass under way elsewhere ---------------------------------------------

// A journal while another process holds the whole file (a pass still
// running on another station): the line says the file is locked there,
// not that records may be twice; nothing changes, code 3.
TEST_F(JournalTest, ALivePassElsewhereIsToldAsSuch) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(4000);
  LeaveAJournal(before, {"-Z", "1", "1000"}, 2);
  const std::string moved = recfile_test::ReadAll(Data());
  Process holder;
  ProcessOptions with_input;
  with_input.input_pipe = true;
  ASSERT_TRUE(holder.Start(kLockHolder, {Data(), "0", "2147483647", "ofd", "-1"}, with_input));
  std::string line;
  ASSERT_TRUE(holder.ReadLine(&line, 10000));
  ASSERT_EQ(line, "locked");
  const ProcessResult r = Run({"-T", "99999999"});
  holder.CloseInput();
  EXPECT_EQ(r.exit_code, 3) << r.out;
  EXPECT_NE(r.out.find("BLAD : plik jest zablokowany przez inne stanowisko, moze trwa tam "
                       "usuwanie rekordow"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("podwojone"), std::string::npos) << r.out;
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == moved);
  EXPECT_TRUE(fs::exists(Journal()));
}

// ---- The journal's own failures -----------------------------------------------

// A journal that cannot be written stops the pass: before anything moved,
// every removal FALSE with the reason, the file and its folder as they
// were; after a window moved, the damage line and code 3, with the journal
// kept for the next run, which finishes the pass.
TEST_F(JournalTest, AJournalThatCannotBeWrittenStopsThePass) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(10500);
  const std::vector<std::string> args = {"2", "5", "1000", "6000", "10000"};
  const std::vector<int> gone = {1, 4, 999, 5999, 9999};
  const struct {
    const char* what;
    std::string inject;
    std::string cause;  // of a refusal; empty: the pass stopped after moves
  } cases[] = {
      {"the header and the first window, full disk", "pwrite64:error=ENOSPC:when=1",
       "brak miejsca na dysku, kod 112"},
      {"the header and the first window", "pwrite64:error=EIO:when=1", "blad zapisu, kod 29"},
      {"the first flush", "fdatasync:error=EIO:when=1", "blad zapisu, kod 29"},
      {"the second window", "pwrite64:error=EIO:when=2", ""},
      {"the second flush", "fdatasync:error=ENOSPC:when=2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh(before);
    const ProcessResult r =
        Run(args, {"-f", "-qq", "-o", "/dev/null", "-P", Journal(), "-e", "inject=" + c.inject});
    if (!c.cause.empty()) {
      EXPECT_EQ(r.exit_code, 0) << r.out;
      EXPECT_NE(r.out.find("Nr :2 FALSE\nNr :5 FALSE\nNr :1000 FALSE\nNr :6000 FALSE\n"
                           "Nr :10000 FALSE\n"),
                std::string::npos)
          << r.out;
      EXPECT_NE(r.err.find("BLAD : nie mozna zalozyc dziennika usuwania 2019W417.3.rdj (" +
                           c.cause + "), nic nie zmieniono"),
                std::string::npos)
          << r.err;
      EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
      EXPECT_FALSE(fs::exists(Journal()));
      continue;
    }
    EXPECT_EQ(r.exit_code, 3) << r.out;
    EXPECT_NE(r.out.find("BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(kResume), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(Journal()));
    const ProcessResult next = Run({"-T", "99999999"});
    EXPECT_EQ(next.exit_code, 5) << next.out;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == Without(before, gone));
    EXPECT_FALSE(fs::exists(Journal()));
  }
}

// No journal can be made where the folder holds no name that long, or
// takes no new files from this user: the removals are refused, with the
// reason, and the file stays as it was.
TEST_F(JournalTest, AJournalThatCannotBeMadeThereRefusesThePass) {
  const std::string before = FileBytes(50);
  {
    SCOPED_TRACE("a name too long for a journal beside it");
    const std::string name(252, 'a');
    const std::string path = dir_.Path(name);
    WriteBytes(path, before);
    ProcessOptions options;
    options.dir = dir_.path();
    const ProcessResult r = RunProcess(kRecdrop, {name, "3", "7"}, options, kTimeoutMs);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Nr :3 FALSE\nNr :7 FALSE\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("BLAD : nie mozna zalozyc dziennika usuwania " + name +
                         ".rdj (za dluga nazwa, kod 206), nic nie zmieniono"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(recfile_test::ReadAll(path) == before);
    fs::remove(path);
  }
  if (!platform::testing::IsRoot()) return;
  {
    SCOPED_TRACE("a folder that takes no new files from this user");
    Fresh(before);
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    fs::permissions(Data(), fs::perms::all);
    ProcessOptions options;
    options.dir = dir_.path();
    options.uid = platform::testing::kNobodyUid;
    options.gid = platform::testing::kNobodyGid;
    const ProcessResult r = RunProcess(kRecdrop, {"2019W417.3", "-Z", "3", "7"}, options,
                                       kTimeoutMs);
    fs::permissions(dir_.path(), fs::perms::all);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("FALSE"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("BLAD : nie mozna zalozyc dziennika usuwania 2019W417.3.rdj "
                         "(brak uprawnien, kod 5), nic nie zmieniono"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == before);
    EXPECT_FALSE(fs::exists(Journal()));
  }
}

// ---- Finishing runs cut short ---------------------------------------------

// The run that finishes a pass is itself killed in its moves, at each of
// its block writes in turn: the run after it finishes the pass.
TEST_F(JournalTest, AFinishingRunKilledInTurnIsFinishedByTheNext) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(6000);
  std::vector<int> gone;
  for (int p = 0; p < 1000; ++p) gone.push_back(p);
  for (const int when : {1, 2, 3}) {
    SCOPED_TRACE("killed again at write " + std::to_string(when));
    LeaveAJournal(before, {"-Z", "1", "1000"}, 2);
    EXPECT_EQ(Killed({"-T", "99999999"}, Data(), "pwrite64", when).exit_code, 128 + 9);
    const ProcessResult r = Run({"-T", "99999999"});
    EXPECT_EQ(r.exit_code, 5) << r.out;
    EXPECT_NE(r.out.find(kCompleted + "1-1000\nKoniec usuwania\n"), std::string::npos) << r.out;
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == Without(before, gone));
    EXPECT_FALSE(fs::exists(Journal()));
  }
}

// The run that finishes a pass meets a failed write after it moved some
// records: it says that the removal is not finished and why, not that the
// file was left as it was; the journal stays and the run after it
// finishes the pass.
TEST_F(JournalTest, AFinishingRunStoppedByAFailedWriteIsFinishedByTheNext) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string before = FileBytes(9000);
  LeaveAJournal(before, {"-Z", "1", "1000"}, 2);
  const ProcessResult stopped =
      Run({"-T", "99999999"}, {"-f", "-qq", "-o", "/dev/null", "-P", Data(), "-e",
                               "inject=pwrite64:error=EIO:when=3"});
  EXPECT_EQ(stopped.exit_code, 3) << stopped.out;
  EXPECT_NE(stopped.out.find("BLAD : nie dokonczono przerwanego usuwania rekordow nr 1-1000, "
                             "blad odczytu lub zapisu pliku (blad zapisu, kod 29); moga byc "
                             "podwojone rekordy nr "),
            std::string::npos)
      << stopped.out;
  EXPECT_EQ(stopped.out.find("nie zostal zmieniony"), std::string::npos) << stopped.out;
  EXPECT_TRUE(fs::exists(Journal()));
  const ProcessResult next = Run({"-T", "99999999"});
  EXPECT_EQ(next.exit_code, 5) << next.out;
  EXPECT_NE(next.out.find(kCompleted + "1-1000\n"), std::string::npos) << next.out;
  std::vector<int> gone;
  for (int p = 0; p < 1000; ++p) gone.push_back(p);
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == Without(before, gone));
  EXPECT_FALSE(fs::exists(Journal()));
}

}  // namespace
