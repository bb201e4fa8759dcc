// What the front end says when a removal's result might not stay true: a
// flush or a close that fails after the file changed, a write that ends
// inside a record, a file too long to count. Real files behind the fault
// layer.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/front_end_fixture.h"

namespace front_end_test {
namespace {

using platform::testing::FaultVfs;
using recfile_test::IdsWithout;

const std::string kRestore = " Odtworz plik z kopii !";
// A pass whose journal stays: the next run finishes it.
const std::string kResume = " Dokonczy je nastepne uruchomienie programu z tym plikiem !";
// The cause at the end of a failure line: the fault the tests inject.
const std::string kWriteFault = " (blad zapisu, kod 29)";

// A flush or a close that fails once the file has changed ends the run
// with code 3 and the line telling what the file may hold; one that fails
// when nothing changed changes nothing.
TEST_F(FrontEndTest, AFailedFlushOrCloseAfterAChangeIsSaid) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    unsigned op;
    int n;
    std::vector<std::string> lines;
    int exit_code;
    std::vector<int> left;
  };
  const std::vector<int> uncut = {0, 1, 2, 3, 5, 6, 7, 8, 9, 9};
  for (const Case& c : {
           Case{"the flush before the cut", {"5"}, FaultVfs::kOpSync, 1,
                {"Nr :5 TRUE",
                 "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr 10." + kResume +
                     kWriteFault},
                3, uncut},
           Case{"the flush after the cut", {"5"}, FaultVfs::kOpSync, 2,
                {"Nr :5 TRUE",
                 "BLAD : zapis na dysk nieudany, plik moze nie byc skrocony i miec "
                 "podwojone rekordy nr 10." + kResume + kWriteFault},
                3, IdsWithout(10, {4})},
           Case{"the flush after cutting the last record", {"10"}, FaultVfs::kOpSync, 1,
                {"Nr :10 TRUE", "BLAD : zapis na dysk nieudany, plik moze nie byc skrocony." +
                                    kResume + kWriteFault},
                3, IdsWithout(10, {9})},
           Case{"the close", {"-Z", "2", "3"}, FaultVfs::kOpClose, 1,
                {"usuwanie zakresu od 2 do 3", "TRUE", "TRUE",
                 "BLAD : zamkniecie pliku nieudane, zmiany moga nie byc zapisane na dysku." +
                     kRestore + kWriteFault},
                3, IdsWithout(10, {1, 2})},
           Case{"the tail's flush", {"-T", "8"}, FaultVfs::kOpSync, 1,
                {"TRUE", "BLAD : zapis na dysk nieudany, plik moze nie byc skrocony." + kResume +
                             kWriteFault},
                3, IdsWithout(10, {7, 8, 9})},
           Case{"the flush, nothing removed", {"11", "12"}, FaultVfs::kOpSync, 1,
                {"Nr :11 FALSE", "Nr :12 FALSE"}, 0, IdsWithout(10, {})},
           Case{"the close, nothing removed", {"11"}, FaultVfs::kOpClose, 1,
                {"Nr :11 FALSE"}, 0, IdsWithout(10, {})},
           Case{"the tail's flush, nothing cut", {"-T", "11"}, FaultVfs::kOpSync, 1,
                {"TRUE"}, 0, IdsWithout(10, {})},
       }) {
    SCOPED_TRACE(c.what);
    FreshFile(10);
    vfs.FailOperation(c.n, c.op, platform::kErrWriteFault);
    const RunResult r = RunOnFile(c.args);
    vfs.ClearFaults();
    EXPECT_EQ(r.out, Lines(c.lines));
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.ids, c.left);
  }
}

// A file-size limit ends the first block write 500 bytes into record 3's
// place: record 3 (to be removed) now begins with record 4. Nothing is
// gone, yet the file changed: FALSE for both, the line naming the record,
// code 3.
TEST_F(FrontEndTest, AWriteEndingInsideARecordNamesIt) {
  recfile_test::WriteRecords(Path(), 10);
  vfs.LimitFileSize(2 * kSize + 500);
  const RunResult r = RunOnFile({"3", "7"});
  vfs.ClearFaults();
  EXPECT_EQ(r.out, Lines({"Nr :3 FALSE", "Nr :7 FALSE",
                          "BLAD : usuwanie przerwane. Rekord nr 3 jest czesciowo nadpisany." +
                              kResume}));
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.ids, (std::vector<int>{0, 1, -1, 3, 4, 5, 6, 7, 8, 9}));
}

// More records than a position counts: every removal FALSE, the reason on
// the report stream, the file as it was.
TEST_F(FrontEndTest, AFileTooLongToCountIsRefusedWithTheReason) {
  recfile_test::WriteRecords(Path(), 3);
  std::error_code error;
  const auto length = static_cast<std::uintmax_t>(3) << 40;  // 3 TiB, sparse
  std::filesystem::resize_file(platform::testing::PathOf(Path()), length, error);
  if (error) GTEST_SKIP() << "no sparse file of 3 TiB here: " << error.message();
  std::vector<std::string> words = {"recdrop", Path(), "2", "2147483647"};
  host.console.plain.clear();
  EXPECT_EQ(RunFrontEndWith(RemovalMode::kOnePass, words), 0);
  EXPECT_EQ(host.console.plain, Lines({"Nr :2 FALSE", "Nr :2147483647 FALSE"}));
  EXPECT_EQ(host.console.reports,
            "BLAD : plik ma ponad 2147483647 rekordow, nic nie zmieniono\n");
  EXPECT_EQ(std::filesystem::file_size(platform::testing::PathOf(Path())), length);
}

}  // namespace
}  // namespace front_end_test
