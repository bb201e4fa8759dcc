// The POSIX environment and clock backends and the program's file name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/testing/posix/process.h"

namespace {

// Asks the kernel through /proc, so the answer does not depend on argument 0 or the working
// directory.
std::string ThisProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Run by VariablesAreFoundIgnoringCase in a child with a known environment.
TEST(PosixEnvironmentTest, DISABLED_LookupsOfAChild) {
  // The DISABLED_ prefix keeps this out of ordinary runs; the guard skips it when disabled tests
  // are run without the prepared environment.
  if (std::getenv("RD_ENV_CHILD") == nullptr)
    GTEST_SKIP() << "run by VariablesAreFoundIgnoringCase";
  platform::Environment& env = platform::HostEnvironment();
  std::string value = "unchanged";
  struct Case {
    const char* name;
    bool found;
    const char* value;
  };
  // The first name matches a variable in another case, and the two mixed spellings both give the
  // first entry. An empty variable counts as found. RD_ENV and RD_ENV_CHILD_ are one variable's
  // name cut short and made longer, so only whole names match.
  for (const Case& c : {Case{"rd_env_child", true, "1"},
                        Case{"RD_TEMP_Mixed", true, "first"},
                        Case{"rd_temp_mixed", true, "first"},
                        Case{"RD_EMPTY", true, ""},
                        Case{"RD_ENV", false, "unchanged"},
                        Case{"RD_ENV_CHILD_", false, "unchanged"},
                        Case{"", false, "unchanged"}}) {
    // Set again for each case, since a failed lookup must leave the caller's string as it was.
    value = "unchanged";
    EXPECT_EQ(env.Get(c.name, &value), c.found) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

TEST(PosixEnvironmentTest, VariablesAreFoundIgnoringCase) {
  platform::testing::ProcessOptions options;
  // Both spellings are there; the first one in the environment counts.
  options.env = {{"RD_ENV_CHILD", "1"},
                 {"rd_temp_mixed", "first"},
                 {"RD_TEMP_MIXED", "second"},
                 {"RD_EMPTY", ""}};
  // The test program starts itself with only the test above selected, so the variables and their
  // order are known.
  const auto result = platform::testing::RunProcess(
      ThisProgram(),
      {"--gtest_also_run_disabled_tests",
       "--gtest_filter=PosixEnvironmentTest.DISABLED_LookupsOfAChild"},
      options, 60000);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  // The exit code is 0 also when the child skips its test or the filter matches none; only this
  // line shows that the lookups ran.
  EXPECT_NE(result.out.find("[  PASSED  ] 1 test"), std::string::npos)
      << result.out;
}

TEST(PosixClockTest, PausesAndTonesTakeTheirTime) {
  platform::Clock& clock = platform::HostClock();
  // Only lower bounds are checked, as a busy machine may stretch a pause.
  const int64_t start = clock.NowMs();
  clock.Sleep(30);
  const int64_t slept = clock.NowMs();
  EXPECT_GE(slept - start, 30);
  clock.Tone(440, 20);
  EXPECT_GE(clock.NowMs() - slept, 20);
  const int64_t before_nothing = clock.NowMs();
  clock.Sleep(0);
  clock.Sleep(-5);
  EXPECT_GE(clock.NowMs(), before_nothing);
}

TEST(PosixClockTest, LocalTimeIsTheCalendarTimeNow) {
  // Readings on both sides bracket the call, so a second that turns over in between does no harm.
  const std::time_t before = std::time(nullptr);
  const platform::LocalTime t = platform::HostClock().Local();
  const std::time_t after = std::time(nullptr);
  std::tm tm = {};
  // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // Lets mktime work out whether summer time applies; a fixed 0 could put the result an hour off.
  tm.tm_isdst = -1;
  const std::time_t at = std::mktime(&tm);
  EXPECT_GE(at, before);
  EXPECT_LE(at, after);
  // mktime works out tm_wday from the date, which makes it an independent check, with Sunday as 0.
  EXPECT_EQ(t.weekday, tm.tm_wday);
}

// Started through a link or with any argument 0, the program is the file
// the kernel runs, so it finds the same files beside it.
TEST(ProgramFileNameTest, TheRunningProgramIsNamedWhateverArgumentZeroSays) {
  // The cast gives the null entry the type of the others; a bare nullptr would keep the list's
  // type from being deduced.
  for (const char* argv0 : {"/opt/qz/recdrop", "recdrop", "./recdrop", "",
                            static_cast<const char*>(nullptr)})
    EXPECT_EQ(platform::ProgramFileName(argv0), ThisProgram())
        << (argv0 ? argv0 : "(none)");
}

}  // namespace
