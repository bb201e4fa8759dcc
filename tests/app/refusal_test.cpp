// What the front end says when it refuses: why the data file could not be
// opened (held by another program, here on the fault layer), or why an
// option could not be taken, in one line on standard error after the usage
// text, whether or not a person watches the console.
#include <string>
#include <vector>

#include "app/reasons.h"
#include "app/words.h"
#include "tests/app/front_end_fixture.h"

namespace front_end_test {
namespace {

const std::string kBanner = std::string(words::kBanner) + "\n";

// Held by another station in a mode that shares nothing: after 31 tries
// the usage text on standard output, then the reason on standard error,
// naming the program and the file as it was given.
TEST_F(FrontEndTest, AFileHeldByAnotherProgramIsRefusedWithItsReason) {
  recfile_test::WriteRecords(Path(), 3);
  vfs.FailOpens(1000, platform::kErrSharingViolation);
  const RunResult r = RunOnFile({"1"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(vfs.calls.open, 31);
  EXPECT_EQ(host.console.errors,
            "recdrop: " + Path() + ": plik jest zajety przez inny program\n");
  EXPECT_EQ(host.console.reports, "");
  ASSERT_EQ(r.out.substr(0, kBanner.size()), kBanner);
  EXPECT_EQ(r.out.find("BLAD"), std::string::npos);
  EXPECT_EQ(r.out.find("zajety"), std::string::npos);
  EXPECT_EQ(r.out.substr(kBanner.size(), 5), "kt\xC3\xB3r") << "the usage text follows";
  EXPECT_EQ(r.ids, recfile_test::IdsWithout(3, {}));
}

// On a screen that a person watches the console lines are the banner and
// the usage text alone, the last of them on the screen's last rows; the
// reason goes after them, on standard error.
TEST_F(FrontEndTest, OnAWatchedScreenTheReasonComesAfterTheUsageText) {
  host.console.SetDisplay(true);
  SetPort(&ConsolePort());
  recfile_test::WriteRecords(Path(), 3);
  vfs.FailOpens(1000, platform::kErrSharingViolation);
  EXPECT_EQ(RunOnFile({"1"}).exit_code, 1);
  const auto row = [&](int r) {
    std::string text = host.console.RowText(r);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(0), kBanner.substr(0, kBanner.size() - 1));
  EXPECT_EQ(row(23), "copy InnaNazwa rrrrW417.mm dla naszego przykladu copy 2019W417.X3 2019W417.3");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(host.console.errors,
            "recdrop: " + Path() + ": plik jest zajety przez inny program\n");
  EXPECT_EQ(host.console.reports, "");
}

// Each reason an open can have, in the line's form.
TEST(OpenRefusalReasonTest, SaysWhyInSmallLetters) {
  struct Case {
    int code;
    platform::EntryKind kind;
    const char* reason;
  };
  const Case cases[] = {
      {platform::kErrFileNotFound, platform::EntryKind::kNone, "nie ma takiego pliku"},
      {platform::kErrPathNotFound, platform::EntryKind::kNone, "nie ma takiej sciezki"},
      {platform::kErrAccessDenied, platform::EntryKind::kFile, "brak dostepu do pliku"},
      {platform::kErrAccessDenied, platform::EntryKind::kDirectory, "to jest katalog, nie plik"},
      {platform::kErrWriteProtect, platform::EntryKind::kFile,
       "plik jest na nosniku tylko do odczytu"},
      {1234, platform::EntryKind::kFile, "nie mozna otworzyc pliku (kod 1234)"},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenRefusalReason(c.code, c.kind), c.reason);
}

// An option that cannot be taken: the usage text, then the option and why,
// exit code 1, the file not touched.
TEST_F(FrontEndTest, AnOptionThatCannotBeTakenIsRefusedAfterTheUsageText) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--czekaj", "x", "1"}, "recdrop: --czekaj: liczba minut od 0 do 1440, a nie \"x\"\n"},
      {{"--wait=1441", "1"}, "recdrop: --wait: liczba minut od 0 do 1440, a nie \"1441\"\n"},
      {{"1", "--czekaj"}, "recdrop: --czekaj: liczba minut od 0 do 1440, a nie \"\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    FreshFile(3);
    host.console.errors.clear();
    const RunResult r = RunOnFile(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(host.console.errors, c.error);
    EXPECT_EQ(r.out.substr(0, kBanner.size()), kBanner);
    EXPECT_EQ(r.out.find("Usuwanie danych"), std::string::npos);
    EXPECT_EQ(r.ids, recfile_test::IdsWithout(3, {}));
  }
}

}  // namespace
}  // namespace front_end_test
