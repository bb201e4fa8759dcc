// The Linux environment and clock backends and the program's file name.
#include <gtest/gtest.h>

#include <signal.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"
#include "tests/support/linux/process.h"

namespace {

std::string ThisProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Lookups in a child (host_probe) with a known environment.
TEST(LinuxEnvironmentTest, VariablesAreFoundIgnoringCase) {
  platform::testing::ProcessOptions options;
  // Both spellings are there; the first one in the environment counts.
  options.env = {{"RD_ENV_CHILD", "1"},
                 {"rd_temp_mixed", "first"},
                 {"RD_TEMP_MIXED", "second"},
                 {"RD_EMPTY", ""}};
  struct Case {
    const char* name;
    const char* answer;
  };
  const Case cases[] = {{"rd_env_child", "found 1"},    {"RD_TEMP_Mixed", "found first"},
                        {"rd_temp_mixed", "found first"}, {"RD_EMPTY", "found "},
                        {"RD_ENV", "missing"},          {"RD_ENV_CHILD_", "missing"},
                        {"", "missing"}};
  std::vector<std::string> args = {"env"};
  for (const Case& c : cases) args.push_back(c.name);
  const auto result = platform::testing::RunProcess(
      RD_BUILD_DIR "/support/host_probe", args, options, 60000);
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  std::istringstream answers(result.out);
  for (const Case& c : cases) {
    std::string answer;
    std::getline(answers, answer);
    EXPECT_EQ(answer, c.answer) << c.name;
  }
}

TEST(LinuxClockTest, PausesAndTonesTakeTheirTime) {
  platform::Clock& clock = platform::HostClock();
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

TEST(LinuxClockTest, LocalTimeIsTheCalendarTimeNow) {
  const std::time_t before = std::time(nullptr);
  const platform::LocalTime t = platform::HostClock().Local();
  const std::time_t after = std::time(nullptr);
  std::tm tm = {};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  const std::time_t at = std::mktime(&tm);
  EXPECT_GE(at, before);
  EXPECT_LE(at, after);
  EXPECT_EQ(t.weekday, tm.tm_wday);
}

// Started through a link or with any argument 0, the program is the file
// the kernel runs, so it finds the same files beside it.
TEST(ProgramFileNameTest, TheRunningProgramIsNamedWhateverArgumentZeroSays) {
  for (const char* argv0 : {"/opt/qz/recdrop", "recdrop", "./recdrop", "",
                            static_cast<const char*>(nullptr)})
    EXPECT_EQ(platform::ProgramFileName(argv0), ThisProgram())
        << (argv0 ? argv0 : "(none)");
}

}  // namespace

namespace {

volatile sig_atomic_t g_interrupts = 0;
void CountInterrupt(int) { g_interrupts = g_interrupts + 1; }

// A Ctrl+C during held work takes effect when the hold goes, or, while a
// KeepInterruptsHeld lives, only when that goes too.
TEST(InterruptHoldTest, AKeptHoldLastsUntilTheKeeperGoes) {
  struct sigaction count {}, old {};
  count.sa_handler = CountInterrupt;
  sigaction(SIGINT, &count, &old);
  g_interrupts = 0;
  {
    const platform::InterruptHold hold;
    raise(SIGINT);
    EXPECT_EQ(g_interrupts, 0);
  }
  EXPECT_EQ(g_interrupts, 1);
  {
    const platform::KeepInterruptsHeld keep;
    raise(SIGINT);  // nothing holds it yet
    EXPECT_EQ(g_interrupts, 2);
    {
      const platform::InterruptHold hold;
      raise(SIGINT);
    }
    EXPECT_EQ(g_interrupts, 2);  // the result line is still to come
  }
  EXPECT_EQ(g_interrupts, 3);
  sigaction(SIGINT, &old, nullptr);
}

}  // namespace
