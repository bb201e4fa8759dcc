// --dry-run against the real run, on the real program: for a table of
// commands and files, the dry run prints the real run's lines and its exit
// code, then the count of records the real run leaves; the file is not
// changed by it (byte for byte), nor is a journal or a log made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/pass_kit.h"

namespace {

using namespace pass_kit;
namespace fs = std::filesystem;

class DryRunTest : public PassTest {};

TEST_F(DryRunTest, PrintsTheRealRunsLinesAndCountAndChangesNothing) {
  const struct {
    const char* what;
    int records;
    std::vector<std::string> args;
  } cases[] = {
      {"a list", 20, {"3", "7", "9"}},
      {"a list past the end", 20, {"3", "30"}},
      {"a list out of order", 20, {"5", "3"}},
      {"a number in hexadecimal", 20, {"$A"}},
      {"a range", 20, {"-Z", "5", "8"}},
      {"a range past the end", 20, {"-Z", "18", "25"}},
      {"a range reversed", 20, {"-Z", "8", "5"}},
      {"a tail", 20, {"-T", "13"}},
      {"a tail past the end", 20, {"-T", "99"}},
      {"a tail at 0", 20, {"-T", "0"}},
      {"strict, a number past the end", 20, {"--strict", "3", "30"}},
      {"an empty file", 0, {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = FileBytes(c.records);
    Fresh(bytes);
    fs::remove(Data() + ".rdl");
    std::vector<std::string> dry = {"--dry-run"};
    dry.insert(dry.end(), c.args.begin(), c.args.end());
    const ProcessResult d = Run(dry);
    EXPECT_TRUE(recfile_test::ReadAll(Data()) == bytes) << "the dry run changed the file";
    EXPECT_FALSE(fs::exists(Journal()));
    EXPECT_FALSE(fs::exists(Data() + ".rdl"));
    const ProcessResult real = Run(c.args);
    const std::string last = "Proba (--dry-run): nic nie zmieniono; plik mialby rekordow: ";
    if (real.exit_code == 1) {
      // The usage text: the dry run shows it too, and has nothing to count.
      EXPECT_EQ(d.exit_code, 1);
      EXPECT_EQ(d.out, real.out);
      continue;
    }
    const size_t at = d.out.rfind(last);
    ASSERT_NE(at, std::string::npos) << d.out;
    EXPECT_EQ(d.out.substr(0, at), real.out);
    EXPECT_EQ(d.exit_code, real.exit_code);
    const int64_t left = static_cast<int64_t>(recfile_test::ReadAll(Data()).size()) / kSize;
    EXPECT_EQ(d.out.substr(at + last.size()), std::to_string(left) + "\n");
  }
}

// With a journal of an interrupted removal beside the file, the dry run
// says that the real run would only finish that removal, and changes
// nothing.
TEST_F(DryRunTest, AnInterruptedRemovalIsToldNotFinished) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  Fresh(FileBytes(3000));
  ASSERT_EQ(Killed({"2"}, Data(), "pwrite64", 2).exit_code, 128 + 9);
  const std::string left = recfile_test::ReadAll(Data());
  const std::string journal = recfile_test::ReadAll(Journal());
  const ProcessResult d = Run({"-n", "5"});
  EXPECT_EQ(d.exit_code, 5) << d.out;
  EXPECT_NE(d.out.find("tylko je dokonczy i nic wiecej nie zrobi"), std::string::npos) << d.out;
  EXPECT_TRUE(recfile_test::ReadAll(Data()) == left);
  EXPECT_TRUE(recfile_test::ReadAll(Journal()) == journal);
}

}  // namespace
