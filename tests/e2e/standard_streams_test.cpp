// recdrop started with standard streams that are closed, full or broken:
// the data file must get nothing of the console text or the reports, the
// removals go on to the normal end, and a lost output is told and shows in
// the exit code.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/words.h"
#include "tests/support/linux/process.h"

namespace {

using platform::testing::ProcessOptions;
using platform::testing::ProcessResult;
using platform::testing::RunProcess;
using platform::testing::TempDir;

constexpr int kTimeoutMs = 60000;
constexpr int kRecordSize = 1024;
const std::string kRecdrop = RD_BUILD_DIR "/recdrop";
const std::string kData = "2019W417.3";

// Records each filled with a byte of their own number.
std::string Records(const std::vector<int>& numbers) {
  std::string bytes;
  for (int n : numbers) bytes += std::string(kRecordSize, static_cast<char>('@' + n));
  return bytes;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kBanner =
    "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417\n";

std::string Lines(const std::vector<std::string>& lines) {
  std::string out = kBanner + "Usuwanie danych z pliku " + kData + "\n";
  for (const std::string& line : lines) out += line + "\n";
  return out + "Koniec usuwania\n";
}

// "Błąd" / "Próba usunięcia rekordu #-1"
const std::string kRefusedMinusOne =
    "B\xC5\x82\xC4\x85" "d\nPr\xC3\xB3" "ba usuni\xC4\x99" "cia rekordu #-1\n";
const std::string kOutputLost(words::kOutputLostReport);

class StreamsRun {
 public:
  explicit StreamsRun(const std::vector<int>& records) {
    std::ofstream(Data(), std::ios::binary) << Records(records);
    options.dir = dir_.path();
  }
  std::string Data() const { return dir_.Path(kData); }
  ProcessResult Run(const std::vector<std::string>& args) const {
    std::vector<std::string> all;
    all.reserve(args.size() + 1);
    all.emplace_back(kData);
    for (const std::string& arg : args) all.push_back(arg);
    return RunProcess(kRecdrop, all, options, kTimeoutMs);
  }
  ProcessOptions options;

 private:
  TempDir dir_;
};

// A standard stream the program was started without is opened on /dev/null
// before the data file: the file must not get its number and with it the
// console lines (descriptor 1) or the reports (descriptor 2).
TEST(ClosedStandardStreamTest, DataFileGetsNothingOfWhatGoesToTheStream) {
  for (int fd : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(fd) + " closed");
    StreamsRun run({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    run.options.closed = {fd};

    const ProcessResult removed = run.Run({"3"});
    EXPECT_EQ(removed.exit_code, 0);
    EXPECT_EQ(removed.out, fd == 1 ? "" : Lines({"Nr :3 TRUE"}));
    EXPECT_EQ(ReadFile(run.Data()), Records({1, 2, 4, 5, 6, 7, 8, 9, 10}));

    // The refusal of position -1 is reported on standard error.
    const ProcessResult refused = run.Run({"-Z", "0", "0"});
    EXPECT_EQ(refused.exit_code, 0);
    EXPECT_EQ(refused.out,
              fd == 1 ? "" : Lines({"usuwanie zakresu od 0 do 0", "FALSE"}));
    EXPECT_EQ(refused.err, fd == 2 ? "" : kRefusedMinusOne);
    EXPECT_EQ(ReadFile(run.Data()), Records({1, 2, 4, 5, 6, 7, 8, 9, 10}));
  }
}

struct LostCase {
  const char* name;
  bool full;  // standard output /dev/full, else a pipe nobody reads
  std::vector<std::string> args;
  int exit_code;
  std::string err;
  std::vector<int> left;
};

// Console lines that cannot be written (a full disk, a reader gone): the run
// goes on to its end, the removals stay made, one line on standard error
// says so, and the exit code is 4 unless the run has a code of its own.
TEST(LostOutputTest, RunEndsAsItWouldAndSaysSo) {
  const LostCase cases[] = {
      {"full_list", true, {"3", "7"}, 4, kOutputLost, {1, 2, 4, 5, 6, 8, 9, 10}},
      {"broken_list", false, {"3", "7"}, 4, kOutputLost, {1, 2, 4, 5, 6, 8, 9, 10}},
      {"full_range", true, {"-Z", "2", "3"}, 4, kOutputLost, {1, 4, 5, 6, 7, 8, 9, 10}},
      {"full_tail", true, {"-T", "4"}, 4, kOutputLost, {1, 2, 3}},
      {"full_bad_number", true, {"x"}, 4, kOutputLost, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // The reports still reach standard error, before the line about the
      // output.
      {"full_refusal", true, {"-Z", "0", "0"}, 4, kRefusedMinusOne + kOutputLost,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // The usage text has its own code.
      {"full_usage", true, {"-Z", "5", "3"}, 1, kOutputLost,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const LostCase& c : cases) {
    SCOPED_TRACE(c.name);
    StreamsRun run({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    if (c.full) {
      run.options.output_file = "/dev/full";
    } else {
      run.options.broken_output = true;
    }
    const ProcessResult r = run.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ReadFile(run.Data()), Records(c.left));
  }
}

bool StraceWorks() {
  static const bool works =
      RunProcess("strace", {"-qq", "-o", "/dev/null", "true"}, {}, 10000)
          .exit_code == 0;
  return works;
}

// The record count cannot be read (strace fails the second status query of
// the data file: the first is the open's; a lock had at once needs no look
// at the name): the critical report ends the run.
// Without a terminal its box is told on standard error, from a line of its
// own after "Nr :2 " when both streams go to one place; with the lines lost
// as well, both are told and the report's code 2 wins over 4.
TEST(CriticalReportTest, ToldOnStandardErrorWithItsOwnCode) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const struct {
    const char* name;
    bool full;
    bool both_in_one;  // standard error where standard output goes
  } cases[] = {
      {"apart", false, false},
      {"together", false, true},
      {"lines_lost", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamsRun run({1, 2, 3, 4, 5});
    const std::string report = "B\xC5\x82\xC4\x85" "d\nB\xC5\x82\xC4\x85" "d krytyczny\n"
                               "FileSize(" + run.Data() + ")\nIoResult #31\nDosError #0\n";
    const std::string opened = kBanner + "Usuwanie danych z pliku " + run.Data() + "\n";
    std::vector<std::string> args = {"-qq", "-o", "/dev/null", "-P", run.Data(),
                                      "-e", "inject=newfstatat:error=EIO:when=2"};
    if (c.full) run.options.output_file = "/dev/full";
    std::string program = "strace";
    if (c.both_in_one) {
      args.insert(args.begin(), {"-c", "exec strace \"$@\" 2>&1", "sh"});
      program = "sh";
    }
    args.insert(args.end(), {kRecdrop, run.Data(), "2"});
    const ProcessResult r = RunProcess(program, args, run.options, kTimeoutMs);

    EXPECT_EQ(r.exit_code, 2);
    if (c.full) {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, report + kOutputLost);
    } else if (c.both_in_one) {
      EXPECT_EQ(r.out, opened + "Nr :2 \n" + report);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.out, opened + "Nr :2 ");
      EXPECT_EQ(r.err, report);
    }
    EXPECT_EQ(ReadFile(run.Data()), Records({1, 2, 3, 4, 5}));
  }
}

}  // namespace
