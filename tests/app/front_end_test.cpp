// The front end inside the test process, one removal at a time: the lines,
// the exit code and the records left.
#include "tests/app/front_end_fixture.h"

namespace front_end_test {
namespace {

using recfile_test::IdsWithout;

TEST_F(FrontEndTest, OneAtATimeRemovesTheListedRecords) {
  const RunResult r = Run(10, {"3", "7", "9"}, RemovalMode::kOneAtATime);
  EXPECT_EQ(r.out, Lines({"Nr :3 TRUE", "Nr :7 TRUE", "Nr :9 TRUE"}));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.ids, IdsWithout(10, {2, 6, 8}));
}

// The same process runs the front end again and again, as a fuzz target
// does: every run starts from the same state.
TEST_F(FrontEndTest, RunsAgainInTheSameProcess) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const RunResult r = Run(6, {"-Z", "2", "3"}, RemovalMode::kOneAtATime);
    EXPECT_EQ(r.out, Lines({"usuwanie zakresu od 2 do 3", "TRUE", "TRUE"}));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.ids, IdsWithout(6, {1, 2}));
    // A run that stops at the usage text after the open.
    EXPECT_EQ(Run(6, {"-Z", "3", "2"}, RemovalMode::kOneAtATime).exit_code, 1);
  }
}

}  // namespace
}  // namespace front_end_test
