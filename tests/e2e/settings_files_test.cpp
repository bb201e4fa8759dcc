// The files recdrop looks for beside itself, with the real program copied
// into a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/tmux_session.h"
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

// A colours file of the built-in table with entry 8, the error boxes'
// colour, changed.
void WriteColours(const std::string& name, char error_colour) {
  std::string table = "\x07\x0F\x1F\x70\x07\x02\x0F\x0F\x4F\x0F\x70";
  table[8] = error_colour;
  std::ofstream(name, std::ios::binary) << table;
}

// The program in bin/ of a folder whose name has a dot, as an unpacked
// release puts it: the error box of a refused position shows in the colours
// of the file beside the program, not in those of one where a cut at the
// folder's dot would lead.
TEST(ColoursFileTest, ProgramBelowAFolderWithADotReadsTheFileBesideIt) {
  if (!e2e::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  e2e::Tmux tmux;
  const std::string bin = tmux.dir.Path("x.y/bin");
  fs::create_directories(bin);
  fs::copy_file(kRecdrop, bin + "/recdrop");
  WriteColours(bin + "/kolory.qz", '\x2E');        // yellow on green
  WriteColours(tmux.dir.Path("kolory.qz"), '\x1F');  // white on blue
  std::ofstream(tmux.dir.Path("2019W417.3"), std::ios::binary)
      << std::string(5 * 1024, 'r');

  ASSERT_TRUE(tmux.Start("sh -c 'cd " + tmux.dir.path() + " && " + bin +
                         "/recdrop 2019W417.3 -Z 0 0; echo rc=$?; "
                         "exec sleep 600'"));
  ASSERT_TRUE(e2e::WaitFor([&] {
    return tmux.ScreenHas("Pr\xC3\xB3" "ba usuni\xC4\x99" "cia rekordu #-1");
  })) << e2e::Dump(tmux.Screen());
  // The box's frame, over columns 20 to 59 from row 8, in entry 8.
  const auto colours = tmux.Colors();
  EXPECT_EQ(colours.at(7).at(19), (e2e::CellColors{93, 42}));
  EXPECT_EQ(colours.at(16).at(58), (e2e::CellColors{93, 42}));

  tmux.Keys("Enter");
  EXPECT_TRUE(e2e::WaitFor([&] { return tmux.ScreenHas("rc=0"); }))
      << e2e::Dump(tmux.Screen());
}

}  // namespace
