// The end of a run whose console text could not be written.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/words.h"
#include "tests/support/fake_host.h"

namespace platform {
namespace {

constexpr std::string_view kOutputLost = words::kOutputLostReport;

TEST(FinishConsoleOutputTest, LostOutputIsToldAndOnlyAGoodEndBecomesFour) {
  const struct {
    bool failed;
    int code;
    int exit_code;
  } cases[] = {
      {false, 0, 0}, {false, 1, 1}, {false, 3, 3},
      {true, 0, kExitOutputLost},
      // A code of its own tells more than the lost output.
      {true, 1, 1}, {true, 2, 2}, {true, 3, 3}, {true, 255, 255},
  };
  for (const auto& c : cases) {
    testing::FakeHost host;
    host.console.SetDisplay(false);
    host.console.output_failed = c.failed;
    EXPECT_EQ(FinishConsoleOutput(c.code), c.exit_code) << c.code;
    EXPECT_EQ(host.console.reports, c.failed ? kOutputLost : "") << c.code;
    EXPECT_EQ(host.console.plain, "");
  }
}

}  // namespace
}  // namespace platform
