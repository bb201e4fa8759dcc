// The result words of a range that goes far past the end of the file are
// printed with signals let through: Ctrl+C in a terminal stops them at
// once, with the file already as the pass left it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/e2e/tmux_session.h"
#include "tests/recfile/records.h"

namespace {

const std::string kRecdrop = RD_BUILD_DIR "/recdrop";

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
  EXPECT_EQ(tmux.Format("#{pane_dead_signal}#{pane_dead_status}"), "2")
      << "not ended by the interrupt";
  // All 20 records were removed by the pass before its words began.
  EXPECT_EQ(std::filesystem::file_size(data), 0u);
  EXPECT_FALSE(std::filesystem::exists(data + ".rdj"));
}

}  // namespace
