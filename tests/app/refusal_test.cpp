// What the front end says when it refuses: why the data file could not be
// opened (held by another program, here on the fault layer), where nobody
// and where a person watches the console.
#include <string>
#include <vector>

#include "tests/app/front_end_fixture.h"

namespace front_end_test {
namespace {

const std::string kHeld = "BLAD : plik jest zajety przez inny program";

// Held by another station in a mode that shares nothing: after 31 tries
// the reason on standard error, then the usage text on standard output.
TEST_F(FrontEndTest, AFileHeldByAnotherProgramIsRefusedWithItsReason) {
  recfile_test::WriteRecords(Path(), 3);
  vfs.FailOpens(1000, platform::kErrSharingViolation);
  const RunResult r = RunOnFile({"1"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(vfs.calls.open, 31);
  EXPECT_EQ(host.console.reports, kHeld + "\n");
  const std::string banner =
      "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417\n";
  ASSERT_EQ(r.out.substr(0, banner.size()), banner);
  EXPECT_EQ(r.out.find("BLAD"), std::string::npos);
  EXPECT_EQ(r.out.substr(banner.size(), 5), "kt\xC3\xB3r") << "the usage text follows";
  EXPECT_EQ(r.ids, recfile_test::IdsWithout(3, {}));
}

// On a screen that a person watches the reason is a console line of its
// own, between the banner and the usage text: 25 lines in all, so that
// the banner has just scrolled off the top of the 25 rows.
TEST_F(FrontEndTest, OnAWatchedScreenTheReasonIsAConsoleLine) {
  host.console.SetDisplay(true);
  SetPort(&ConsolePort());
  recfile_test::WriteRecords(Path(), 3);
  vfs.FailOpens(1000, platform::kErrSharingViolation);
  EXPECT_EQ(RunOnFile({"1"}).exit_code, 1);
  const auto row = [&](int r) {
    std::string text = host.console.RowText(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  int scrolled = 0;
  for (int rows : host.console.scrolls) scrolled += rows;
  EXPECT_EQ(scrolled, 1);
  EXPECT_EQ(row(0), kHeld);
  EXPECT_EQ(row(1), "kt\xA2rych nie mozna skreslic z poziomu programu tj.program przy pr\xA2" "bie");
  EXPECT_EQ(row(23), "copy InnaNazwa rrrrW417.mm dla naszego przykladu copy 2019W417.X3 2019W417.3");
  EXPECT_EQ(host.console.reports, "");
}

}  // namespace
}  // namespace front_end_test
