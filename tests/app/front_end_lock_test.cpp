// The front end against a lock another process holds: the question asked
// per removal, in one pass as one at a time; the file at the name replaced
// or deleted while the question waits.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/linux/process.h"
#include "recfile/words.h"
#include "tests/app/front_end_fixture.h"
#include "tests/app/whole_file_holder.h"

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
        EXPECT_TRUE(LetGo(holder));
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
    ASSERT_TRUE(HoldWholeFile(holder, Path()));
    ReleasingPort port(holder);
    runs.push_back(RunOnFile({"3", "5", "8"}, mode));
    const std::vector<std::string> texts = port.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_NE(texts[0].find(words::kBlockedQuestion), std::string::npos);
    EXPECT_EQ(holder.Wait(10000).exit_code, 0);
  }
  EXPECT_EQ(runs[0].out, Lines({"Nr :3 FALSE", "Nr :5 TRUE", "Nr :8 TRUE"}));
  EXPECT_EQ(runs[0].ids, IdsWithout(10, {4, 7}));
  EXPECT_EQ(runs[1], runs[0]);
}

// Another process holds the whole file; while the run waits in the
// question, the file at the name is replaced (a new file renamed over it)
// or deleted, then the holder lets go and the question is answered "Tak".
// The removal is made in the file at the name, or, with none there, is
// FALSE with the reason.
TEST_F(FrontEndTest, TheFileReplacedOrDeletedInTheQuestion) {
  struct Case {
    const char* what;
    bool replace;
    std::vector<std::string> lines;
    std::vector<int> left;  // of the file at the name
  };
  for (const Case& c : {
           Case{"replaced", true, {"Nr :5 TRUE", "Nr :7 TRUE"}, {20, 21, 22, 23, 25, 27, 28}},
           Case{"deleted", false,
                {"Nr :5 FALSE", "Nr :7 FALSE",
                 "BLAD : plik usunieto lub przeniesiono w czasie oczekiwania, nic nie zmieniono"},
                {}},
       }) {
    SCOPED_TRACE(c.what);
    recfile_test::WriteRecords(Path(), 10);
    platform::testing::Process holder;
    ASSERT_TRUE(HoldWholeFile(holder, Path()));
    recfile_test::RecordingPort port;
    port.on_question = [&](size_t) {
      const std::filesystem::path name = platform::testing::PathOf(Path());
      if (c.replace) {
        const std::string fresh = dir.Path("fresh");
        {
          std::ofstream out(platform::testing::PathOf(fresh), std::ios::binary);
          for (int id = 20; id < 29; ++id) out << recfile_test::RecordBytes(id);
        }
        std::filesystem::rename(platform::testing::PathOf(fresh), name);
      } else {
        std::filesystem::remove(name);
      }
      EXPECT_TRUE(LetGo(holder));
      return true;
    };
    std::vector<std::string> words = {"recdrop", Path(), "5", "7"};
    host.console.plain.clear();
    EXPECT_EQ(RunFrontEndWith(RemovalMode::kOnePass, words), 0);
    EXPECT_EQ(host.console.plain, Lines(c.lines));
    EXPECT_EQ(port.calls.size(), 1u);
    EXPECT_EQ(recfile_test::RecordIds(Path()), c.left);
    EXPECT_EQ(holder.Wait(10000).exit_code, 0);
  }
}

}  // namespace
}  // namespace front_end_test
