// The options of a command line: --czekaj (--wait) and --strict, taken out
// of the arguments wherever they stand, and what --strict does to the exit
// code of a run.
#include <string>
#include <vector>

#include "app/plan.h"
#include "platform/exit_codes.h"
#include "tests/app/front_end_fixture.h"

namespace front_end_test {
namespace {

std::vector<std::string> Words(std::vector<std::string> args) {
  args.insert(args.begin(), "recdrop");
  return args;
}

TEST(OptionsTest, AreTakenOutWhereverTheyStand) {
  struct Case {
    std::vector<std::string> args;
    int minutes;
    bool strict;
    std::vector<int32_t> numbers;
  };
  const Case cases[] = {
      {{"--czekaj", "5", "F", "3", "7"}, 5, false, {3, 7}},
      {{"F", "3", "7", "--wait", "2"}, 2, false, {3, 7}},
      {{"F", "--czekaj=0", "3"}, 0, false, {3}},
      {{"F", "3", "--wait=1440", "--strict", "9"}, 1440, true, {3, 9}},
      {{"--strict", "F", "3"}, 0, true, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Plan plan = ParseArguments(Words(c.args));
    EXPECT_EQ(plan.form, Form::kList);
    EXPECT_EQ(plan.file, "F");
    EXPECT_EQ(plan.wait_minutes, c.minutes);
    EXPECT_EQ(plan.strict, c.strict);
    EXPECT_EQ(plan.numbers, c.numbers);
    EXPECT_EQ(plan.option_error, "");
  }
}

// After "--" every argument is the form's own: a file named "--strict", a
// tail.
TEST(OptionsTest, AfterTwoDashesTheArgumentsAreTheForms) {
  Plan plan = ParseArguments(Words({"--", "--strict", "-T", "4"}));
  EXPECT_EQ(plan.form, Form::kTail);
  EXPECT_EQ(plan.file, "--strict");
  EXPECT_FALSE(plan.strict);
  plan = ParseArguments(Words({"--strict", "--", "F", "--wait", "3"}));
  EXPECT_TRUE(plan.strict);
  EXPECT_EQ(plan.wait_minutes, 0);
  EXPECT_EQ(plan.error_line, "BLAD : niepoprawny numer --wait");
  // --help and --version are still the sole argument's.
  EXPECT_EQ(ParseArguments(Words({"--strict", "--help"})).form, Form::kHelp);
}

TEST(OptionsTest, AMalformedOrMissingValueIsTheUsageText) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--czekaj", "-1", "F", "3"},
           {"--czekaj", "1.5", "F", "3"},
           {"F", "3", "--wait"},
           {"--wait=", "F", "3"}}) {
    const Plan plan = ParseArguments(Words(args));
    EXPECT_EQ(plan.form, Form::kUsage) << args[0];
    EXPECT_NE(plan.option_error, "") << args[0];
  }
}

// --strict: a run whose numbers were all removed ends with 0; one that
// left a number (its FALSE, a range's past the end, a list's error line, a
// tail's bad number) with 8; without --strict those end with 0 as before.
TEST_F(FrontEndTest, StrictEndsWithEightWhenANumberWasNotRemoved) {
  struct Case {
    std::vector<std::string> args;
    int strict_code;
  };
  const Case cases[] = {
      {{"3", "7"}, platform::kExitDone},
      {{"3", "12"}, platform::kExitNotAllRemoved},
      {{"-Z", "9", "10"}, platform::kExitDone},
      {{"-Z", "9", "12"}, platform::kExitNotAllRemoved},
      {{"3", "x"}, platform::kExitNotAllRemoved},
      {{"5", "4"}, platform::kExitNotAllRemoved},
      {{"-T", "4"}, platform::kExitDone},
      {{"-T", "0"}, platform::kExitNotAllRemoved},
      {{"-Z", "0", "1"}, platform::kExitNotAllRemoved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const RunResult plain = Run(10, c.args);
    std::vector<std::string> strict = c.args;
    strict.insert(strict.begin(), "--strict");
    const RunResult strict_run = Run(10, strict);
    EXPECT_EQ(plain.exit_code, platform::kExitDone);
    EXPECT_EQ(strict_run.exit_code, c.strict_code);
    EXPECT_EQ(strict_run.out, plain.out);
    EXPECT_EQ(strict_run.ids, plain.ids);
  }
}

// A declined lock question is a number not removed too.
TEST_F(FrontEndTest, StrictCountsADeclinedQuestion) {
  recfile_test::WriteRecords(Path(), 10);
  recfile_test::Competitor other(Path());
  ASSERT_TRUE(other.LockWholeFile());
  const RunResult r = RunOnFile({"--strict", "5"});
  EXPECT_EQ(r.out, Lines({"Nr :5 FALSE"}));
  EXPECT_EQ(r.exit_code, platform::kExitNotAllRemoved);
}

}  // namespace
}  // namespace front_end_test
