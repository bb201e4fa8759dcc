// The result words of a range that goes far past the end of the file are
// printed with signals let through: Ctrl+C in a terminal stops them at
// once, with the file already as the pass left it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/recfile/records.h"

namespace {

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";

// The signal that ended the pane's process, or its exit status. tmux 3.3
// at times leaves a process ended by Ctrl+C unreaped (a plain `yes` too),
// and says nothing of how it ended: the kernel still tells it for the
// zombie (the last field of /proc/PID/stat is the status as wait gives it).
std::string HowItEnded(e2e::Tmux& tmux) {
  const std::string told = tmux.Format("#{pane_dead_signal}#{pane_dead_status}");
  if (!told.empty()) return told;
  std::ifstream in("/proc/" + tmux.Format("#{pane_pid}") + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return "";
  std::istringstream fields(stat.substr(name_end + 1));
  std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
  if (f.empty() || f[0] != "Z") return "";
  // Low 7 bits: the signal that ended it; else the exit status above them.
  const int status = std::stoi(f.back());
  return std::to_string((status & 0x7f) != 0 ? status & 0x7f : (status >> 8) & 0xff);
}

TEST(TmuxWordsTest, CtrlCStopsTheWordsOfALongRangeAtOnce) {
  if (!e2e::HaveTmux()) GTEST_SKIP() << "no tmux here";
  e2e::Tmux tmux;
  const std::string data = tmux.dir.Path("2019W417.3");
  recfile_test::WriteRecords(data, 20);
  // recdrop is the pane's own process, which stays on the screen when it
  // has ended.
  ASSERT_TRUE(tmux.Start("cd " + tmux.dir.path() + " && exec " + kRecdrop +
                         " 2019W417.3 -Z 1 2000000000"));
  ASSERT_TRUE(e2e::WaitFor([&] { return tmux.ScreenHas("FALSE"); }));
  const auto sent = std::chrono::steady_clock::now();
  tmux.Keys("C-c");
  ASSERT_TRUE(e2e::WaitFor([&] { return tmux.Format("#{pane_dead}") == "1"; }, 10000))
      << "recdrop did not end";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - sent);
  EXPECT_LT(took.count(), 500) << "ms from Ctrl+C to the end";
  std::string how;
  EXPECT_TRUE(e2e::WaitFor([&] {
    how = HowItEnded(tmux);
    return !how.empty();
  }, 5000));
  EXPECT_EQ(how, "2") << "not ended by the interrupt";
  // All 20 records were removed by the pass before its words began.
  EXPECT_EQ(std::filesystem::file_size(data), 0u);
  EXPECT_FALSE(std::filesystem::exists(data + ".rdj"));
}

}  // namespace
