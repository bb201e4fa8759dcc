// The front end against a lock another process holds: the question asked
// per removal, in one pass as one at a time.
#include <string>
#include <vector>

#include "tests/support/linux/process.h"
#include "tests/app/front_end_fixture.h"

namespace front_end_test {
namespace {

using recfile_test::IdsWithout;

// Answers the lock question: "Nie" the first time; "Tak" the second, after
// the lock-holding process has let go.
class ReleasingPort : public recfile_test::RecordingPort {
 public:
  explicit ReleasingPort(platform::testing::Process& holder) {
    on_question = [&holder](size_t n) {
      if (n == 1) return false;
      if (n == 2) {
        holder.CloseInput();
        std::string line;
        EXPECT_TRUE(holder.ReadLine(&line, 10000));
        EXPECT_EQ(line, "released");
      }
      return true;
    };
  }
};

// Another process holds the whole file. The first question is declined:
// that number is FALSE. The second is accepted and the holder lets go while
// it is answered: the rest are removed. One pass or one at a time, the same
// lines and the same two questions.
TEST_F(FrontEndTest, ARefusedLockIsAskedAboutPerRemovalAsOneAtATime) {
  std::vector<RunResult> runs;
  for (RemovalMode mode : {RemovalMode::kOneAtATime, RemovalMode::kOnePass}) {
    recfile_test::WriteRecords(Path(), 10);
    platform::testing::Process holder;
    platform::testing::ProcessOptions options;
    options.input_pipe = true;
    ASSERT_TRUE(holder.Start(RD_BUILD_DIR "/support/lock_holder",
                             {Path(), "0", "0", "ofd", "-1"}, options));
    std::string line;
    ASSERT_TRUE(holder.ReadLine(&line, 10000));
    ASSERT_EQ(line, "locked");
    ReleasingPort port(holder);
    runs.push_back(RunOnFile({"3", "5", "8"}, mode));
    const std::vector<std::string> texts = port.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_NE(texts[0].find("Czy czekamy ?"), std::string::npos);
    EXPECT_EQ(holder.Wait(10000).exit_code, 0);
  }
  EXPECT_EQ(runs[0].out, Lines({"Nr :3 FALSE", "Nr :5 TRUE", "Nr :8 TRUE"}));
  EXPECT_EQ(runs[0].ids, IdsWithout(10, {4, 7}));
  EXPECT_EQ(runs[1], runs[0]);
}

}  // namespace
}  // namespace front_end_test
