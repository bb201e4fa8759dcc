// The files recdrop looks for beside itself, with the real program copied
// into a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/linux/process.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;
using platform::testing::TempDir;

constexpr int kTimeoutMs = 60000;
const std::string kRecdrop = RD_BUILD_DIR "/recdrop";

// A FIFO nobody writes to, named as the colours file: opening it to read
// would wait for a writer for ever. Start-up ends at once with the built-in
// colours, and the run goes on (here to its usage text).
TEST(ColoursFileTest, FifoOfThatNameDoesNotHoldStartUp) {
  TempDir dir;
  const std::string program = dir.Path("recdrop");
  fs::copy_file(kRecdrop, program);
  ASSERT_TRUE(platform::testing::MakeFifo(dir.Path("kolory.qz")));

  const ProcessResult r = RunProcess(program, {}, {}, kTimeoutMs);

  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Wywolanie:"), std::string::npos) << r.out;
}

}  // namespace
